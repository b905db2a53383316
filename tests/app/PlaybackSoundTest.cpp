#include "midi/MidiOut.h"
#include "platform/winmm/Driver.h"
#include "tests/app/AppFixture.h"
#include "tests/app/Melody.h"

#include <QAction>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <vector>

namespace ringscribe::test {
namespace {

// What parec records: 16-bit mono at 44.1 kHz.
constexpr int sampleRate = 44100;
constexpr std::int64_t bytesPerSecond = sampleRate * 2;

// The program on the system's own devices, its mapper playing through a sound server of its
// own whose null sink parec records (the server comes from pulseaudio-null-sink.sh, which
// ctest runs first and which sets XDG_RUNTIME_DIR for this test).
class PulseAudioSound : public App {
protected:
    void SetUp() override {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr ||
            !std::filesystem::exists(std::string(runtime) + "/pulse/native")) {
            GTEST_SKIP() << "no sound server of the test's own (run through ctest as root)";
        }
        App::SetUp();
        winmm::installDeviceTable(winmm::systemDeviceTable());
        restart();
        ASSERT_EQ(Form1->MidiOutput1->portState(), TPortState::open)
            << "the mapper did not open on the sound server";
        recording = folder.filePath("monitor.raw");
    }

    void TearDown() override {
        if (recorder.state() != QProcess::NotRunning) {
            recorder.terminate();
            recorder.waitForFinished(5000);
        }
        if (!IsSkipped()) {
            App::TearDown();
        }
    }

    void startRecording() {
        recorder.setStandardOutputFile(QString::fromStdString(recording));
        recorder.start("parec", {"--device=ringscribe_null.monitor", "--raw", "--format=s16le",
                                 "--rate=44100", "--channels=1", "--latency-msec=10"});
        ASSERT_TRUE(recorder.waitForStarted(5000));
        ASSERT_TRUE(waitForRecorded(bytesPerSecond / 10)) << "parec records nothing";
    }

    std::int64_t recorded() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(recording, error);
        return error ? 0 : static_cast<std::int64_t>(size);
    }

    // Runs the event loop, and with it the playback timer, until the recording has this many
    // bytes.
    bool waitForRecorded(std::int64_t bytes) {
        return QTest::qWaitFor([&] { return recorded() >= bytes; }, 20000);
    }

    // The loudest sample between two byte offsets of the recording, full scale 32767.
    int peakBetween(std::int64_t from, std::int64_t to) const {
        std::ifstream in(recording, std::ios::binary);
        in.seekg(from & ~std::int64_t{1});
        std::vector<std::int16_t> samples(static_cast<std::size_t>((to - from) / 2));
        in.read(reinterpret_cast<char*>(samples.data()),
                static_cast<std::streamsize>(samples.size() * 2));
        samples.resize(static_cast<std::size_t>(in.gcount() / 2));
        int peak = 0;
        for (std::int16_t sample : samples) {
            peak = std::max(peak, std::abs(int{sample}));
        }
        return peak;
    }

    QProcess recorder;
    std::string recording;
};

TEST_F(PulseAudioSound, MelodySoundsWhilePlayingAndFallsSilentAfterStop) {
    // An organ: four short notes, then a long one that only the Stop button ends.
    openThroughDialog(writeFile("melody.mid", Melody()
                                                  .program(organ)
                                                  .note(60, 120)
                                                  .note(64, 120)
                                                  .note(67, 120)
                                                  .note(72, 120)
                                                  .note(67, 9600)
                                                  .bytes()));
    ASSERT_TRUE(FileLoaded);
    startRecording();

    const std::int64_t playFrom = recorded();
    Form1->TlBttnPlay->trigger();
    ASSERT_TRUE(waitForRecorded(playFrom + bytesPerSecond * 3 / 2));
    ASSERT_TRUE(Form1->MidiFile1->isPlaying());
    Form1->TlBttnStop->trigger();
    const std::int64_t stoppedAt = recorded();
    ASSERT_TRUE(waitForRecorded(stoppedAt + bytesPerSecond * 2));
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));

    // Before Play, the first half second of playing, the rest of playing, and the last half
    // second, which began one and a half seconds after Stop.
    const int before = peakBetween(0, playFrom);
    const int opening = peakBetween(playFrom, playFrom + bytesPerSecond / 2);
    const int held = peakBetween(playFrom + bytesPerSecond / 2, stoppedAt);
    const int after = peakBetween(recorded() - bytesPerSecond / 2, recorded());
    std::cout << "peaks (of 32767): before " << before << ", opening " << opening << ", held "
              << held << ", after stop " << after << "\n";
    EXPECT_LT(before, 10);
    EXPECT_GT(opening, 200);
    EXPECT_GT(held, 200);
    EXPECT_LT(after, 10);
}

} // namespace
} // namespace ringscribe::test
