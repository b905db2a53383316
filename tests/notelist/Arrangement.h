// Songs built in code for the tests of parts, of the melody suggestion and of listing a part:
// the notes of each channel gathered into tracks, and the song loaded from them.
#pragma once

#include "midi/SmfReader.h"
#include "notelist/LoadedSong.h"
#include "notelist/Parts.h"
#include "tests/midi/SmfBuilder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace ringscribe::test {

struct SongNote {
    std::int32_t start; // ticks
    std::int32_t length;
    int key;
    int velocity = 0x64; // of the note-on; 0 for a silent note, which the note-off still closes
};

// What one channel plays in a track, after its program change, if any, at tick 0.
struct Voice {
    int channel; // 1 to 16
    std::vector<SongNote> notes;
    std::optional<int> program = std::nullopt;
};

// A track named `name` (no name event when it is empty) holding the voices: each note a note-on
// at its start and a note-off at its end, in time order; at one tick, note-offs come first.
inline TrackBody trackOf(const std::string& name, const std::vector<Voice>& voices) {
    TrackBody body;
    if (!name.empty()) {
        body.text(0, 3, name);
    }
    for (const Voice& voice : voices) {
        if (voice.program) {
            body.delta(0).raw({static_cast<std::uint8_t>(0xC0 | (voice.channel - 1)),
                               static_cast<std::uint8_t>(*voice.program)});
        }
    }
    // time, is note-on, channel, key, velocity
    std::vector<std::tuple<std::int32_t, bool, int, int, int>> events;
    for (const Voice& voice : voices) {
        for (const SongNote& note : voice.notes) {
            events.emplace_back(note.start, true, voice.channel - 1, note.key, note.velocity);
            events.emplace_back(note.start + note.length, false, voice.channel - 1, note.key, 0);
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::int32_t now = 0;
    for (const auto& [time, on, channel, key, velocity] : events) {
        const auto delta = static_cast<std::uint32_t>(time - now);
        if (on) {
            body.noteOn(delta, channel, key, velocity);
        } else {
            body.noteOff(delta, channel, key);
        }
        now = time;
    }
    return body.endOfTrack();
}

// The first track of a format 1 song: its name and tempo, no notes.
inline TrackBody tempoTrack() {
    return TrackBody().text(0, 3, "Tempo").tempo(0, 500000).endOfTrack();
}

// A song that speeds up from 90 to 180 beats a minute: 96 ticks a quarter, a tempo track, then
// 32 quarter notes of A4 on channel 1, the first 16 (bars 1-4) at 90, the rest (bars 5-8) at
// 180. It lasts 16.0 s; counted at 90 throughout, 21.3 s.
inline constexpr std::uint32_t slowMicrosPerQuarter = 666667;
inline constexpr std::uint32_t fastMicrosPerQuarter = 333333;
inline Bytes speedingUpSong() {
    Voice tune{1, {}};
    for (std::int32_t quarter = 0; quarter < 32; ++quarter) {
        tune.notes.push_back({quarter * 96, 96, 69});
    }
    const TrackBody tempos = TrackBody()
                                 .tempo(0, slowMicrosPerQuarter)
                                 .tempo(16 * 96, fastMicrosPerQuarter)
                                 .endOfTrack();
    return SmfBuilder().header(1, 2, 96).track(tempos).track(trackOf("", {tune})).bytes();
}

// A file read from bytes as the window and the converter load it: its contents, its tracks in
// file order as listParts takes them, and the song made of them, named "song.mid".
class LoadedFile {
public:
    explicit LoadedFile(const Bytes& bytes) {
        decodeSmfBytes(bytes, contents_);
        for (const auto& track : contents_.tracks) {
            tracks_.push_back(track.get());
        }
        song_.emplace("song.mid", contents_);
    }
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;

    const SmfContents& contents() const noexcept { return contents_; }
    TrackList tracks() const noexcept { return tracks_; }
    const LoadedSong& song() const noexcept { return *song_; }

private:
    SmfContents contents_;
    std::vector<const TMidiTrack*> tracks_;
    std::optional<LoadedSong> song_;
};

} // namespace ringscribe::test
