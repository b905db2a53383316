// The open mapper: the soundfont loading in the background, the messages taken meanwhile, the
// close during a load, and the audio output closing while silent and reopening on a message.
#include "platform/winmm/SynthConnection.h"

#include "platform/winmm/Mmsystem.h"
#include "tests/platform/winmm/SynthClock.h"
#include "tests/platform/winmm/SynthMapperFixture.h"

#include <cmath>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace winmm;
using namespace std::chrono_literals;
using winmm::test::eventually;
using winmm::test::HandClock;
using winmm::test::HeldLoader;
using winmm::test::LoadWatch;
using winmm::test::PacedRendering;
using winmm::test::peak;
using winmm::test::SynthMapper;

constexpr int noteKey = 64;
constexpr int noteVelocity = 100;
// The key above at that velocity, channel 1.
constexpr DWORD noteOn = 0x90 | (noteKey << 8) | (noteVelocity << 16);
constexpr DWORD noteOff = 0x80 | (noteKey << 8);
// A melody's silence between notes is far shorter, a test's wait far longer.
constexpr auto shortQuiet = 20ms;

std::string firstDefaultSoundfont() {
    for (const std::string& path : defaultSoundfonts()) {
        if (std::filesystem::is_regular_file(path)) {
            return path;
        }
    }
    return {};
}

// The note above after `silence` frames (a multiple of 64) of nothing, rendered by a
// synthesizer of FluidSynth's own settings that never stopped: what the mapper must sound like.
// The silence is not all zeros: the reverberation keeps itself off the smallest numbers.
std::vector<float> referenceNote(const std::string& soundfont, int silence, int frames) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, soundfont.c_str(), 1);
    std::vector<float> sound;
    std::vector<float> left(std::max(512, silence));
    std::vector<float> right(left.size());
    fluid_synth_write_float(synth, silence, left.data(), 0, 1, right.data(), 0, 1);
    for (int i = 0; i < silence; ++i) {
        sound.push_back(left[i]);
        sound.push_back(right[i]);
    }
    fluid_synth_noteon(synth, 0, noteKey, noteVelocity);
    for (int done = 0; done < frames; done += 512) {
        fluid_synth_write_float(synth, 512, left.data(), 0, 1, right.data(), 0, 1);
        for (int i = 0; i < 512; ++i) {
            sound.push_back(left[i]);
            sound.push_back(right[i]);
        }
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return sound;
}

class HeldLoad : public SynthMapper {
protected:
    void SetUp() override {
        SynthOptions options;
        options.loadSoundfont = held.loader();
        options.clock = clock.function();
        installMapper(defaultSoundfonts(), audio, options);
        ASSERT_EQ(openMapper(device), MMSYSERR_NOERROR);
        ASSERT_TRUE(held.waitUntilEntered());
    }

    void TearDown() override {
        held.release();
        SynthMapper::TearDown();
    }

    HeldLoader held;
    HandClock clock;
    std::shared_ptr<MemoryAudio> audio = std::make_shared<MemoryAudio>();
    HMIDIOUT device = nullptr;
};

// The open returned while the load waits to be released: it does not wait for the load, and
// neither do the messages sent meanwhile, which play once it is done.
TEST_F(HeldLoad, NotesSentDuringTheLoadPlayOnceItIsDone) {
    EXPECT_FALSE(held.finished());
    EXPECT_EQ(midiOutShortMsg(device, 0x00C0), MMSYSERR_NOERROR); // piano, channel 1
    EXPECT_EQ(midiOutShortMsg(device, noteOn), MMSYSERR_NOERROR);
    PacedRendering output(*audio, clock);
    EXPECT_EQ(peak(output.render(4096)), 0.0F);

    held.release();
    EXPECT_TRUE(eventually([&] { return peak(output.render(512)) > 0.01F; }));
    EXPECT_EQ(midiOutShortMsg(device, noteOff), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

// FluidSynth's load cannot be stopped: the close waits for it to end before the synthesizer
// goes, and drops the messages kept for after it.
TEST_F(HeldLoad, CloseDuringTheLoadWaitsForItAndDropsTheKeptMessages) {
    ASSERT_EQ(midiOutShortMsg(device, noteOn), MMSYSERR_NOERROR);
    auto closing = std::async(std::launch::async, [&] {
        const MMRESULT result = midiOutClose(device);
        return std::make_pair(result, held.finished());
    });
    // The close has begun: it silences the output first.
    ASSERT_TRUE(eventually([&] { return !audio->connected(); }));
    EXPECT_NE(closing.wait_for(0s), std::future_status::ready);

    held.release();
    const auto [result, loadFinishedFirst] = closing.get();
    EXPECT_EQ(result, MMSYSERR_NOERROR);
    EXPECT_TRUE(loadFinishedFirst);
    EXPECT_FALSE(audio->connected());
    EXPECT_EQ(audio->openings(), 1);
}

class QuietOutput : public SynthMapper {
protected:
    void SetUp() override {
        SynthOptions options = load.options();
        options.quietTime = shortQuiet;
        options.clock = clock.function();
        installMapper(defaultSoundfonts(), audio, options);
        ASSERT_EQ(openMapper(device), MMSYSERR_NOERROR);
        ASSERT_EQ(load.wait(), MMSYSERR_NOERROR);
        // Silent for the quiet time, the output closes.
        ASSERT_TRUE(eventually([&] { return !audio->connected(); }));
    }

    LoadWatch load;
    HandClock clock;
    std::shared_ptr<MemoryAudio> audio = std::make_shared<MemoryAudio>();
    HMIDIOUT device = nullptr;
};

// The note that reopens the output sounds from its first frame, exactly as on a synthesizer
// that was never stopped: nothing of it lost, no click before it. It starts its latency and a
// block (all the new output may have rendered ahead) after the output's first frame, at the
// first of FluidSynth's 64-frame steps from there.
TEST_F(QuietOutput, TheNoteThatReopensTheOutputSoundsInFull) {
    ASSERT_EQ(midiOutShortMsg(device, noteOn), MMSYSERR_NOERROR);
    EXPECT_TRUE(audio->connected());
    EXPECT_EQ(audio->openings(), 2);
    const int latency = audio->sampleRate() * soundLatency.count() / 1000 + outputBlockFrames;
    const int start = (latency + 63) / 64 * 64;
    const std::vector<float> expected =
        referenceNote(firstDefaultSoundfont(), start, audio->sampleRate() / 2);
    const std::vector<float> sound =
        PacedRendering(*audio, clock).render(static_cast<int>(expected.size() / 2));

    ASSERT_EQ(sound.size(), expected.size());
    EXPECT_LT(peak({sound.begin(), sound.begin() + 2 * start}), 1e-6F);
    EXPECT_GT(peak(expected), 0.01F);
    float largestDifference = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        largestDifference = std::max(largestDifference, std::abs(sound[i] - expected[i]));
    }
    EXPECT_LT(largestDifference, 1e-6F);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

// The output stays open for as long as a note sounds, however long past the quiet time, and
// closes once the note has died away; then the next note opens it again.
TEST_F(QuietOutput, StaysOpenWhileANoteSoundsAndClosesOnceItHasDiedAway) {
    ASSERT_EQ(midiOutShortMsg(device, noteOn), MMSYSERR_NOERROR);
    // Rendered at the pace of a real output, ten quiet times long.
    PacedRendering output(*audio, clock);
    const auto start = std::chrono::steady_clock::now();
    const auto length = shortQuiet * 10;
    bool stayedOpen = true;
    for (auto now = start; now < start + length && stayedOpen;
         now = std::chrono::steady_clock::now()) {
        const std::int64_t due = audio->sampleRate() * (now - start) / 1s;
        while (output.rendered() < due && stayedOpen) {
            stayedOpen = !output.render(64).empty();
        }
        std::this_thread::yield();
    }
    EXPECT_TRUE(stayedOpen);

    ASSERT_EQ(midiOutShortMsg(device, noteOff), MMSYSERR_NOERROR);
    EXPECT_TRUE(eventually([&] { return output.render(512).empty(); }));
    EXPECT_EQ(audio->openings(), 2);

    ASSERT_EQ(midiOutShortMsg(device, noteOn), MMSYSERR_NOERROR);
    EXPECT_GT(peak(output.render(4096)), 0.01F);
    EXPECT_EQ(audio->openings(), 3);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

// Silence needs no output: a reset leaves a closed one closed.
TEST_F(QuietOutput, AResetLeavesTheClosedOutputClosed) {
    EXPECT_EQ(midiOutReset(device), MMSYSERR_NOERROR);
    EXPECT_FALSE(audio->connected());
    EXPECT_EQ(audio->openings(), 1);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

// Another synthesizer took the output while this one was silent: the message that would
// reopen it answers MIDIERR_NOAUDIO, and once the output is free again the next one plays.
TEST_F(QuietOutput, AMessageWhileTheOutputCannotReopenAnswersNoAudio) {
    HMIDIOUT other = nullptr;
    ASSERT_EQ(openMapper(other), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(device, noteOn), MIDIERR_NOAUDIO);

    ASSERT_EQ(midiOutClose(other), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(device, noteOn), MMSYSERR_NOERROR);
    EXPECT_GT(peak(PacedRendering(*audio, clock).render(4096)), 0.01F);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

} // namespace
