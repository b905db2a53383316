// Moving a one-voice line into the octaves a text format writes: the whole line first, then the
// notes still outside, one by one.
#pragma once

#include <cstddef>
#include <span>

namespace ringscribe {

// The keys a format writes, both included: whole octaves, from a C to a B.
struct KeyRange {
    int lowest = 0;
    int highest = 0;
};

// Moves `keys` (0 to 255) by the whole octaves that put the most of them into `range` (on a tie
// the smaller move, then the upward one), so that the tune keeps its steps; then each key still
// outside by whole octaves into the nearest octave of the range. Returns how many keys were
// moved alone.
int placeInOctaves(std::span<int> keys, KeyRange range);

} // namespace ringscribe
