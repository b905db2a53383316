// The note list as a song: entries laid end to end on the grid, notes on the square lead.
#include "notelist/ListSong.h"

#include "midi/StatusBytes.h"
#include "midi/Tempo.h"

#include <algorithm>
#include <memory>

namespace ringscribe {

namespace {

// Resets every controller of a channel to its default.
constexpr std::uint8_t resetAllControllers = 121;
constexpr std::uint8_t velocity = 100;

// Appends events at absolute times, as the track counts them in deltas.
class TrackWriter {
public:
    explicit TrackWriter(TMidiTrack& track) : track_(track) {}

    void add(std::int64_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0) {
        track_.AddEvent(status, data1, data2, static_cast<std::int32_t>(time - time_));
        time_ = time;
    }

private:
    TMidiTrack& track_;
    std::int64_t time_ = 0;
};

} // namespace

std::optional<ListSong> listSong(const NoteList& list, const SongTiming& timing,
                                 std::int64_t origin, std::uint8_t program) {
    const std::int32_t ticksPerQuarter = timing.division();
    const bool hasNote = std::any_of(list.entries.begin(), list.entries.end(),
                                     [](const ListEntry& entry) { return entry.key.has_value(); });
    if (!timing.hasGrid() || ticksPerQuarter <= 0 || !hasNote) {
        return std::nullopt;
    }
    ListSong song;
    auto track = std::make_unique<TMidiTrack>();
    TrackWriter writer(*track);
    writer.add(0, status::controlChange, resetAllControllers);
    writer.add(0, status::programChange, program);
    // Each entry begins where the one before ended: the phone plays them one after another.
    const auto songTick = [&timing, origin](std::int64_t unit) {
        return origin + timing.tickAt(unit);
    };
    const std::int64_t firstUnit = timing.unitAt(list.entries.front().startTick - origin);
    std::int64_t unit = firstUnit;
    song.firstTime = static_cast<std::int32_t>(songTick(firstUnit));
    for (const ListEntry& entry : list.entries) {
        const std::int64_t end = unit + phoneWholeNoteUnits * entry.numerator / entry.denominator;
        if (entry.key) {
            const std::int64_t start = songTick(unit);
            writer.add(start, status::noteOn, *entry.key, velocity);
            writer.add(songTick(end), status::noteOff, *entry.key);
            song.lastNoteTime = static_cast<std::int32_t>(start);
        }
        unit = end;
    }
    const std::int64_t microsPerQuarter = timing.dominantMicrosPerQuarter(firstUnit, unit);
    SmfContents& contents = song.contents;
    contents.format = TFileFormat::single;
    contents.numberOfTracks = 1;
    contents.ticksPerQuarter = ticksPerQuarter;
    contents.bpm = static_cast<std::int32_t>(tempo::truncatedBeatsPerMinute(microsPerQuarter));
    contents.microsPerTick = static_cast<double>(microsPerQuarter) / ticksPerQuarter;
    contents.tempoChanges = {{0, contents.microsPerTick}};
    if (timing.countedAtTempo()) {
        // The entries lie at the song's ticks, whose tempo changes: played by the song's tempo,
        // each sounds at its time at the list's one tempo.
        contents.tempoChanges.clear();
        for (const TempoMap::Stretch& stretch : timing.tempo().stretches()) {
            contents.tempoChanges.push_back(
                {static_cast<std::int32_t>(origin + stretch.tick), stretch.microsPerTick});
        }
    }
    contents.tracks.push_back(std::move(track));
    return song;
}

} // namespace ringscribe
