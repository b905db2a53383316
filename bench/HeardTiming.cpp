// A tune of evenly spaced strokes played through the MIDI mapper, and where they are heard in a
// recording of the sound server's output, for bench/heard-timing.sh.
//
//     ringscribe_heard_timing RECORDING [STROKES [SPACING_US]]
//
// RECORDING is the raw 16-bit mono 44.1 kHz file that parec writes of the sink's monitor while
// this runs. Opens the mapper on the system's audio, waits for its soundfont and for its output
// to close while silent, then hands over a wood block stroke (channel 10) every SPACING_US
// microseconds (146875 by default, STROKES 24) on an absolute monotonic timer, each with its
// note-off 40 ms later. Prints how late the strokes were handed over, the heard spacing, its
// deviation (median and maximum) from SPACING_US and from the spacing at which the strokes were
// actually handed over, and the latency from hand-over to the monitor (median, least, most, and
// of each stroke). A last line, "summary:", gives for bench/heard-timing.sh the largest deviation
// of the spacing, the same in the first second after the output opened, how far a stroke of that
// second strayed from the run's median latency, the latency's spread, its drift (the last
// second's median less the first's) and its median.
//
// The recording's samples are put on the steady clock by watching the file grow while the tune
// plays: each look gives the clock's time and the samples written by then, and the earliest
// time at which a sample can have been written places sample 0. The sink hands its monitor a
// block of sound at once, ahead of the time it stands for, so the latency is known up to a
// constant of the sink's own (it may even come out below 0): its spread shows whether it is
// constant, and two builds compare by their medians.
#include "platform/winmm/Driver.h"
#include "platform/winmm/SynthDevice.h"
#include "tests/platform/winmm/SynthLoad.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr double sampleRate = 44100;
// Of 32767: far above the null sink's silence, well below a wood block at velocity 127.
constexpr int onsetThreshold = 1000;
// The next onset is looked for this long after one: a stroke and the click of its voice ending
// (about 110 ms after it) are over by then.
constexpr double strokeMillis = 130;
constexpr winmm::DWORD woodBlock = 76;

std::int64_t fileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

void sleepUntil(Clock::time_point due) {
    const auto sinceEpoch = due.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const timespec at{
        static_cast<time_t>(seconds.count()),
        static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count())};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

// Watches the recording grow, every millisecond from begin() until stop(): the steady-clock time
// at which its sample 0 would have been written, as early as the looks can place it. The sink's
// monitor delivers nothing while no stream plays, so only looks while the tune plays count.
class RecordingWatch {
public:
    explicit RecordingWatch(std::string path)
        : path_(std::move(path)), thread_([this] { watch(); }) {}

    ~RecordingWatch() { stop(); }

    RecordingWatch(const RecordingWatch&) = delete;
    RecordingWatch& operator=(const RecordingWatch&) = delete;

    void begin() { watching_ = true; }

    void stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Valid after stop().
    Clock::time_point firstSample() const { return firstSample_; }

private:
    void watch() {
        bool placed = false;
        while (!stopping_) {
            const std::int64_t samples = fileSize(path_) / 2;
            const Clock::time_point now = Clock::now();
            if (watching_ && samples > 0) {
                const auto at = now - std::chrono::duration_cast<Clock::duration>(Millis(
                                          1000.0 * static_cast<double>(samples) / sampleRate));
                if (!placed || at < firstSample_) {
                    firstSample_ = at;
                    placed = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string path_;
    std::atomic<bool> watching_{false};
    std::atomic<bool> stopping_{false};
    Clock::time_point firstSample_;
    std::thread thread_;
};

std::vector<std::int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(fileSize(path) / 2));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * 2));
    samples.resize(static_cast<std::size_t>(in.gcount() / 2));
    return samples;
}

// The sample indexes where a stroke begins: the first sample above the threshold, and the next
// one once the stroke has died away.
std::vector<std::size_t> onsets(const std::vector<std::int16_t>& samples) {
    std::vector<std::size_t> found;
    const auto quiet = static_cast<std::size_t>(strokeMillis * sampleRate / 1000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int{samples[i]}) > onsetThreshold) {
            found.push_back(i);
            i += quiet;
        }
    }
    return found;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int fail(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return fail("usage: ringscribe_heard_timing RECORDING [STROKES [SPACING_US]]");
    }
    const std::string recording = argv[1];
    const int strokes = argc > 2 ? std::atoi(argv[2]) : 24;
    const std::chrono::microseconds spacing(argc > 3 ? std::atoll(argv[3]) : 146875);
    if (strokes < 2 || spacing.count() <= 0) {
        return fail("need at least two strokes and a spacing above 0");
    }

    winmm::test::LoadWatch load;
    winmm::DeviceTable table;
    table.mapper = std::make_shared<winmm::SynthDevice>(
        winmm::defaultSoundfonts(), std::make_shared<winmm::SystemAudio>(), load.options());
    winmm::installDeviceTable(std::move(table));
    winmm::HMIDIOUT device = nullptr;
    if (winmm::midiOutOpen(&device, winmm::MIDI_MAPPER, 0, 0, winmm::CALLBACK_NULL) !=
            winmm::MMSYSERR_NOERROR ||
        load.wait() != winmm::MMSYSERR_NOERROR) {
        return fail("the mapper did not open on the system's audio");
    }
    RecordingWatch watch(recording);
    // The output closes after a second of silence: the first stroke opens it again, as the
    // first note of a melody played a while after opening does.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));

    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(10);
    watch.begin();
    std::vector<Clock::time_point> handed;
    std::vector<double> lateness;
    const auto noteOff = std::chrono::milliseconds(40);
    for (int i = 0; i < strokes; ++i) {
        const Clock::time_point due = start + spacing * i;
        sleepUntil(due);
        const Clock::time_point now = Clock::now();
        winmm::midiOutShortMsg(device, 0x99 | (woodBlock << 8) | (127 << 16));
        handed.push_back(now);
        lateness.push_back(Millis(now - due).count());
        sleepUntil(due + noteOff);
        winmm::midiOutShortMsg(device, 0x89 | (woodBlock << 8));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    watch.stop();
    winmm::midiOutClose(device);
    winmm::installDeviceTable({});

    const std::vector<std::size_t> found = onsets(readSamples(recording));
    std::printf("handed over late by: median %.3f ms, most %.3f ms\n", median(lateness),
                *std::max_element(lateness.begin(), lateness.end()));
    if (found.size() != static_cast<std::size_t>(strokes)) {
        std::printf("found %zu onsets for %d strokes, at (ms):", found.size(), strokes);
        for (std::size_t at : found) {
            std::printf(" %.1f", 1000.0 * static_cast<double>(at) / sampleRate);
        }
        std::printf("\n");
        return 1;
    }
    std::vector<double> deviation;
    // Of the heard spacing from the spacing at which the strokes were handed over: the
    // synthesizer's and the sound server's share alone.
    std::vector<double> fromHanded;
    std::vector<double> latency;
    const double expected = Millis(spacing).count();
    std::printf("spacing (ms):");
    for (int i = 0; i < strokes; ++i) {
        const double heardAt = 1000.0 * static_cast<double>(found[i]) / sampleRate;
        latency.push_back(heardAt - Millis(handed[i] - watch.firstSample()).count());
        if (i > 0) {
            const double heardSpacing =
                1000.0 * static_cast<double>(found[i] - found[i - 1]) / sampleRate;
            std::printf(" %.2f", heardSpacing);
            deviation.push_back(std::abs(heardSpacing - expected));
            fromHanded.push_back(
                std::abs(heardSpacing - Millis(handed[i] - handed[i - 1]).count()));
        }
    }
    std::printf("\nspacing deviation: median %.2f ms, max %.2f ms (of %.3f ms)\n",
                median(deviation), *std::max_element(deviation.begin(), deviation.end()), expected);
    std::printf("deviation from the spacing handed over: median %.2f ms, max %.2f ms\n",
                median(fromHanded), *std::max_element(fromHanded.begin(), fromHanded.end()));
    std::printf("latency to the monitor: median %.1f ms, least %.1f ms, most %.1f ms\n",
                median(latency), *std::min_element(latency.begin(), latency.end()),
                *std::max_element(latency.begin(), latency.end()));
    std::printf("latency of each stroke (ms):");
    for (const double each : latency) {
        std::printf(" %.1f", each);
    }
    std::printf("\n");

    // The strokes of the first second after the output opened, and how far they strayed.
    const auto firstSecond = static_cast<std::size_t>(std::min<std::int64_t>(
        strokes,
        1 + std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::seconds(1)).count() /
                spacing.count()));
    const double usual = median(latency);
    double firstSecondStray = 0;
    double firstSecondSpacing = 0;
    for (std::size_t i = 0; i < firstSecond; ++i) {
        firstSecondStray = std::max(firstSecondStray, std::abs(latency[i] - usual));
        if (i > 0) {
            firstSecondSpacing = std::max(firstSecondSpacing, fromHanded[i - 1]);
        }
    }
    // The latency's change over the run: the median of the last second's strokes less that of
    // the first second's.
    const std::vector<double> first(latency.begin(),
                                    latency.begin() + static_cast<std::ptrdiff_t>(firstSecond));
    const std::vector<double> last(latency.end() - static_cast<std::ptrdiff_t>(firstSecond),
                                   latency.end());
    // One line for bench/heard-timing.sh to gather the runs by.
    std::printf("summary: spacing_max %.2f first_second_spacing_max %.2f first_second_stray %.1f "
                "latency_spread %.1f drift %.1f latency_median %.1f\n",
                *std::max_element(fromHanded.begin(), fromHanded.end()), firstSecondSpacing,
                firstSecondStray,
                *std::max_element(latency.begin(), latency.end()) -
                    *std::min_element(latency.begin(), latency.end()),
                median(last) - median(first), usual);
    return 0;
}
