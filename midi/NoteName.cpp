// The name of a key number as the note list shows it.
#include "midi/NoteName.h"

#include <array>

namespace ringscribe {

std::string NoteName(int key) {
    static const std::array<const char*, 12> names = {"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "A#", "B"};
    // Floored division keeps the name defined for a negative key as well.
    int octave = key / 12;
    int step = key % 12;
    if (step < 0) {
        step += 12;
        --octave;
    }
    return std::string(names[static_cast<std::size_t>(step)]) + std::to_string(octave - 3);
}

} // namespace ringscribe
