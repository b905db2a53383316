// The FluidSynth mapper: soundfonts, audio outputs (the system's or memory) and playing messages.
#include "platform/winmm/SynthDevice.h"

#include "platform/winmm/Quiet.h"

#include <algorithm>
#include <filesystem>

namespace winmm {

namespace {

void collectOption(void* data, const char*, const char* option) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

std::vector<std::string> offeredAudioDrivers(fluid_settings_t* settings) {
    std::vector<std::string> offered;
    fluid_settings_foreach_option(settings, "audio.driver", &offered, collectOption);
    return offered;
}

// One open mapper: its own settings and synthesizer, connected to the audio output.
class SynthConnection : public MidiOutConnection {
public:
    SynthConnection(DriverNotices& notices, std::shared_ptr<AudioOutput> audio)
        : notices_(notices), audio_(std::move(audio)) {}

    ~SynthConnection() override {
        if (connected_) {
            audio_->disconnect(synth_);
        }
        if (synth_ != nullptr) {
            delete_fluid_synth(synth_);
        }
        if (settings_ != nullptr) {
            delete_fluid_settings(settings_);
        }
    }

    MMRESULT start(const std::vector<std::string>& soundfonts) {
        const auto found =
            std::find_if(soundfonts.begin(), soundfonts.end(), [](const std::string& path) {
                std::error_code error;
                // Only files with a soundfont's header reach the loaders: a loader of
                // FluidSynth's other formats prints its own complaints.
                return std::filesystem::is_regular_file(path, error) &&
                       fluid_is_soundfont(path.c_str()) != 0;
            });
        if (found == soundfonts.end()) {
            return MIDIERR_NOSOUNDFONT;
        }
        settings_ = new_fluid_settings();
        if (settings_ == nullptr) {
            return MMSYSERR_NOMEM;
        }
        synth_ = new_fluid_synth(settings_);
        if (synth_ == nullptr) {
            return MMSYSERR_NOMEM;
        }
        if (fluid_synth_sfload(synth_, found->c_str(), 1) == FLUID_FAILED) {
            return MIDIERR_NOSOUNDFONT;
        }
        if (!audio_->connect(settings_, synth_)) {
            return MIDIERR_NOAUDIO;
        }
        connected_ = true;
        return MMSYSERR_NOERROR;
    }

    // FluidSynth's answers are not passed on: a note-off for a note no longer sounding is
    // "failed" there, and playback must not stop for it.
    MMRESULT shortMsg(DWORD message) override {
        const int status = message & 0xFF;
        const int data1 = (message >> 8) & 0x7F;
        const int data2 = (message >> 16) & 0x7F;
        const int channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth_, channel, data1);
            break;
        case 0x90:
            fluid_synth_noteon(synth_, channel, data1, data2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth_, channel, data1, data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth_, channel, data1, data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth_, channel, data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth_, channel, data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7));
            break;
        default:
            if (status == 0xFF) {
                fluid_synth_system_reset(synth_);
            }
            break;
        }
        return MMSYSERR_NOERROR;
    }

    // Takes system-exclusive messages (F0 ... F7); other bytes in a long message are dropped.
    MMRESULT longMsg(MIDIHDR& header) override {
        const auto* bytes = reinterpret_cast<const unsigned char*>(header.lpData);
        const DWORD length = header.dwBufferLength;
        if (length >= 2 && bytes[0] == 0xF0 && bytes[length - 1] == 0xF7) {
            fluid_synth_sysex(synth_, header.lpData + 1, static_cast<int>(length - 2), nullptr,
                              nullptr, nullptr, 0);
        }
        notices_.done(header);
        return MMSYSERR_NOERROR;
    }

    MMRESULT reset() override {
        fluid_synth_all_notes_off(synth_, -1);
        return MMSYSERR_NOERROR;
    }

    MMRESULT close() override {
        audio_->disconnect(synth_);
        connected_ = false;
        return MMSYSERR_NOERROR;
    }

private:
    DriverNotices& notices_;
    std::shared_ptr<AudioOutput> audio_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    bool connected_ = false;
};

} // namespace

SystemAudio::SystemAudio(std::vector<std::string> drivers) : drivers_(std::move(drivers)) {}

SystemAudio::~SystemAudio() {
    for (const auto& [synth, driver] : running_) {
        delete_fluid_audio_driver(driver);
    }
}

bool SystemAudio::connect(fluid_settings_t* settings, fluid_synth_t* synth) {
    silenceBackendLogs();
    const std::vector<std::string> offered = offeredAudioDrivers(settings);
    for (const std::string& name : drivers_) {
        if (std::find(offered.begin(), offered.end(), name) == offered.end()) {
            continue;
        }
        if (fluid_settings_setstr(settings, "audio.driver", name.c_str()) != FLUID_OK) {
            continue;
        }
        fluid_audio_driver_t* driver = new_fluid_audio_driver(settings, synth);
        if (driver != nullptr) {
            std::lock_guard lock(mutex_);
            running_.emplace(synth, driver);
            return true;
        }
    }
    return false;
}

void SystemAudio::disconnect(fluid_synth_t* synth) {
    fluid_audio_driver_t* driver = nullptr;
    {
        std::lock_guard lock(mutex_);
        const auto it = running_.find(synth);
        if (it == running_.end()) {
            return;
        }
        driver = it->second;
        running_.erase(it);
    }
    delete_fluid_audio_driver(driver);
}

bool MemoryAudio::connect(fluid_settings_t* settings, fluid_synth_t* synth) {
    if (synth_ != nullptr) {
        return false;
    }
    double rate = 0;
    fluid_settings_getnum(settings, "synth.sample-rate", &rate);
    sampleRate_ = static_cast<int>(rate);
    synth_ = synth;
    return true;
}

void MemoryAudio::disconnect(fluid_synth_t* synth) {
    if (synth == synth_) {
        synth_ = nullptr;
    }
}

std::vector<float> MemoryAudio::render(int frames) {
    if (synth_ == nullptr || frames <= 0) {
        return {};
    }
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    fluid_synth_write_float(synth_, frames, samples.data(), 0, 2, samples.data(), 1, 2);
    return samples;
}

std::vector<std::string> defaultSoundfonts() {
    return {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

SynthDevice::SynthDevice(std::vector<std::string> soundfonts, std::shared_ptr<AudioOutput> audio)
    : soundfonts_(std::move(soundfonts)), audio_(std::move(audio)) {}

MMRESULT SynthDevice::caps(MIDIOUTCAPSA& caps) {
    caps = MIDIOUTCAPSA{};
    caps.vDriverVersion = (FLUIDSYNTH_VERSION_MAJOR << 8) | FLUIDSYNTH_VERSION_MINOR;
    setProductName(caps, productName);
    caps.wTechnology = MOD_MAPPER;
    // FluidSynth's default polyphony.
    caps.wVoices = 256;
    caps.wNotes = 256;
    caps.wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
}

MMRESULT SynthDevice::open(DriverNotices& notices, std::unique_ptr<MidiOutConnection>& connection) {
    silenceBackendLogs();
    auto synth = std::make_unique<SynthConnection>(notices, audio_);
    const MMRESULT result = synth->start(soundfonts_);
    if (result == MMSYSERR_NOERROR) {
        connection = std::move(synth);
    }
    return result;
}

} // namespace winmm
