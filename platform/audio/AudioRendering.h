// Audio ring tones: a score rendered off line by FluidSynth with the program's soundfont, faded
// out, its peaks normalised, and written by libsndfile as a whole or not at all.
#pragma once

#include "midi/SoundScore.h"
#include "platform/audio/AudioFileTypes.h"
#include "platform/winmm/Soundfonts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace audio {

constexpr int renderSampleRate = 44100;
constexpr int renderChannels = 2;
// The sound goes on this long after the score's end, fading out to silence.
constexpr std::int64_t fadeMicros = 2000000;
// Where the loudest sample of a rendering ends up, in decibels below full scale.
constexpr double peakDecibels = -1.0;
// A rendering whose loudest sample lies below this is silence, and stays as it is.
constexpr float silenceDecibels = -80.0F;
// The longest score rendered: the whole sound is held in memory (10.6 MB a minute) until it is
// normalised.
constexpr std::int64_t longestScoreMicros = 30LL * 60 * 1000000;

// A rendering that its progress function stopped; nothing was written.
class ERenderCancelled : public vcl::Exception {
public:
    ERenderCancelled() : Exception("The rendering was cancelled.") {}
};

// Told, on the rendering's thread, how much of the work is done (0 to 1), every few thousand
// frames; answers false to stop the rendering, which then throws ERenderCancelled.
using RenderProgress = std::function<bool(double done)>;

struct RenderOptions {
    // The first of these that is a soundfont and loads is played: the mapper's by default.
    std::vector<std::string> soundfonts = winmm::defaultSoundfonts();
    RenderProgress progress;
};

// The sound of `score` at renderSampleRate, stereo, interleaved: the score's length, then
// fadeMicros more, with a fade over those last two seconds (a half cosine from full to silence);
// then every sample scaled so that the loudest lies at peakDecibels (a rendering of silence, its
// loudest sample below silenceDecibels, stays as it is). Renders many times faster than real time
// on the calling thread. Throws EAudioError with noSoundfontText when no soundfont loads, or when
// the score is longer than longestScoreMicros; ERenderCancelled when the progress function says
// stop.
std::vector<float> renderScore(const ringscribe::SoundScore& score,
                               const RenderOptions& options = {});

// The rendering of `score` written as the file `path`, in the kind its extension names (see
// AudioFileTypes.h), as a whole or not at all (see vcl::saveFileAtomically): a failure, a
// cancel, or SIGINT or SIGTERM during the rendering leave no partial file, and an existing
// file as it was. Throws EAudioError for a kind that cannot be written (before anything is
// rendered) and when encoding fails, ERenderCancelled, and vcl::EInOutError when the file
// cannot be written.
void renderAudioFile(const std::string& path, const ringscribe::SoundScore& score,
                     const RenderOptions& options = {});

} // namespace audio
