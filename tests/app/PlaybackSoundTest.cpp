// End-to-end tests: the melody heard in a sound server's null sink while playing, silence after
// Stop, and the entry highlighted while each is heard.
#include "midi/MidiOut.h"
#include "midi/Playback.h"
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
#include <utility>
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

    // The samples of the recording from a byte offset on.
    std::vector<std::int16_t> samplesFrom(std::int64_t from) const {
        std::ifstream in(recording, std::ios::binary);
        in.seekg(from & ~std::int64_t{1});
        std::vector<std::int16_t> samples(
            static_cast<std::size_t>(std::max<std::int64_t>(recorded() - from, 0) / 2));
        in.read(reinterpret_cast<char*>(samples.data()),
                static_cast<std::streamsize>(samples.size() * 2));
        samples.resize(static_cast<std::size_t>(in.gcount() / 2));
        return samples;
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

// Where each note begins in the samples: a 5 ms stretch louder than a third of the loudest after
// 100 ms quieter than a tenth of it (the rests between the notes let the sound fall that far; a
// note's own swell does not), and no sooner than `spacing` samples after the note before, so that
// a dropout of a loaded sound server inside a note does not count as a note of its own.
std::vector<std::int64_t> onsetsIn(const std::vector<std::int16_t>& samples,
                                   std::int64_t spacing = 0) {
    constexpr std::size_t window = sampleRate / 200;
    constexpr int quietWindows = 20;
    std::vector<int> peaks;
    for (std::size_t start = 0; start + window <= samples.size(); start += window) {
        int peak = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            peak = std::max(peak, std::abs(int{samples[i]}));
        }
        peaks.push_back(peak);
    }
    const int loudest = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
    std::vector<std::int64_t> onsets;
    // A note may begin once the sound has been quiet long enough, and does where it grows loud.
    int quiet = quietWindows;
    bool mayBegin = true;
    for (std::size_t index = 0; index < peaks.size(); ++index) {
        quiet = peaks[index] * 10 < loudest ? quiet + 1 : 0;
        mayBegin = mayBegin || quiet >= quietWindows;
        const auto at = static_cast<std::int64_t>(index * window);
        if (mayBegin && peaks[index] * 3 > loudest &&
            (onsets.empty() || at - onsets.back() >= spacing)) {
            onsets.push_back(at);
            mayBegin = false;
        }
    }
    return onsets;
}

// Four quarter notes at 40 beats a minute (1.5 s each), a half rest between each two: entries
// 1, 3, 5, 7 are the notes, 2, 4, 6 the rests, in either list (a phone holds a note over a
// shorter rest). In the middle of each entry as heard, the grid must highlight that entry: the
// sound, not the timer, is the reference, so that the selection can be neither a whole entry
// early nor late. Each heard note's onset places its entry and the rest after it; the row the
// user saw then is the one shown when the recording had reached that moment (parec hands over its
// sound within 10 ms). The middles leave 750 ms or more either side for the sound's own latency,
// which a heavily loaded machine has stretched to over a third of a second, and for the output's
// opening again after each rest.
TEST_F(PulseAudioSound, TheHighlightedEntryIsTheOneHeard) {
    constexpr int notes = 4;
    constexpr std::int64_t quarterBytes = bytesPerSecond * 3 / 2;
    TrackBody tune;
    tune.tempo(0, 1500000).raw({0x00, 0xC0, organ});
    for (int note = 0; note < notes; ++note) {
        tune.noteOn(note == 0 ? 0 : 960, 0, 60 + 2 * note).noteOff(480, 0, 60 + 2 * note);
    }
    openThroughDialog(
        writeFile("steps.mid", SmfBuilder().header(0, 1, 480).track(tune.endOfTrack()).bytes()));
    ASSERT_TRUE(FileLoaded);
    startRecording();

    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone list" : "standard list");
        if (phone) {
            Form1->PhoneLengths1->trigger();
        }
        ASSERT_EQ(Form1->PhoneLengths1->isChecked(), phone);
        ASSERT_EQ(row(6), "006:  |p|(1/2)");
        ASSERT_EQ(row(8), "||");
        // What the grid showed, by how far the recording had come.
        std::vector<std::pair<std::int64_t, int>> shown;
        const std::int64_t playFrom = recorded();
        Form1->TlBttnPlay->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                shown.emplace_back(recorded(), highlightedEntry());
                return Form1->playback().state() == Playback::State::idle;
            },
            40000));
        // The last note and its release, heard to the end.
        ASSERT_TRUE(waitForRecorded(recorded() + bytesPerSecond));

        const std::vector<std::int64_t> onsets = onsetsIn(samplesFrom(playFrom), quarterBytes / 2);
        ASSERT_EQ(onsets.size(), static_cast<std::size_t>(notes));
        // The first moment from `offset` on, and the row shown then (-1 when none came).
        const auto reached = [&shown](std::int64_t offset) {
            return std::find_if(shown.begin(), shown.end(),
                                [offset](const auto& sample) { return sample.first >= offset; });
        };
        const auto shownAt = [&](std::int64_t offset) {
            const auto moment = reached(offset);
            return moment == shown.end() ? -1 : moment->second;
        };
        std::cout << (phone ? "phone" : "standard") << " list, the note's row highlighted so "
                  << "many ms before the note was heard:";
        for (int note = 0; note < notes; ++note) {
            const std::int64_t heard = playFrom + onsets[note] * 2;
            const int entry = 2 * note + 1;
            EXPECT_EQ(shownAt(heard + quarterBytes / 2), entry) << "middle of note " << note + 1;
            if (note + 1 < notes) {
                EXPECT_EQ(shownAt(heard + quarterBytes * 2), entry + 1)
                    << "middle of the rest after note " << note + 1;
            }
            // From the middle of the rest before, where the row before is highlighted.
            const auto highlighted =
                std::find_if(reached(heard - quarterBytes), shown.end(),
                             [entry](const auto& sample) { return sample.second == entry; });
            if (highlighted != shown.end()) {
                std::cout << " " << (heard - highlighted->first) * 1000 / bytesPerSecond;
            }
        }
        std::cout << "\n";
    }
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));
}

} // namespace
} // namespace ringscribe::test
