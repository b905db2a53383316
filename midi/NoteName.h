// The name of a key number as the note list shows it.
#pragma once

#include <string>

namespace ringscribe {

// The note name with octave of a key number: 60 gives "C2", 61 "C#2", 0 "C-3". Sharps only.
std::string NoteName(int key);

} // namespace ringscribe
