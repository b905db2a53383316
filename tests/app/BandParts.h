// The parts of a small band as the melody chooser's tests list them.
#pragma once

#include "notelist/PartLists.h"

#include <cstddef>

namespace ringscribe::test {

// A song's parts; the tune, third in the list, is the suggestion.
inline const SongParts band = {
    {
        {{1, 2}, 32, 36, 43, "Bass", "Electric Bass (finger)"},
        {{1, 10}, 96, 35, 42, "Bass", "Percussion"},
        {{2, 1}, 40, 71, 81, "Tune", "Flute"},
        {{3, 3}, 48, 59, 69, "Piano", "Acoustic Grand Piano"},
    },
    {20, 0, 80, 40},
    2,
    MelodyConfidence::sure,
    std::nullopt,
};
inline constexpr std::size_t tune = 2;

} // namespace ringscribe::test
