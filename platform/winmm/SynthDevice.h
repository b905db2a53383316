// The MIDI mapper as a FluidSynth synthesizer, and where its sound goes.
#pragma once

#include "platform/winmm/Driver.h"

#include <fluidsynth.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace winmm {

// Where an open synthesizer's sound goes. Kept apart from the synthesizer so that a test can
// render the sound into memory instead of playing it.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts taking the synthesizer's sound; false when no output opens. settings are the
    // synthesizer's own.
    virtual bool connect(fluid_settings_t* settings, fluid_synth_t* synth) = 0;
    // Stops taking it; called once for each successful connect, before the synthesizer goes.
    virtual void disconnect(fluid_synth_t* synth) = 0;
};

// The desktop's audio through FluidSynth's audio drivers, the first of the given ones that
// this FluidSynth offers and that opens.
class SystemAudio : public AudioOutput {
public:
    explicit SystemAudio(std::vector<std::string> drivers = {"pipewire", "pulseaudio", "alsa"});
    ~SystemAudio() override;

    bool connect(fluid_settings_t* settings, fluid_synth_t* synth) override;
    void disconnect(fluid_synth_t* synth) override;

private:
    std::vector<std::string> drivers_;
    std::mutex mutex_;
    std::unordered_map<fluid_synth_t*, fluid_audio_driver_t*> running_;
};

// Keeps one synthesizer at a time and renders its sound on request, for tests.
class MemoryAudio : public AudioOutput {
public:
    bool connect(fluid_settings_t* settings, fluid_synth_t* synth) override;
    void disconnect(fluid_synth_t* synth) override;

    bool connected() const { return synth_ != nullptr; }
    // Renders the next frames of stereo sound, interleaved left and right; empty when no
    // synthesizer is connected.
    std::vector<float> render(int frames);
    int sampleRate() const { return sampleRate_; }

private:
    fluid_synth_t* synth_ = nullptr;
    int sampleRate_ = 0;
};

// The soundfonts the mapper looks for, in order: any General MIDI soundfont installed as the
// system's default, then the one of Debian's timgm6mb-soundfont package.
std::vector<std::string> defaultSoundfonts();

// The MIDI mapper: a FluidSynth synthesizer with a General MIDI soundfont, a new one for each
// open. Opening fails with MIDIERR_NOSOUNDFONT when no soundfont of the list exists or loads,
// and with MIDIERR_NOAUDIO when the audio output does not open.
class SynthDevice : public MidiOutDevice {
public:
    SynthDevice(std::vector<std::string> soundfonts, std::shared_ptr<AudioOutput> audio);

    MMRESULT caps(MIDIOUTCAPSA& caps) override;
    MMRESULT open(DriverNotices& notices, std::unique_ptr<MidiOutConnection>& connection) override;

    static constexpr const char* productName = "FluidSynth MIDI Mapper";

private:
    std::vector<std::string> soundfonts_;
    std::shared_ptr<AudioOutput> audio_;
};

} // namespace winmm
