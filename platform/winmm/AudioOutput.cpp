// The synthesizer's audio outputs: FluidSynth's drivers with our own render callback, and
// memory for tests.
#include "platform/winmm/AudioOutput.h"

#include "platform/winmm/Quiet.h"

#include <algorithm>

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

// One FluidSynth audio driver whose thread calls the render function.
class DriverStream final : public AudioStream {
public:
    explicit DriverStream(AudioRender render) : render_(std::move(render)) {}

    ~DriverStream() override {
        if (driver_ != nullptr) {
            delete_fluid_audio_driver(driver_);
        }
    }

    DriverStream(const DriverStream&) = delete;
    DriverStream& operator=(const DriverStream&) = delete;

    bool open(fluid_settings_t* settings) {
        driver_ = new_fluid_audio_driver2(settings, &DriverStream::play, this);
        return driver_ != nullptr;
    }

private:
    // The driver's thread: two output buffers for the left and right channel (extra ones and
    // effects buffers, which these drivers do not hand out, are given silence).
    static int play(void* data, int frames, int effectCount, float* effects[], int outputCount,
                    float* outputs[]) {
        auto* self = static_cast<DriverStream*>(data);
        for (int i = 0; i < effectCount; ++i) {
            std::fill_n(effects[i], frames, 0.0F);
        }
        for (int i = 2; i < outputCount; ++i) {
            std::fill_n(outputs[i], frames, 0.0F);
        }
        if (outputCount >= 2) {
            self->render_(outputs[0], outputs[1], frames);
        } else if (outputCount == 1) {
            std::fill_n(outputs[0], frames, 0.0F);
        }
        return FLUID_OK;
    }

    AudioRender render_;
    fluid_audio_driver_t* driver_ = nullptr;
};

} // namespace

SystemAudio::SystemAudio(std::vector<std::string> drivers) : drivers_(std::move(drivers)) {}

std::unique_ptr<AudioStream> SystemAudio::open(fluid_settings_t* settings, AudioRender render) {
    silenceBackendLogs();
    const std::vector<std::string> offered = offeredAudioDrivers(settings);
    for (const std::string& name : drivers_) {
        if (std::find(offered.begin(), offered.end(), name) == offered.end()) {
            continue;
        }
        if (fluid_settings_setstr(settings, "audio.driver", name.c_str()) != FLUID_OK) {
            continue;
        }
        auto stream = std::make_unique<DriverStream>(render);
        if (stream->open(settings)) {
            return stream;
        }
    }
    return nullptr;
}

// Forgets the render function when it goes: render() finds no output open from then on.
class MemoryAudio::Stream final : public AudioStream {
public:
    explicit Stream(MemoryAudio& audio) : audio_(audio) {}

    ~Stream() override {
        std::lock_guard lock(audio_.mutex_);
        audio_.render_ = nullptr;
    }

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

private:
    MemoryAudio& audio_;
};

std::unique_ptr<AudioStream> MemoryAudio::open(fluid_settings_t* settings, AudioRender render) {
    std::lock_guard lock(mutex_);
    if (!opens_ || render_) {
        return nullptr;
    }
    double rate = 0;
    fluid_settings_getnum(settings, "synth.sample-rate", &rate);
    sampleRate_ = static_cast<int>(rate);
    render_ = std::move(render);
    ++openings_;
    return std::make_unique<Stream>(*this);
}

bool MemoryAudio::connected() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(render_);
}

int MemoryAudio::openings() const {
    std::lock_guard lock(mutex_);
    return openings_;
}

int MemoryAudio::sampleRate() const {
    std::lock_guard lock(mutex_);
    return sampleRate_;
}

std::vector<float> MemoryAudio::render(int frames) {
    // Held while rendering, so that the output cannot close in the middle.
    std::lock_guard lock(mutex_);
    if (!render_ || frames <= 0) {
        return {};
    }
    const auto count = static_cast<std::size_t>(frames);
    std::vector<float> left(count);
    std::vector<float> right(count);
    render_(left.data(), right.data(), frames);
    std::vector<float> samples(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        samples[2 * i] = left[i];
        samples[2 * i + 1] = right[i];
    }
    return samples;
}

} // namespace winmm
