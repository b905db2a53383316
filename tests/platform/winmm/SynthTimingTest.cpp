// The mapper sounds each message at its own frame of the output, a constant latency after it was
// handed over, wherever in the output's block that falls: on a hand-driven clock and rendering
// into memory.
#include "platform/winmm/Mmsystem.h"
#include "platform/winmm/SynthConnection.h"
#include "tests/platform/winmm/SynthClock.h"
#include "tests/platform/winmm/SynthMapperFixture.h"
#include "tests/support/NamedCase.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using namespace winmm;
using namespace std::chrono_literals;
using winmm::test::HandClock;
using winmm::test::LoadWatch;
using winmm::test::PacedRendering;
using winmm::test::SynthMapper;

constexpr int block = PacedRendering::blockFrames;
// FluidSynth's own block: a message sounds from the first of them at or after its frame.
constexpr int step = 64;

DWORD noteOn(int key) {
    return 0x90 | (key << 8) | (100 << 16);
}

DWORD noteOff(int key) {
    return 0x80 | (key << 8);
}

std::string firstDefaultSoundfont() {
    for (const std::string& path : defaultSoundfonts()) {
        if (std::filesystem::is_regular_file(path)) {
            return path;
        }
    }
    return {};
}

// The first frame of interleaved sound louder than a note's first samples.
std::optional<std::int64_t> firstSoundingFrame(const std::vector<float>& sound) {
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(sound[i]) > 1e-4F) {
            return static_cast<std::int64_t>(i / 2);
        }
    }
    return std::nullopt;
}

// A message to hand over at a frame of the output.
struct Handed {
    std::int64_t frame;
    DWORD message;
};

// FluidSynth's own synthesizer rendering `frames` frames after `silence` frames, applying each
// message at the first of its 64-frame steps at or after the message's frame plus the latency:
// what the mapper must sound like from frame `silence` on.
std::vector<float> reference(std::int64_t silence, const std::vector<Handed>& messages, int latency,
                             std::int64_t frames) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, firstDefaultSoundfont().c_str(), 1);
    std::vector<float> left(static_cast<std::size_t>(silence + frames));
    std::vector<float> right(left.size());
    std::int64_t done = 0;
    const auto renderTo = [&](std::int64_t to) {
        if (to > done) {
            fluid_synth_write_float(synth, static_cast<int>(to - done), left.data(),
                                    static_cast<int>(done), 1, right.data(), static_cast<int>(done),
                                    1);
            done = to;
        }
    };
    renderTo(silence);
    for (const Handed& handed : messages) {
        renderTo((handed.frame + latency + step - 1) / step * step);
        const int status = handed.message & 0xF0;
        const int key = (handed.message >> 8) & 0x7F;
        if (status == 0x90) {
            fluid_synth_noteon(synth, 0, key, (handed.message >> 16) & 0x7F);
        } else {
            fluid_synth_noteoff(synth, 0, key);
        }
    }
    renderTo(silence + frames);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    std::vector<float> sound;
    for (auto i = static_cast<std::size_t>(silence); i < left.size(); ++i) {
        sound.push_back(left[i]);
        sound.push_back(right[i]);
    }
    return sound;
}

// A mapper whose output has played for a while, on a clock that moves with its frames: its
// blocks have placed the frames on the clock for good.
class SoundOnTime : public SynthMapper {
protected:
    void SetUp() override {
        SynthOptions options = load.options();
        options.clock = clock.function();
        // The output must not close while the test renders silence.
        options.quietTime = std::chrono::hours(1);
        installMapper(defaultSoundfonts(), audio, options);
        ASSERT_EQ(openMapper(device), MMSYSERR_NOERROR);
        ASSERT_EQ(load.wait(), MMSYSERR_NOERROR);
        output = std::make_unique<PacedRendering>(*audio, clock);
        // The messages come to an output under way.
        ASSERT_EQ(output->render(4 * block).size(), 8U * block);
        // A new output is placed a block further ahead than it proves to render, and the
        // latency it starts with stays (its frames creep back by a twentieth of a frame a
        // block).
        latency = static_cast<int>(audio->sampleRate() * soundLatency / 1s) + block;
    }

    void TearDown() override {
        EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
        SynthMapper::TearDown();
    }

    // Renders until the frame falls in the block rendered next, moves the clock to the frame's
    // time and hands the message over.
    void handOver(const Handed& handed) {
        while (output->rendered() + block <= handed.frame) {
            sound_.push_back(output->render(block));
        }
        clock.set(output->timeOf(handed.frame));
        ASSERT_EQ(midiOutShortMsg(device, handed.message), MMSYSERR_NOERROR);
    }

    LoadWatch load;
    HandClock clock;
    std::shared_ptr<MemoryAudio> audio = std::make_shared<MemoryAudio>();
    HMIDIOUT device = nullptr;
    std::unique_ptr<PacedRendering> output;
    int latency = 0;
    std::vector<std::vector<float>> sound_;
};

struct Phase : ringscribe::test::NamedCase {
    int frame; // where in the block the note is handed over
};

class HandedOverMidBlock : public SoundOnTime, public testing::WithParamInterface<Phase> {};

// Wherever in the output's block a note is handed over, it sounds the latency later, within one
// of FluidSynth's 64-frame steps: not at the start of the next block.
TEST_P(HandedOverMidBlock, SoundsAtItsOwnFrame) {
    const std::int64_t handedAt = output->rendered() + GetParam().frame;
    handOver({handedAt, noteOn(60)});
    const std::int64_t renderedFrom = output->rendered();
    const std::vector<float> sound = output->render(8 * block);
    // The note's own first frames are nearly silent: where its sound begins when it starts at
    // frame 0.
    const std::vector<float> alone = reference(0, {{-latency, noteOn(60)}}, latency, block);

    const auto soundsAt = firstSoundingFrame(sound);
    const auto leadIn = firstSoundingFrame(alone);
    ASSERT_TRUE(soundsAt && leadIn);
    const std::int64_t startsAt = renderedFrom + *soundsAt - *leadIn;
    // A frame less for the clock's nanoseconds, rounded.
    EXPECT_GE(startsAt, handedAt + latency - 1);
    EXPECT_LT(startsAt, handedAt + latency + step);
}

INSTANTIATE_TEST_SUITE_P(Phases, HandedOverMidBlock,
                         testing::Values(Phase{"AtTheBlocksStart", 0}, Phase{"EarlyInIt", 46},
                                         Phase{"InTheMiddle", 256}, Phase{"Late", 430},
                                         Phase{"AtItsLastFrame", block - 1}),
                         ringscribe::test::CaseName());

// Notes and note-offs handed over at uneven moments, two in one block, sound in their order,
// each the same latency after it was handed over: the mapper sounds exactly as FluidSynth
// applying each at its own 64-frame step. The frames are chosen off the steps' edges
// (46 + 882 + 512 is 32 frames past one), so that rounding the clock's nanoseconds cannot move a
// message to another step.
TEST_F(SoundOnTime, MessagesSoundInOrderEachTheLatencyAfterItWasHandedOver) {
    ASSERT_EQ(latency % step, 1394 % step) << "the frames below suit a latency of 1394 frames";
    const std::int64_t base = output->rendered() + 46;
    const std::vector<Handed> messages{
        {base, noteOn(60)},
        {base + 3 * step, noteOn(64)},
        {base + 10 * step, noteOff(60)},
        {base + 20 * step, noteOn(67)},
        {base + 21 * step, noteOff(64)},
        {base + 40 * step, noteOff(67)},
    };
    const std::int64_t from = output->rendered();
    for (const Handed& handed : messages) {
        handOver(handed);
    }
    const std::int64_t frames = 16 * block;
    sound_.push_back(output->render(static_cast<int>(from + frames - output->rendered())));
    std::vector<float> sound;
    for (const std::vector<float>& part : sound_) {
        sound.insert(sound.end(), part.begin(), part.end());
    }
    const std::vector<float> expected = reference(from, messages, latency, frames);

    ASSERT_EQ(sound.size(), expected.size());
    float largestDifference = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        largestDifference = std::max(largestDifference, std::abs(sound[i] - expected[i]));
    }
    EXPECT_GT(winmm::test::peak(expected), 0.01F);
    EXPECT_LT(largestDifference, 1e-6F);
}

} // namespace
