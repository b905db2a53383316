// One open MIDI mapper: a FluidSynth synthesizer that loads its soundfont in the background
// and keeps its audio output open only while there is something to hear.
#pragma once

#include "platform/winmm/AudioOutput.h"
#include "platform/winmm/Driver.h"
#include "platform/winmm/SynthEventQueue.h"
#include "platform/winmm/SynthFrameClock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace winmm {

// The audio output's block: 512 frames (11.6 ms at 44.1 kHz) instead of FluidSynth's 64, so
// that the output's thread and the sound server wake 86 times a second instead of 690, for a
// latency still far below what a listener notices.
inline constexpr int outputBlockFrames = 512;

// How long after it is handed over a message sounds, on top of the output's own delay: longer than
// a block, so that a message handed over just after a block was rendered still falls in a later
// one, at its own frame.
inline constexpr std::chrono::milliseconds soundLatency{20};

struct SynthOptions {
    // How long the synthesizer must be silent (no voice sounding, no message) before its audio
    // output closes. Longer than the few tenths of a second between the notes of a melody, so
    // that a melody plays on one output.
    std::chrono::milliseconds quietTime{1000};
    // Loads a soundfont into the synthesizer: FluidSynth's own loader when empty. Answers
    // FluidSynth's soundfont id, or FLUID_FAILED. Tests put one here that holds the load.
    std::function<int(fluid_synth_t* synth, const std::string& path)> loadSoundfont;
    // Called on the loading thread once the load has ended, with MMSYSERR_NOERROR or the code
    // that every message answers from then on.
    std::function<void(MMRESULT result)> loaded;
    // The clock the messages are timed by and the output's blocks are placed on: the steady
    // clock when empty. Tests drive one by hand, in step with the frames they render.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// Threads: the caller sends; a worker of the connection loads, plays the kept messages and
// closes the output once silent; the output's own thread renders, applying the timed messages
// at their frames. mutex_ guards the state; renderMutex_ guards what the rendering reads.
// renderMutex_ is taken after mutex_, never before it, and is not held while an output opens
// or closes. synthMutex_ is held by the other threads while they apply a message; the output's
// thread only tries it, and leaves the timed messages for its next block when it is taken.
class SynthConnection final : public MidiOutConnection {
public:
    SynthConnection(DriverNotices& notices, std::shared_ptr<AudioOutput> audio,
                    SynthOptions options);
    ~SynthConnection() override;

    SynthConnection(const SynthConnection&) = delete;
    SynthConnection& operator=(const SynthConnection&) = delete;

    // Opens the audio output, which tells at once whether there is one (MIDIERR_NOAUDIO when
    // not), and starts loading the first of the soundfonts that loads, on a thread of its own.
    // soundfonts: files with a soundfont's header. When none loads, every later message
    // answers MIDIERR_NOSOUNDFONT.
    MMRESULT start(std::vector<std::string> soundfonts);

    // Messages never wait for the load: until it is done, and while messages taken then still
    // wait, they are kept and played once it is done, with the spacing they came with. A
    // message other than a reset reopens a closed audio output; MIDIERR_NOAUDIO when it does
    // not open.
    // Each message is timed when it is handed to the synthesizer and sounds soundLatency later,
    // at its own frame of the output. One that chooses an instrument (a program change, a bank
    // select, system exclusive, a system reset) takes effect at once instead: choosing an
    // instrument may read its samples from the soundfont, which the output's thread must never
    // wait for. A note of the same channel handed over less than the latency before it sounds
    // with the new instrument.
    MMRESULT shortMsg(DWORD message) override;
    MMRESULT longMsg(MIDIHDR& header) override;
    MMRESULT reset() override;
    // Waits for a load in progress (FluidSynth's cannot be stopped); messages still kept are
    // dropped.
    MMRESULT close() override;

private:
    using Clock = std::chrono::steady_clock;

    struct Message {
        enum class Kind : std::uint8_t { shortMessage, systemExclusive, reset };
        Kind kind = Kind::shortMessage;
        DWORD data = 0;
        // The bytes between F0 and F7 of a system-exclusive message.
        std::vector<char> bytes;
    };

    struct Kept {
        Clock::time_point at;
        Message message;
    };

    enum class Loading : std::uint8_t { running, done, failed };

    MMRESULT send(Message message);
    void deliver(const Message& message);
    void apply(const Message& message);
    // The time on the clock of SynthOptions.
    Clock::time_point clockTime() const;
    MMRESULT openOutputLocked();
    void closeOutput(std::unique_lock<std::mutex>& lock);
    void render(std::uint64_t output, float* left, float* right, int frames);
    void renderFrames(float* left, float* right, int from, int to);
    int soundingVoicesLocked() const;
    void run(std::vector<std::string> soundfonts);
    MMRESULT finishLoading(fluid_synth_t* synth, bool loaded);
    void stop();

    DriverNotices& notices_;
    const std::shared_ptr<AudioOutput> audio_;
    const SynthOptions options_;
    fluid_settings_t* settings_ = nullptr;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread worker_;
    bool stopping_ = false;
    Loading loading_ = Loading::running;
    // When no soundfont loaded: the answer to every message.
    MMRESULT failure_ = MMSYSERR_NOERROR;
    // An output that would not open while kept messages were played: the next message's
    // answer.
    bool outputFailed_ = false;
    fluid_synth_t* synth_ = nullptr;
    std::unique_ptr<AudioStream> output_;
    std::uint64_t outputsOpened_ = 0;
    // Messages taken during the load, and after it while any of them still waits.
    std::deque<Kept> kept_;
    bool keeping_ = false;
    // How much later than it came a kept message is played: the wait for the load.
    Clock::duration delay_{};
    Clock::time_point quietSince_;
    // The timed messages not yet applied. Pushed by whoever sends (under mutex_, or the worker
    // alone while it plays kept messages), taken by the rendering (under renderMutex_).
    SynthEventQueue events_;
    std::mutex synthMutex_;

    // Held by the output's thread while it renders.
    std::mutex renderMutex_;
    // The synthesizer once loaded, and the one output allowed to render it.
    fluid_synth_t* rendered_ = nullptr;
    std::uint64_t renderingOutput_ = 0;
    // The frames of the output whose blocks it has placed on the clock.
    SynthFrameClock frameClock_{44100, outputBlockFrames};
    std::uint64_t timedOutput_ = 0;
};

} // namespace winmm
