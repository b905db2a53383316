// The standard rule: a note list entry for every note and every gap, in fractions of ticks.
#include "notelist/StandardLengths.h"

namespace ringscribe {

std::int64_t lengthDenominator(std::int32_t ticksPerQuarter, std::int64_t ticks) {
    return std::int64_t{4} * ticksPerQuarter / ticks;
}

std::optional<std::int32_t> standardEntries(const TMidiTrack& track, std::int32_t ticksPerQuarter,
                                            const AddEntry& add, ChannelFilter channel) {
    std::optional<std::int32_t> lastNoteTime;
    // 64-bit so that a note ending past the largest tick count cannot wrap into a bogus pause.
    std::int64_t previousEnd = 0;
    ListedNotes notes(track, channel);
    while (const std::optional<ListedNote> note = notes.next()) {
        if (previousEnd < note->time &&
            !add({std::nullopt, lengthDenominator(ticksPerQuarter, note->time - previousEnd),
                  previousEnd})) {
            break;
        }
        previousEnd = std::int64_t{note->time} + note->duration;
        lastNoteTime = note->time;
        if (!add({note->key, lengthDenominator(ticksPerQuarter, note->duration), note->time})) {
            break;
        }
    }
    return lastNoteTime;
}

} // namespace ringscribe
