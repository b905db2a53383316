// Tempo units: microseconds a minute, the Standard MIDI File default, and the two roundings of
// beats per minute from microseconds per quarter note.
#pragma once

#include <cstdint>

namespace ringscribe::tempo {

// Beats per minute are this divided by microseconds per quarter note, and the reverse.
constexpr std::int32_t microsPerMinute = 60000000;

// A file that sets no tempo plays at 500 000 microseconds per quarter note: 120 beats a minute.
constexpr std::int32_t defaultMicrosPerQuarter = 500000;

// Whole beats per minute, the fraction dropped: the tempo Bpm shows, as a Set Tempo event or a
// written tempo sets it.
constexpr std::int64_t truncatedBeatsPerMinute(std::int64_t microsPerQuarter) {
    return microsPerMinute / microsPerQuarter;
}

// The nearest whole beats per minute, a half rounding up: the tempo RTTTL text carries, where
// 119.5 is better written 120 than 119.
constexpr std::int64_t roundedBeatsPerMinute(std::int64_t microsPerQuarter) {
    return (2 * std::int64_t{microsPerMinute} + microsPerQuarter) / (2 * microsPerQuarter);
}

} // namespace ringscribe::tempo
