// The names of keys: as the note list shows them, and the pitch classes that RTTTL shares.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ringscribe {

// The twelve pitch classes from C, sharps only, as the note list writes them; RTTTL writes the
// same in lower case.
inline constexpr std::array<std::string_view, 12> pitchClassNames{
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The pitch class of a key, 0 (C) to 11 (B), for negative keys too.
constexpr int pitchClassOf(int key) {
    return (key % 12 + 12) % 12;
}

// The note name with octave of a key number: 60 gives "C2", 61 "C#2", 0 "C-3". Sharps only.
std::string NoteName(int key);

} // namespace ringscribe
