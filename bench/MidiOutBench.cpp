// Benchmark of sending messages to the output device.
#include "midi/MidiOut.h"
#include "platform/winmm/SynthDevice.h"
#include "tests/platform/winmm/SynthLoad.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace ringscribe;

// The mapper's synthesizer rendering into memory, opened through TMidiOutput: what playback
// pays for each event it sends, without the audio output.
class SynthOutput {
public:
    SynthOutput() {
        winmm::DeviceTable table;
        table.mapper = std::make_shared<winmm::SynthDevice>(winmm::defaultSoundfonts(), audio_,
                                                            load_.options());
        previous_ = winmm::installDeviceTable(std::move(table));
        output_.setDeviceID(-1);
        // The soundfont loads in the background: measured from the end of the load, the
        // messages reach the synthesizer at once.
        opened_ = output_.OpenDevice() && load_.wait() == winmm::MMSYSERR_NOERROR;
    }

    ~SynthOutput() {
        output_.CloseDevice();
        winmm::installDeviceTable(std::move(previous_));
    }

    bool opened() const { return opened_; }
    TMidiOutput& output() { return output_; }
    winmm::MemoryAudio& audio() { return *audio_; }

private:
    std::shared_ptr<winmm::MemoryAudio> audio_ = std::make_shared<winmm::MemoryAudio>();
    winmm::test::LoadWatch load_;
    winmm::DeviceTable previous_;
    TMidiOutput output_{nullptr};
    bool opened_ = false;
};

void BM_SendShortController(benchmark::State& state) {
    SynthOutput synth;
    if (!synth.opened()) {
        state.SkipWithError("the synthesizer did not open");
        return;
    }
    for (auto _ : state) {
        synth.output().SendShort(0xB0, 7, 100);
    }
}
BENCHMARK(BM_SendShortController);

// A note-on and its note-off, with 64 frames rendered between them so that voices come and go
// as in playback.
void BM_SendShortNotePair(benchmark::State& state) {
    SynthOutput synth;
    if (!synth.opened()) {
        state.SkipWithError("the synthesizer did not open");
        return;
    }
    for (auto _ : state) {
        synth.output().SendShort(0x90, 60, 100);
        state.PauseTiming();
        benchmark::DoNotOptimize(synth.audio().render(64));
        state.ResumeTiming();
        synth.output().SendShort(0x80, 60, 0);
    }
}
BENCHMARK(BM_SendShortNotePair);

} // namespace
