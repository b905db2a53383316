// The name of a key number as the note list shows it.
#include "notelist/NoteName.h"

namespace ringscribe {

std::string NoteName(int key) {
    // Floored division keeps the name defined for a negative key as well.
    const int step = pitchClassOf(key);
    const int octave = (key - step) / 12;
    return std::string(pitchClassNames[static_cast<std::size_t>(step)]) +
           std::to_string(octave - 3);
}

} // namespace ringscribe
