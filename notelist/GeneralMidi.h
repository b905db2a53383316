// The instrument names of General MIDI: the 128 programs, and the percussion channel.
#pragma once

#include <string_view>

namespace ringscribe {

// In General MIDI, channel 10 (1 to 16) plays the percussion kit, whatever its program.
inline constexpr int percussionChannel = 10;
inline constexpr std::string_view percussionName = "Percussion";

// The General MIDI Level 1 name of a program, 0 to 127 ("Acoustic Grand Piano" is 0). Throws
// std::out_of_range for any other number.
std::string_view generalMidiProgramName(int program);

} // namespace ringscribe
