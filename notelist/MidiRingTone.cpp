// A one-voice MIDI ring tone: the list laid on a grid of its own, written as a format 0 file.
#include "notelist/MidiRingTone.h"

#include "midi/SmfWriter.h"
#include "midi/StatusBytes.h"
#include "notelist/OctavePlacement.h"

namespace ringscribe {

namespace {

// MIDI's keys.
constexpr KeyRange midiKeys{0, 127};

} // namespace

std::optional<RingToneSong> ringToneSong(const NoteList& list, std::int64_t microsPerQuarter,
                                         std::uint8_t program) {
    // The assertion makes this division exact. With a remainder, every entry's start would drift
    // from its true length as the units add up.
    constexpr std::int64_t ticksPerUnit = ringToneTicksPerQuarter / phoneQuarterUnits;
    static_assert(ticksPerUnit * phoneQuarterUnits == ringToneTicksPerQuarter);
    std::vector<int> keys;
    for (const ListEntry& entry : list.entries) {
        if (entry.key) {
            keys.push_back(*entry.key);
        }
    }
    // The keys are gathered in a pass of their own because the octave shift is chosen for the
    // whole line at once. Pauses have no key and take no part.
    const int moved = placeInOctaves(keys, midiKeys);
    NoteList laid = list;
    auto key = keys.begin();
    std::int64_t unit = 0;
    for (ListEntry& entry : laid.entries) {
        if (entry.key) {
            entry.key = static_cast<std::uint8_t>(*key++);
        }
        // Starts come from a running total, not the list's own ticks: after a 1/4 at tick 0 and a
        // 1/8 at 96, the next entry starts at 144. The product is taken before the division, since
        // 3/8 alone would truncate to 0.
        entry.startTick = unit * ticksPerUnit;
        unit += phoneWholeNoteUnits * entry.numerator / entry.denominator;
    }
    const SongTiming timing(
        ringToneTicksPerQuarter,
        TempoMap(static_cast<double>(microsPerQuarter) / ringToneTicksPerQuarter, {}));
    std::optional<ListSong> song = listSong(laid, timing, 0, program);
    if (!song) {
        return std::nullopt;
    }
    // The total also counts pauses after the last note, so the end tick can lie beyond that note's
    // end.
    return RingToneSong{std::move(*song), unit * ticksPerUnit, moved};
}

std::string midiRingToneFile(const RingToneSong& tone, std::int64_t microsPerQuarter,
                             const std::string& name) {
    SmfTrackWriter writer;
    writer.meta(0, metaTrackName, name);
    writer.tempo(0, microsPerQuarter);
    const TMidiTrack& track = *tone.song.contents.tracks.at(0);
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        // Only channel messages are copied, so the name and tempo written above stay the only ones
        // in the file, whatever other events the track holds.
        if (status::isChannelMessage(event.status)) {
            writer.channelMessage(event.time, event.status, event.data1, event.data2);
        }
    }
    return smfFile(0, ringToneTicksPerQuarter, {writer.chunk(tone.endTick)});
}

} // namespace ringscribe
