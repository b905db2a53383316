// How the converter writes an audio ring tone. The converter is linked statically, without
// FluidSynth and libsndfile, so that it starts at once; an audio ring tone is rendered by its
// companion, ringscribe-notes-audio, the same converter linked with them, which it runs in its
// own place (the same process) with the same command line.
#pragma once

#include "midi/SoundScore.h"
#include "notelist/RingTones.h"

#include <functional>
#include <string>

namespace ringscribe {

struct AudioJob {
    // The converter's command line.
    char** argv = nullptr;
    // The audio file to write.
    std::string path;
    // What it plays; throws as partAudioScore does.
    std::function<RingTone<SoundScore>()> score;
    // Reports a line on standard error.
    std::function<void(const std::string& text)> report;
};

// Writes the audio file of the job, or runs the companion that does. Answers the exit status;
// the score's errors pass on.
int writeAudioRingTone(const AudioJob& job);

} // namespace ringscribe
