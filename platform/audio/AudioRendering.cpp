// Rendering a score through FluidSynth into memory, shaping it, and writing it with libsndfile.
#include "platform/audio/AudioRendering.h"

#include "platform/vcl/SaveFile.h"
#include "platform/winmm/SynthMessages.h"

#include <algorithm>
#include <cmath>
#include <fluidsynth.h>
#include <memory>
#include <numbers>
#include <sndfile.h>

namespace audio {

namespace {

// Frames rendered or encoded between two calls of the progress function: 93 ms of sound.
constexpr std::int64_t progressFrames = 4096;

std::int64_t frameAt(std::int64_t micros) {
    return micros * renderSampleRate / 1000000;
}

// Reports how much of the work is done, a frame rendered or encoded being one unit of it, and
// stops the work when told to.
class Progress {
public:
    Progress(const RenderProgress& report, std::int64_t units)
        : report_(report), total_(static_cast<double>(std::max<std::int64_t>(units, 1))) {}

    void advance(std::int64_t units) {
        done_ += units;
        if (report_ && !report_(std::min(1.0, static_cast<double>(done_) / total_))) {
            throw ERenderCancelled();
        }
    }

private:
    const RenderProgress& report_;
    double total_;
    std::int64_t done_ = 0;
};

// A synthesizer without an audio driver, its sound taken by the caller, with the first
// soundfont of the list that loads.
class OfflineSynth {
public:
    explicit OfflineSynth(const std::vector<std::string>& soundfonts) {
        winmm::silenceSynthLog();
        settings_.reset(new_fluid_settings());
        if (!settings_) {
            throw EAudioError(notStartedText);
        }
        fluid_settings_setnum(settings_.get(), "synth.sample-rate", renderSampleRate);
        // Only the instruments the score plays are read from the soundfont.
        fluid_settings_setint(settings_.get(), "synth.dynamic-sample-loading", 1);
        synth_.reset(new_fluid_synth(settings_.get()));
        if (!synth_) {
            throw EAudioError(notStartedText);
        }
        for (const std::string& path : winmm::soundfontFiles(soundfonts)) {
            if (fluid_synth_sfload(synth_.get(), path.c_str(), 1) != FLUID_FAILED) {
                return;
            }
        }
        throw EAudioError(winmm::noSoundfontText);
    }

    void play(const ringscribe::ScoreMessage& message) {
        winmm::applyShortMessage(synth_.get(), message.status |
                                                   (std::uint32_t{message.data1} << 8) |
                                                   (std::uint32_t{message.data2} << 16));
    }

    // The next `frames` frames into `out`, interleaved.
    void render(float* out, std::int64_t frames) {
        fluid_synth_write_float(synth_.get(), static_cast<int>(frames), out, 0, renderChannels, out,
                                1, renderChannels);
    }

private:
    static constexpr const char* notStartedText = "The synthesizer could not be started";

    // The synthesizer goes before its settings.
    std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings_{
        nullptr, &delete_fluid_settings};
    std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth_{nullptr,
                                                                         &delete_fluid_synth};
};

// A half cosine from 1 to 0 over the last `fadeFrames` frames.
void fadeOut(std::vector<float>& samples, std::int64_t fadeFrames) {
    const auto frames = static_cast<std::int64_t>(samples.size() / renderChannels);
    const std::int64_t first = std::max<std::int64_t>(frames - fadeFrames, 0);
    const double span = static_cast<double>(frames - first);
    for (std::int64_t frame = first; frame < frames; ++frame) {
        const double position = static_cast<double>(frame - first + 1) / span;
        const auto gain = static_cast<float>(0.5 * (1.0 + std::cos(std::numbers::pi * position)));
        for (int channel = 0; channel < renderChannels; ++channel) {
            samples[static_cast<std::size_t>(frame * renderChannels + channel)] *= gain;
        }
    }
}

void normalisePeak(std::vector<float>& samples) {
    float peak = 0.0F;
    for (const float sample : samples) {
        peak = std::max(peak, std::abs(sample));
    }
    // The synthesizer's effects leave traces far below hearing where nothing plays; raised to
    // the peak, they would be loud noise.
    if (peak < std::pow(10.0F, silenceDecibels / 20.0F)) {
        return;
    }
    const auto gain = static_cast<float>(std::pow(10.0, peakDecibels / 20.0) / peak);
    for (float& sample : samples) {
        sample *= gain;
    }
}

std::vector<float> render(const ringscribe::SoundScore& score, const RenderOptions& options,
                          Progress& progress) {
    if (score.lengthMicros > longestScoreMicros) {
        throw EAudioError("The sound to render lasts longer than " +
                          std::to_string(longestScoreMicros / 60000000) +
                          " minutes, longer than an audio ring tone holds");
    }
    OfflineSynth synth(options.soundfonts);
    const std::int64_t total = frameAt(std::max<std::int64_t>(score.lengthMicros, 0) + fadeMicros);
    std::vector<float> samples(static_cast<std::size_t>(total * renderChannels));
    auto message = score.messages.begin();
    std::int64_t frame = 0;
    while (frame < total) {
        for (; message != score.messages.end() && frameAt(message->micros) <= frame; ++message) {
            synth.play(*message);
        }
        std::int64_t next = std::min(total, frame + progressFrames);
        if (message != score.messages.end()) {
            next = std::min(next, frameAt(message->micros));
        }
        synth.render(samples.data() + frame * renderChannels, next - frame);
        progress.advance(next - frame);
        frame = next;
    }
    fadeOut(samples, frameAt(fadeMicros));
    normalisePeak(samples);
    return samples;
}

// A file of libsndfile's in memory, which it may seek in as it writes its headers.
struct MemoryFile {
    std::string bytes;
    sf_count_t position = 0;
};

MemoryFile& memoryOf(void* file) {
    return *static_cast<MemoryFile*>(file);
}

SF_VIRTUAL_IO memoryIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* file) -> sf_count_t {
        return static_cast<sf_count_t>(memoryOf(file).bytes.size());
    };
    io.seek = [](sf_count_t offset, int whence, void* file) -> sf_count_t {
        MemoryFile& memory = memoryOf(file);
        const sf_count_t base = whence == SEEK_CUR   ? memory.position
                                : whence == SEEK_END ? static_cast<sf_count_t>(memory.bytes.size())
                                                     : 0;
        memory.position = std::max<sf_count_t>(base + offset, 0);
        return memory.position;
    };
    io.read = [](void* data, sf_count_t count, void* file) -> sf_count_t {
        MemoryFile& memory = memoryOf(file);
        const auto size = static_cast<sf_count_t>(memory.bytes.size());
        const sf_count_t read = std::clamp<sf_count_t>(size - memory.position, 0, count);
        std::copy_n(memory.bytes.data() + memory.position, read, static_cast<char*>(data));
        memory.position += read;
        return read;
    };
    io.write = [](const void* data, sf_count_t count, void* file) -> sf_count_t {
        MemoryFile& memory = memoryOf(file);
        const auto end = static_cast<std::size_t>(memory.position + count);
        if (memory.bytes.size() < end) {
            memory.bytes.resize(end);
        }
        std::copy_n(static_cast<const char*>(data), count, memory.bytes.data() + memory.position);
        memory.position += count;
        return count;
    };
    io.tell = [](void* file) -> sf_count_t { return memoryOf(file).position; };
    return io;
}

// The samples encoded as a file of `type`, in memory.
std::string encode(const std::vector<float>& samples, const AudioFileType& type,
                   Progress& progress) {
    MemoryFile memory;
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info{};
    info.samplerate = renderSampleRate;
    info.channels = renderChannels;
    info.format = type.format;
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(
        sf_open_virtual(&io, SFM_WRITE, &info, &memory), &sf_close);
    if (!file) {
        throw EAudioError(std::string("The audio file could not be encoded: ") +
                          sf_strerror(nullptr));
    }
    const auto frames = static_cast<sf_count_t>(samples.size() / renderChannels);
    for (sf_count_t frame = 0; frame < frames; frame += progressFrames) {
        const sf_count_t count = std::min<sf_count_t>(progressFrames, frames - frame);
        if (sf_writef_float(file.get(), samples.data() + frame * renderChannels, count) != count) {
            throw EAudioError(std::string("The audio file could not be encoded: ") +
                              sf_strerror(file.get()));
        }
        progress.advance(count);
    }
    // Closing writes what the encoder still holds and the header's sizes.
    if (sf_close(file.release()) != 0) {
        throw EAudioError("The audio file could not be encoded");
    }
    return std::move(memory.bytes);
}

} // namespace

std::vector<float> renderScore(const ringscribe::SoundScore& score, const RenderOptions& options) {
    Progress progress(options.progress, frameAt(score.lengthMicros + fadeMicros));
    return render(score, options, progress);
}

void renderAudioFile(const std::string& path, const ringscribe::SoundScore& score,
                     const RenderOptions& options) {
    const AudioFileType type = audioFileTypeOf(path);
    // Encoding takes about as long as rendering: each frame counts twice.
    Progress progress(options.progress, 2 * frameAt(score.lengthMicros + fadeMicros));
    const std::string bytes = encode(render(score, options, progress), type, progress);
    vcl::saveFileAtomically(path, [&bytes](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
}

} // namespace audio
