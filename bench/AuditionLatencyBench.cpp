// Benchmark of the chooser's audition on the real playback timer: the time from play(), the key
// press, to the part's first note-on reaching the device.
#include "bench/PlaybackBench.h"
#include "midi/MidiFile.h"
#include "midi/MidiOut.h"
#include "midi/Playback.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/support/RecordingDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using namespace ringscribe;
using Clock = std::chrono::steady_clock;
using bench::ensureApplication;
using bench::openRecordingMapper;
using bench::percentileOfSorted;

constexpr int bandTracks = 16;

// 16 tracks at 480 ticks a quarter, 120 beats a minute, each its own channel and program. Before
// its first note each track moves its volume and pitch bend every 10 ticks for `leadSeconds`
// (what the audition hands out at once on a part that begins late in the song); then quarter
// notes for a minute.
test::Bytes band(int leadSeconds) {
    test::SmfBuilder file;
    file.header(1, bandTracks, 480);
    for (int track = 0; track < bandTracks; ++track) {
        const auto channel = static_cast<std::uint8_t>(track);
        test::TrackBody body;
        body.tempo(0, 500000).raw({0x00, static_cast<std::uint8_t>(0xC0 | channel),
                                   static_cast<std::uint8_t>(track * 5)});
        for (int i = 0; i < leadSeconds * 96; ++i) {
            body.raw({10, static_cast<std::uint8_t>(0xB0 | channel), 7,
                      static_cast<std::uint8_t>(i % 128)});
            body.raw({0, static_cast<std::uint8_t>(0xE0 | channel), 0,
                      static_cast<std::uint8_t>(i % 128)});
        }
        const std::uint32_t wait = leadSeconds == 0 ? 0 : 10;
        for (int i = 0; i < 120; ++i) {
            body.noteOn(i == 0 ? wait : 0, channel, 48 + (track + i) % 24);
            body.noteOff(480, channel, 48 + (track + i) % 24);
        }
        file.track(body.endOfTrack());
    }
    return file.bytes();
}

bool sentNoteOn(const winmm::RecordingDriver& driver) {
    const std::vector<winmm::DWORD> sent = driver.shortMessages();
    return std::any_of(sent.begin(), sent.end(), [](winmm::DWORD message) {
        return (message & 0xF0) == 0x90 && ((message >> 16) & 0x7F) != 0;
    });
}

// Each iteration plays another part of the band while the one before still sounds, as moving
// the selection does, and waits in the event loop until the new part's first note-on has been
// handed to the device. The figure is the time from play to then: the time a firing is due
// after play, the notes of the part before ended, the sound settings handed out at once, and the
// first note's wait for the position to pass its tick (half a tick, 0.52 ms here). The argument
// is the seconds of controller changes before each part's first note.
void BM_AuditionKeyToFirstNote(benchmark::State& state) {
    ensureApplication();
    const auto driver = winmm::RecordingDriver::install("Recorder Mapper", {});
    vcl::TComponent owner(nullptr);
    TMidiOutput* output = openRecordingMapper(owner);
    if (output == nullptr) {
        state.SkipWithError("the recording mapper did not open");
        return;
    }
    auto* midiFile = new TMidiFile(&owner);
    midiFile->LoadFromBytes(band(static_cast<int>(state.range(0))));
    Playback playback(*midiFile, *output);
    midiFile->setOnMidiEvent([&playback](PMidiEvent event) { playback.deliver(event); });
    PartAudition& audition = playback.audition();

    std::vector<double> millis;
    int track = 0;
    for (auto _ : state) {
        driver->clearRecords();
        const Clock::time_point pressed = Clock::now();
        audition.play({track, track + 1});
        while (!sentNoteOn(*driver)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const std::chrono::duration<double> taken = Clock::now() - pressed;
        state.SetIterationTime(taken.count());
        millis.push_back(taken.count() * 1000.0);
        track = (track + 1) % bandTracks;
    }
    audition.stop();
    output->CloseDevice();
    winmm::installDeviceTable({});
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = percentileOfSorted(millis, 0.5);
    state.counters["p99_ms"] = percentileOfSorted(millis, 0.99);
    state.counters["max_ms"] = millis.back();
}
BENCHMARK(BM_AuditionKeyToFirstNote)
    ->Arg(0)
    ->Arg(60)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
