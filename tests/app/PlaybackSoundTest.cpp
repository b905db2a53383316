// End-to-end test: the melody heard in a sound server's null sink while playing, silence after
// Stop.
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
#include <functional>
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

    // Runs the event loop until a stretch of `length` bytes recorded at most `within` bytes
    // after `from` has a peak that `holds` accepts, looking at every 20 ms step. Answers the
    // offset where the first such stretch begins, or -1 when none came in time: a loaded
    // machine may deliver the sound late, so the test waits for it rather than for a fixed
    // stretch of the recording.
    std::int64_t waitForStretch(std::int64_t from, std::int64_t within, std::int64_t length,
                                const std::function<bool(int peak)>& holds) {
        constexpr std::int64_t step = bytesPerSecond / 50;
        std::int64_t start = from;
        std::int64_t found = -1;
        const bool ended = QTest::qWaitFor(
            [&] {
                while (start <= from + within && recorded() >= start + length) {
                    if (holds(peakBetween(start, start + length))) {
                        found = start;
                        return true;
                    }
                    start += step;
                }
                return start > from + within;
            },
            60000);
        return ended ? found : -1;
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
    // Sound within two seconds of the recording after Play.
    const std::int64_t soundAt = waitForStretch(playFrom, bytesPerSecond * 2, bytesPerSecond / 10,
                                                [](int peak) { return peak > 200; });
    ASSERT_GE(soundAt, 0) << "no sound within 2 s after Play";
    // The long note goes on sounding.
    ASSERT_TRUE(waitForRecorded(soundAt + bytesPerSecond));
    ASSERT_TRUE(Form1->MidiFile1->isPlaying());
    Form1->TlBttnStop->trigger();
    const std::int64_t stoppedAt = recorded();
    // Silence, half a second of it, beginning within three seconds of the recording after
    // Stop (the organ's release and the reverberation fade within it).
    const std::int64_t silentAt = waitForStretch(stoppedAt, bytesPerSecond * 3, bytesPerSecond / 2,
                                                 [](int peak) { return peak < 10; });
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));

    const int before = peakBetween(0, playFrom);
    const int held = peakBetween(soundAt + bytesPerSecond / 2, stoppedAt);
    std::cout << "before Play peak " << before << " (of 32767); sound after "
              << (soundAt - playFrom) * 1000 / bytesPerSecond << " ms; held peak " << held
              << "; silent " << (silentAt - stoppedAt) * 1000 / bytesPerSecond
              << " ms after Stop\n";
    EXPECT_LT(before, 10);
    EXPECT_GT(held, 200);
    EXPECT_GE(silentAt, 0) << "no half second of silence within 3 s after Stop";
}

} // namespace
} // namespace ringscribe::test
