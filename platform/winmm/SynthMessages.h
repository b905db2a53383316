// Applying a short MIDI message to a FluidSynth synthesizer: the mapper's and the off-line
// rendering's one way of playing a message.
#pragma once

#include <cstdint>
#include <fluidsynth.h>

namespace winmm {

// Plays `message` (the status in the low byte, then the data bytes, as midiOutShortMsg takes
// it) on `synth`; a system reset (0xFF) resets it. FluidSynth's answers are not passed on: a
// note-off for a note no longer sounding is "failed" there, and playing must not stop for it.
void applyShortMessage(fluid_synth_t* synth, std::uint32_t message);

} // namespace winmm
