// Moving a line into a format's octaves: the whole line by the best whole octaves, then single
// notes.
#include "notelist/OctavePlacement.h"

#include <algorithm>

namespace ringscribe {

namespace {

bool inRange(int key, KeyRange range) {
    return key >= range.lowest && key <= range.highest;
}

// How many keys lie in `range` once moved by `shift` keys.
std::size_t countInRange(std::span<const int> keys, int shift, KeyRange range) {
    return static_cast<std::size_t>(std::count_if(
        keys.begin(), keys.end(), [shift, range](int key) { return inRange(key + shift, range); }));
}

} // namespace

int placeInOctaves(std::span<int> keys, KeyRange range) {
    // Keys lie in 0 to 255: 21 octaves reach any of them.
    constexpr int widestMove = 21;
    int bestShift = 0;
    std::size_t bestCount = countInRange(keys, 0, range);
    for (int octaves = 1; octaves <= widestMove; ++octaves) {
        for (const int shift : {12 * octaves, -12 * octaves}) {
            const std::size_t count = countInRange(keys, shift, range);
            if (count > bestCount) {
                bestShift = shift;
                bestCount = count;
            }
        }
    }
    int moved = 0;
    for (int& key : keys) {
        key += bestShift;
        if (key < range.lowest) {
            key += (range.lowest - key + 11) / 12 * 12;
            ++moved;
        } else if (key > range.highest) {
            key -= (key - range.highest + 11) / 12 * 12;
            ++moved;
        }
    }
    return moved;
}

} // namespace ringscribe
