// Benchmark of playback on the real timer: lateness, drift and processor time.
#include "bench/PlaybackBench.h"
#include "midi/MidiFile.h"
#include "midi/MidiOut.h"
#include "midi/Player.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/support/RecordingDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ringscribe;
using Clock = std::chrono::steady_clock;
using bench::ensureApplication;
using bench::openRecordingMapper;
using bench::percentileOfSorted;

// 480 ticks a quarter at 120 beats a minute, an event every 7 ticks (7.29 ms, so that events
// fall at every phase of the 10 ms timer) for the given seconds: alternate note-ons and
// note-offs.
test::Bytes generatedTune(int seconds) {
    test::TrackBody body;
    body.tempo(0, 500000);
    const int events = seconds * 1000 * 480 / 500 / 7;
    for (int i = 0; i < events; ++i) {
        const int key = 48 + (i / 2) % 24;
        if (i % 2 == 0) {
            body.noteOn(7, 0, key);
        } else {
            body.noteOff(7, 0, key);
        }
    }
    return test::SmfBuilder().header(0, 1, 480).track(body.endOfTrack(7)).bytes();
}

// The CPU time this process has used, user and system, in milliseconds.
double processCpuMillis() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto millis = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000.0 +
               static_cast<double>(time.tv_usec) / 1000.0;
    };
    return millis(usage.ru_utime) + millis(usage.ru_stime);
}

double mean(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last) {
    return std::accumulate(first, last, 0.0) / static_cast<double>(std::distance(first, last));
}

// Lateness in milliseconds: median, 99th percentile and maximum; drift, the mean lateness of
// the last tenth of the events less that of the first tenth (a clock that lost time would make
// it grow); the lateness of the last event; and the CPU the process took, user and system time
// over wall time, in percent of one core.
void reportLateness(benchmark::State& state, const std::vector<double>& lateness, double cpuMillis,
                    double wallMillis) {
    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    const auto tenth = static_cast<std::ptrdiff_t>(lateness.size() / 10);
    state.counters["events"] = static_cast<double>(lateness.size());
    state.counters["median_ms"] = percentileOfSorted(sorted, 0.5);
    state.counters["p99_ms"] = percentileOfSorted(sorted, 0.99);
    state.counters["max_ms"] = sorted.back();
    state.counters["drift_ms"] = mean(lateness.end() - tenth, lateness.end()) -
                                 mean(lateness.begin(), lateness.begin() + tenth);
    state.counters["last_ms"] = lateness.back();
    state.counters["cpu_percent"] = 100.0 * cpuMillis / wallMillis;
}

// Plays a generated tune on the real playback timer through the player, as the main window
// does, to the recording driver, and measures how late each event reaches the handler against
// its ideal time (its tick times the tick length, from the moment playback began). Even a
// punctual timer leaves some: the position passes an event once the clock is half a tick
// beyond it (0.52 ms here), and the clock moves in the counter's whole milliseconds.
void BM_PlaybackLateness(benchmark::State& state) {
    ensureApplication();
    const auto driver = winmm::RecordingDriver::install("Recorder Mapper", {});
    vcl::TComponent owner(nullptr);
    TMidiOutput* output = openRecordingMapper(owner);
    if (output == nullptr) {
        state.SkipWithError("the recording mapper did not open");
        return;
    }
    auto* midiFile = new TMidiFile(&owner);
    midiFile->LoadFromBytes(generatedTune(static_cast<int>(state.range(0))));
    const TMidiTrack& track = midiFile->TrackAt(0);
    // The last note-off: the end-of-track event after it ends playback.
    const std::int32_t lastNoteTime = track.EventAt(track.EventCount() - 2)->time;
    MidiPlayer player(*midiFile, *output);

    std::vector<double> lateness;
    double cpuMillis = 0.0;
    double wallMillis = 0.0;
    Clock::time_point began;
    lateness.reserve(static_cast<std::size_t>(track.EventCount()));
    for (auto _ : state) {
        lateness.clear();
        QEventLoop loop;
        midiFile->setOnMidiEvent([&](PMidiEvent event) {
            const std::chrono::duration<double, std::milli> since = Clock::now() - began;
            lateness.push_back(since.count() - event->time * midiFile->microsPerTick() / 1000.0);
            player.deliver(event);
        });
        player.setOnStopped([&](StopReason) { loop.quit(); });
        const double cpuBefore = processCpuMillis();
        began = Clock::now();
        player.play(lastNoteTime);
        loop.exec();
        wallMillis = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        cpuMillis = processCpuMillis() - cpuBefore;
    }
    output->CloseDevice();
    winmm::installDeviceTable({});

    reportLateness(state, lateness, cpuMillis, wallMillis);
    // How far into its millisecond the counter was when playback began. Playback reckons from
    // the counter's reading, so each event comes that much earlier against this start: the
    // median moves with it from run to run, between about 0 and 1 ms.
    const auto sinceEpoch = began.time_since_epoch();
    state.counters["counter_phase_ms"] =
        std::chrono::duration<double, std::milli>(
            sinceEpoch - std::chrono::floor<std::chrono::milliseconds>(sinceEpoch))
            .count();
    state.counters["sent"] = static_cast<double>(driver->shortMessages().size());
}
BENCHMARK(BM_PlaybackLateness)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The machine's own floor for the figures above: a bare loop, without Qt, that sleeps on a
// monotonic timer until each time the generated tune's events fall due and measures how late
// it wakes. Playback cannot be more punctual, nor take less CPU for as many wakes, than this.
void BM_BareTimerLateness(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0)) * 1000 * 480 / 500 / 7;
    const std::chrono::nanoseconds spacing(7 * 500000000LL / 480);
    const int descriptor = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (descriptor < 0) {
        state.SkipWithError("no timer file descriptor");
        return;
    }
    std::vector<double> lateness;
    double cpuMillis = 0.0;
    double wallMillis = 0.0;
    lateness.reserve(static_cast<std::size_t>(events));
    for (auto _ : state) {
        lateness.clear();
        const double cpuBefore = processCpuMillis();
        const Clock::time_point began = Clock::now();
        for (int i = 0; i < events; ++i) {
            const Clock::time_point due = began + spacing * i;
            const auto sinceEpoch = due.time_since_epoch();
            const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
            itimerspec setting{};
            setting.it_value = {static_cast<time_t>(seconds.count()),
                                static_cast<long>((sinceEpoch - seconds).count())};
            timerfd_settime(descriptor, TFD_TIMER_ABSTIME, &setting, nullptr);
            std::uint64_t expiries = 0;
            if (read(descriptor, &expiries, sizeof expiries) < 0) {
                state.SkipWithError("the timer could not be read");
                break;
            }
            lateness.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - due).count());
        }
        wallMillis = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        cpuMillis = processCpuMillis() - cpuBefore;
    }
    close(descriptor);
    if (!lateness.empty()) {
        reportLateness(state, lateness, cpuMillis, wallMillis);
    }
}
BENCHMARK(BM_BareTimerLateness)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
