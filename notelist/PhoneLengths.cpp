// The phone-lengths rule: one voice on a grid of 1/32 notes, held notes, the composer's lengths.
#include "notelist/PhoneLengths.h"

#include "midi/StatusBytes.h"
#include "notelist/TuneLine.h"

#include <algorithm>
#include <array>
#include <limits>

namespace ringscribe {

namespace {

// The key of the phone's lowest octave's C, octave 0 in the list's names.
constexpr int phoneLowestKey = 36;

constexpr std::array<WrittenLength, 7> composerLengths{
    {{32, 1, 1}, {24, 3, 4}, {16, 1, 2}, {8, 1, 4}, {4, 1, 8}, {2, 1, 16}, {1, 1, 32}}};

// A listed note on the grid, before the one-voice step.
struct GridNote {
    int key;
    std::int64_t start; // units
    std::int64_t end;   // units
};

} // namespace

std::vector<PartNote> notesOfPart(const TMidiTrack& track, ChannelFilter channel) {
    std::vector<PartNote> notes;
    // Every note takes a note-on and its note-off.
    notes.reserve(static_cast<std::size_t>(track.EventCount()) / 2);
    ListedNotes walk(track, channel);
    while (const std::optional<ListedNote> note = walk.next()) {
        // 64-bit: a note may last past the largest tick count, which its 32-bit length wraps.
        const std::int64_t end =
            std::int64_t{note->time} + static_cast<std::uint32_t>(note->duration);
        notes.push_back({note->time, end, note->key, note->velocity});
    }
    return notes;
}

namespace {

// The notes on the grid, in order of start, their order kept within a start.
std::vector<GridNote> gridNotes(const std::vector<PartNote>& notes, const SongTiming& timing) {
    std::vector<GridNote> onGrid;
    onGrid.reserve(notes.size());
    for (const PartNote& note : notes) {
        onGrid.push_back({note.key, timing.unitAt(note.start), timing.unitAt(note.end)});
    }
    std::stable_sort(onGrid.begin(), onGrid.end(),
                     [](const GridNote& a, const GridNote& b) { return a.start < b.start; });
    return onGrid;
}

// Step 1: the highest note of each start, unless it is empty or a higher kept note sounds on.
std::vector<LineNote> oneVoice(const std::vector<GridNote>& notes) {
    std::vector<LineNote> line;
    // For each key, the latest end of a kept note of that key.
    std::array<std::int64_t, 256> soundsUntil{};
    soundsUntil.fill(std::numeric_limits<std::int64_t>::min());
    for (std::size_t first = 0; first < notes.size();) {
        std::size_t top = first;
        std::size_t next = first + 1;
        for (; next < notes.size() && notes[next].start == notes[first].start; ++next) {
            if (notes[next].key > notes[top].key) {
                top = next;
            }
        }
        first = next;
        const GridNote& candidate = notes[top];
        const bool coveredAbove =
            std::any_of(soundsUntil.begin() + candidate.key + 1, soundsUntil.end(),
                        [&candidate](std::int64_t end) { return end > candidate.start; });
        if (candidate.end <= candidate.start || coveredAbove) {
            continue;
        }
        soundsUntil[static_cast<std::size_t>(candidate.key)] =
            std::max(soundsUntil[static_cast<std::size_t>(candidate.key)], candidate.end);
        line.push_back({candidate.key, candidate.start, candidate.end});
    }
    return line;
}

// Step 2: each note ends by the next one's start, and is held over a silence no longer than it.
void holdNotes(std::vector<LineNote>& line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        LineNote& note = line[i];
        const std::int64_t next = line[i + 1].start;
        note.end = std::min(note.end, next);
        if (next - note.end <= note.end - note.start) {
            note.end = next;
        }
    }
}

// Step 3: whole octaves up while the lowest key is below the phone's lowest octave. A part
// wider than that leaves room for is never raised past MIDI's highest key: its top notes move
// down again by whole octaves, each alone, as RTTTL moves the notes outside its octaves.
void raiseIntoPhoneRange(std::vector<LineNote>& line) {
    if (line.empty()) {
        return;
    }
    const int lowest =
        std::min_element(line.begin(), line.end(), [](const LineNote& a, const LineNote& b) {
            return a.key < b.key;
        })->key;
    const int raise = lowest < phoneLowestKey ? (phoneLowestKey - lowest + 11) / 12 * 12 : 0;
    for (LineNote& note : line) {
        note.key += raise;
        while (note.key > status::highestKey) {
            note.key -= 12;
        }
    }
}

// The longest of `lengths` within `units` (at least 1).
const WrittenLength& longestWithin(std::span<const WrittenLength> lengths, std::int64_t units) {
    return *std::find_if(lengths.begin(), lengths.end(),
                         [units](const WrittenLength& length) { return length.units <= units; });
}

ListEntry entryOf(std::optional<std::uint8_t> key, const WrittenLength& length, std::int64_t start,
                  const SongTiming& timing) {
    return ListEntry{key, length.denominator, timing.tickAt(start), length.numerator};
}

// Writes `units` of silence from grid unit `start` as pauses, longest first. False once the
// list is full, which also ends a silence of millions of units after at most a list's worth
// of entries.
bool addPauses(std::span<const WrittenLength> lengths, std::int64_t start, std::int64_t units,
               const SongTiming& timing, const AddEntry& add) {
    while (units > 0) {
        const WrittenLength& length = longestWithin(lengths, units);
        if (!add(entryOf(std::nullopt, length, start, timing))) {
            return false;
        }
        start += length.units;
        units -= length.units;
    }
    return true;
}

} // namespace

const std::span<const WrittenLength> phoneLengths{composerLengths};

std::int64_t quarterTicks(const SongTiming& timing) {
    return std::max<std::int64_t>(1, timing.tickAt(phoneQuarterUnits) - timing.tickAt(0));
}

std::vector<LineNote> lineOnGrid(const std::vector<PartNote>& notes, const SongTiming& timing) {
    std::vector<LineNote> line = oneVoice(gridNotes(notes, timing));
    holdNotes(line);
    return line;
}

std::vector<LineNote> oneVoiceLine(const TMidiTrack& track, const SongTiming& timing,
                                   ChannelFilter channel) {
    const std::vector<PartNote> notes = notesOfPart(track, channel);
    std::vector<LineNote> line = lineOnGrid(tuneLine(notes, quarterTicks(timing)), timing);
    // A tune of notes too short for the grid leaves nothing: then the part's notes as they are.
    return line.empty() ? lineOnGrid(notes, timing) : line;
}

SongTiming partTiming(const TMidiTrack& track, const SongTiming& timing, ChannelFilter channel) {
    if (!timing.hasGrid() || timing.oneTempo()) {
        return timing;
    }
    const std::vector<LineNote> line = oneVoiceLine(track, timing, channel);
    if (line.empty()) {
        return timing;
    }
    return timing.atTempo(timing.dominantMicrosPerQuarter(line.front().start, line.back().end));
}

void writeLine(const std::vector<LineNote>& line, std::span<const WrittenLength> lengths,
               const SongTiming& timing, const AddEntry& add) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const LineNote& note = line[i];
        const WrittenLength& length = longestWithin(lengths, note.end - note.start);
        if (!add(entryOf(static_cast<std::uint8_t>(note.key), length, note.start, timing))) {
            return;
        }
        if (i + 1 < line.size()) {
            const std::int64_t writtenEnd = note.start + length.units;
            if (!addPauses(lengths, writtenEnd, line[i + 1].start - writtenEnd, timing, add)) {
                return;
            }
        }
    }
}

void phoneEntries(const TMidiTrack& track, const SongTiming& timing, const AddEntry& add,
                  ChannelFilter channel) {
    const SongTiming onGrid = partTiming(track, timing, channel);
    std::vector<LineNote> line = oneVoiceLine(track, onGrid, channel);
    raiseIntoPhoneRange(line);
    writeLine(line, phoneLengths, onGrid, add);
}

} // namespace ringscribe
