// Where the built-in synthesizer finds its General MIDI soundfont: the mapper and the off-line
// rendering of audio files take the same one.
#pragma once

#include <string>
#include <vector>

namespace winmm {

// Said when none of the soundfonts looked for loads.
inline constexpr const char* noSoundfontText =
    "No General MIDI soundfont was found for the MIDI synthesizer.";

// The soundfonts looked for, in order: any General MIDI soundfont installed as the system's
// default, then the one of Debian's timgm6mb-soundfont package.
std::vector<std::string> defaultSoundfonts();

// The files of `paths` that are soundfonts by their header, in order. Only these reach
// FluidSynth's loaders: a loader of its other formats prints its own complaints.
std::vector<std::string> soundfontFiles(const std::vector<std::string>& paths);

// Routes FluidSynth's log output to nothing, once for the process: its failures reach callers
// as our own errors, never as lines on stderr.
void silenceSynthLog();

} // namespace winmm
