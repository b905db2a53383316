// Where the synthesizer's sound goes: the desktop's audio through FluidSynth's drivers, or
// memory for tests.
#pragma once

#include <fluidsynth.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace winmm {

// What an open output plays: fills both channels with the next frames. Runs on the output's
// own thread (on the caller's for MemoryAudio).
using AudioRender = std::function<void(float* left, float* right, int frames)>;

// An open output, calling its render function until it is destroyed. Destroying it waits for
// the output's thread; the sound server may keep that thread for a while (up to two seconds
// for a stream it has just started), so nobody should wait for it under a lock the
// user-interface thread takes.
class AudioStream {
public:
    virtual ~AudioStream() = default;
};

// Kept apart from the synthesizer so that a test can render the sound into memory instead of
// playing it.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens an output that plays what render gives; nullptr when none opens. settings are the
    // synthesizer's own (sample rate, period size).
    virtual std::unique_ptr<AudioStream> open(fluid_settings_t* settings, AudioRender render) = 0;
};

// The desktop's audio through FluidSynth's audio drivers, the first of the given ones that
// this FluidSynth offers and that opens.
class SystemAudio : public AudioOutput {
public:
    explicit SystemAudio(std::vector<std::string> drivers = {"pipewire", "pulseaudio", "alsa"});

    std::unique_ptr<AudioStream> open(fluid_settings_t* settings, AudioRender render) override;

private:
    std::vector<std::string> drivers_;
};

// One output at a time whose sound a test renders on request.
class MemoryAudio : public AudioOutput {
public:
    // opens false: no output ever opens, as on a machine without audio.
    explicit MemoryAudio(bool opens = true) : opens_(opens) {}

    // nullptr while another output of this one is open.
    std::unique_ptr<AudioStream> open(fluid_settings_t* settings, AudioRender render) override;

    bool connected() const;
    // How many outputs have been opened so far.
    int openings() const;
    // Renders the next frames of stereo sound, interleaved left and right; empty when no
    // output is open.
    std::vector<float> render(int frames);
    int sampleRate() const;

private:
    class Stream;

    const bool opens_;
    mutable std::mutex mutex_;
    AudioRender render_;
    int openings_ = 0;
    int sampleRate_ = 0;
};

} // namespace winmm
