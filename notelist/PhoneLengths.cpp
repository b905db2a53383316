// The phone-lengths rule: notes snapped to a grid of 1/32 notes, in powers-of-two lengths.
#include "notelist/PhoneLengths.h"

#include <algorithm>

namespace ringscribe {

namespace {

// Rounds towards minus infinity, where / rounds towards zero. `divisor` is above 0.
std::int64_t floorDivide(std::int64_t dividend, std::int64_t divisor) {
    const std::int64_t quotient = dividend / divisor;
    return dividend % divisor < 0 ? quotient - 1 : quotient;
}

// The longest length the composer offers within `units` (at least 1), in units.
std::int64_t longestFitting(std::int64_t units) {
    std::int64_t length = phoneWholeNoteUnits;
    while (length > units) {
        length /= 2;
    }
    return length;
}

// An entry of `units` length beginning at grid unit `start`.
ListEntry entryOf(std::optional<std::uint8_t> key, std::int64_t units, std::int64_t start,
                  std::int32_t ticksPerQuarter) {
    return ListEntry{key, phoneWholeNoteUnits / units, start * ticksPerQuarter / phoneQuarterUnits};
}

// Writes `units` of silence from grid unit `start` as pauses, longest first. False once the
// list is full, which also ends a silence of millions of units after at most a list's worth
// of entries.
bool addPauses(std::int64_t start, std::int64_t units, std::int32_t ticksPerQuarter,
               const AddEntry& add) {
    while (units > 0) {
        const std::int64_t length = longestFitting(units);
        if (!add(entryOf(std::nullopt, length, start, ticksPerQuarter))) {
            return false;
        }
        start += length;
        units -= length;
    }
    return true;
}

} // namespace

std::int64_t gridUnit(std::int64_t ticks, std::int32_t ticksPerQuarter) {
    // ticks * phoneQuarterUnits / ticksPerQuarter, plus a half, rounded down.
    return floorDivide(2 * phoneQuarterUnits * ticks + ticksPerQuarter,
                       std::int64_t{2} * ticksPerQuarter);
}

void phoneEntries(const TMidiTrack& track, std::int32_t ticksPerQuarter, const AddEntry& add,
                  ChannelFilter channel) {
    ListedNotes notes(track, channel);
    // In units: where the previous written length ended.
    std::int64_t writtenEnd = 0;
    std::optional<ListedNote> note = notes.next();
    while (note) {
        const std::optional<ListedNote> following = notes.next();
        const std::int64_t start = gridUnit(note->time, ticksPerQuarter);
        // 64-bit: a note may end past the largest tick count.
        std::int64_t end = gridUnit(std::int64_t{note->time} + note->duration, ticksPerQuarter);
        if (following) {
            end = std::min(end, gridUnit(following->time, ticksPerQuarter));
        }
        if (end > start) {
            const std::int64_t length = longestFitting(end - start);
            if (!addPauses(writtenEnd, start - writtenEnd, ticksPerQuarter, add) ||
                !add(entryOf(note->key, length, start, ticksPerQuarter))) {
                return;
            }
            writtenEnd = start + length;
        }
        note = following;
    }
}

} // namespace ringscribe
