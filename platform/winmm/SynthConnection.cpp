// One open MIDI mapper: loading the soundfont in the background, keeping the messages that
// come meanwhile, and closing the audio output while nothing sounds.
#include "platform/winmm/SynthConnection.h"

#include "platform/winmm/SynthMessages.h"

#include <algorithm>
#include <system_error>

namespace winmm {

namespace {

// How often the voices are counted while the output is open.
constexpr std::chrono::milliseconds voiceCountInterval{100};

// Whether a short message chooses an instrument: a program change, a bank select (which the
// next program change reads), a system reset.
bool choosesInstrument(DWORD message) {
    const int status = message & 0xFF;
    const int controller = (message >> 8) & 0x7F;
    return (status & 0xF0) == 0xC0 ||
           ((status & 0xF0) == 0xB0 && (controller == 0 || controller == 32)) || status == 0xFF;
}

} // namespace

SynthConnection::SynthConnection(DriverNotices& notices, std::shared_ptr<AudioOutput> audio,
                                 SynthOptions options)
    : notices_(notices), audio_(std::move(audio)), options_(std::move(options)) {}

SynthConnection::~SynthConnection() {
    stop();
    if (synth_ != nullptr) {
        delete_fluid_synth(synth_);
    }
    if (settings_ != nullptr) {
        delete_fluid_settings(settings_);
    }
}

MMRESULT SynthConnection::start(std::vector<std::string> soundfonts) {
    settings_ = new_fluid_settings();
    if (settings_ == nullptr) {
        return MMSYSERR_NOMEM;
    }
    // The samples of an instrument are read when a channel selects it: with a large
    // soundfont the load takes a fraction of the time and the memory, and only what the
    // melody plays is read.
    fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
    // ALSA's buffer of two periods keeps its former size.
    fluid_settings_setint(settings_, "audio.period-size", outputBlockFrames);
    fluid_settings_setint(settings_, "audio.periods", 2);
    double sampleRate = 0;
    fluid_settings_getnum(settings_, "synth.sample-rate", &sampleRate);
    frameClock_ = SynthFrameClock(sampleRate, outputBlockFrames);

    std::unique_lock lock(mutex_);
    quietSince_ = Clock::now();
    if (openOutputLocked() != MMSYSERR_NOERROR) {
        return MIDIERR_NOAUDIO;
    }
    try {
        worker_ = std::thread(
            [this, soundfonts = std::move(soundfonts)]() mutable { run(std::move(soundfonts)); });
    } catch (const std::system_error&) {
        closeOutput(lock);
        return MMSYSERR_NOMEM;
    }
    return MMSYSERR_NOERROR;
}

// FluidSynth's answers are not passed on: a note-off for a note no longer sounding is "failed"
// there, and playback must not stop for it.
MMRESULT SynthConnection::shortMsg(DWORD message) {
    return send({Message::Kind::shortMessage, message, {}});
}

// Takes system-exclusive messages (F0 ... F7); other bytes in a long message are dropped.
MMRESULT SynthConnection::longMsg(MIDIHDR& header) {
    const auto* bytes = header.lpData;
    const DWORD length = header.dwBufferLength;
    MMRESULT result = MMSYSERR_NOERROR;
    if (length >= 2 && static_cast<unsigned char>(bytes[0]) == 0xF0 &&
        static_cast<unsigned char>(bytes[length - 1]) == 0xF7) {
        result = send(
            {Message::Kind::systemExclusive, 0, std::vector<char>(bytes + 1, bytes + length - 1)});
    }
    if (result == MMSYSERR_NOERROR) {
        // The bytes have been taken or copied: the header is free again.
        notices_.done(header);
    }
    return result;
}

// Always succeeds: nothing is queued that a reset would have to hand back, and a synthesizer
// without a soundfont or an output is silent already. Opens no output.
MMRESULT SynthConnection::reset() {
    static_cast<void>(send({Message::Kind::reset, 0, {}}));
    return MMSYSERR_NOERROR;
}

MMRESULT SynthConnection::close() {
    stop();
    return MMSYSERR_NOERROR;
}

MMRESULT SynthConnection::send(Message message) {
    std::unique_lock lock(mutex_);
    if (failure_ != MMSYSERR_NOERROR) {
        return failure_;
    }
    if (outputFailed_) {
        outputFailed_ = false;
        return MIDIERR_NOAUDIO;
    }
    const Clock::time_point now = Clock::now();
    quietSince_ = now;
    if (loading_ == Loading::running || keeping_) {
        kept_.push_back({now, std::move(message)});
        wake_.notify_all();
        return MMSYSERR_NOERROR;
    }
    deliver(message);
    if (message.kind == Message::Kind::reset) {
        // Silence needs no output: a closed one has nothing sounding.
        return MMSYSERR_NOERROR;
    }
    const bool wasOpen = output_ != nullptr;
    const MMRESULT result = openOutputLocked();
    if (!wasOpen && output_ != nullptr) {
        // The worker counts the voices again.
        wake_.notify_all();
    }
    return result;
}

// Times the message for the output's thread; applies it at once when it chooses an instrument,
// or when the output has stopped taking the timed ones (the queue is full), as without timing.
void SynthConnection::deliver(const Message& message) {
    if (message.kind != Message::Kind::systemExclusive && !choosesInstrument(message.data)) {
        const TimedEvent event{clockTime(),
                               message.kind == Message::Kind::reset
                                   ? TimedEvent::Kind::reset
                                   : TimedEvent::Kind::shortMessage,
                               message.data};
        if (events_.push(event)) {
            return;
        }
    }
    std::lock_guard synthLock(synthMutex_);
    apply(message);
}

void SynthConnection::apply(const Message& message) {
    if (message.kind == Message::Kind::systemExclusive) {
        fluid_synth_sysex(synth_, message.bytes.data(), static_cast<int>(message.bytes.size()),
                          nullptr, nullptr, nullptr, 0);
        return;
    }
    if (message.kind == Message::Kind::reset) {
        fluid_synth_all_notes_off(synth_, -1);
        return;
    }
    applyShortMessage(synth_, message.data);
}

SynthConnection::Clock::time_point SynthConnection::clockTime() const {
    return options_.clock ? options_.clock() : Clock::now();
}

// Opens the output unless it is open. The synthesizer does not advance while it is closed,
// so the messages applied meanwhile sound from their beginning once it opens.
MMRESULT SynthConnection::openOutputLocked() {
    if (output_ != nullptr) {
        return MMSYSERR_NOERROR;
    }
    const std::uint64_t id = ++outputsOpened_;
    {
        std::lock_guard renderLock(renderMutex_);
        renderingOutput_ = id;
    }
    output_ = audio_->open(settings_, [this, id](float* left, float* right, int frames) {
        render(id, left, right, frames);
    });
    return output_ != nullptr ? MMSYSERR_NOERROR : MIDIERR_NOAUDIO;
}

// From the moment this takes the output, it renders silence without touching the
// synthesizer, so that the next output may open while this one still closes; the closing
// itself waits for the sound server, and happens without the lock.
void SynthConnection::closeOutput(std::unique_lock<std::mutex>& lock) {
    {
        std::lock_guard renderLock(renderMutex_);
        renderingOutput_ = 0;
    }
    std::unique_ptr<AudioStream> closing = std::move(output_);
    lock.unlock();
    closing.reset();
    lock.lock();
}

// Renders the block in pieces, applying each timed message due in it at its frame. FluidSynth
// renders 64 frames at a time and applies a message from the next 64 it renders, so a message
// sounds up to 63 frames (1.4 ms at 44.1 kHz) after its frame. A message whose frame has been
// rendered already (the output came late) sounds at the start of the block.
void SynthConnection::render(std::uint64_t output, float* left, float* right, int frames) {
    std::lock_guard renderLock(renderMutex_);
    if (output != renderingOutput_ || rendered_ == nullptr) {
        std::fill_n(left, frames, 0.0F);
        std::fill_n(right, frames, 0.0F);
        return;
    }
    if (output != timedOutput_) {
        timedOutput_ = output;
        frameClock_.restart();
    }
    frameClock_.beginBlock(clockTime());
    int done = 0;
    std::unique_lock synthLock(synthMutex_, std::try_to_lock);
    while (synthLock.owns_lock()) {
        const TimedEvent* event = events_.front();
        if (event == nullptr) {
            break;
        }
        const std::int64_t frame = frameClock_.frameOf(event->at + soundLatency);
        if (frame >= frames) {
            break;
        }
        if (frame > done) {
            renderFrames(left, right, done, static_cast<int>(frame));
            done = static_cast<int>(frame);
        }
        if (event->kind == TimedEvent::Kind::reset) {
            fluid_synth_all_notes_off(rendered_, -1);
        } else {
            applyShortMessage(rendered_, event->data);
        }
        events_.pop();
    }
    renderFrames(left, right, done, frames);
    frameClock_.endBlock(frames);
}

void SynthConnection::renderFrames(float* left, float* right, int from, int to) {
    if (to > from) {
        fluid_synth_write_float(rendered_, to - from, left, from, 1, right, from, 1);
    }
}

int SynthConnection::soundingVoicesLocked() const {
    return synth_ != nullptr ? fluid_synth_get_active_voice_count(synth_) : 0;
}

// The worker: creates the synthesizer and loads the soundfont, plays the messages kept
// meanwhile, then closes the output whenever the synthesizer has been silent for the quiet
// time. Sleeps without a timeout while the output is closed.
void SynthConnection::run(std::vector<std::string> soundfonts) {
    // Creating the first synthesizer of the process takes tens of milliseconds too.
    fluid_synth_t* synth = new_fluid_synth(settings_);
    bool loaded = false;
    if (synth != nullptr) {
        const auto& load = options_.loadSoundfont;
        for (const std::string& path : soundfonts) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) {
                    break;
                }
            }
            const int id = load ? load(synth, path) : fluid_synth_sfload(synth, path.c_str(), 1);
            if (id != FLUID_FAILED) {
                loaded = true;
                break;
            }
        }
    }
    const MMRESULT result = finishLoading(synth, loaded);
    if (options_.loaded) {
        options_.loaded(result);
    }

    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Clock::time_point now = Clock::now();
        if (keeping_ && !kept_.empty()) {
            const Clock::time_point due = kept_.front().at + delay_;
            if (now < due) {
                wake_.wait_until(lock, due);
                continue;
            }
            Message message = std::move(kept_.front().message);
            kept_.pop_front();
            quietSince_ = now;
            if (openOutputLocked() != MMSYSERR_NOERROR) {
                outputFailed_ = true;
                kept_.clear();
                keeping_ = false;
                continue;
            }
            // Only this thread sends while messages are kept.
            lock.unlock();
            deliver(message);
            lock.lock();
            continue;
        }
        const bool silent = soundingVoicesLocked() == 0 && events_.empty();
        if (keeping_ && silent) {
            // The delay ends in a silence, where it shortens nothing that sounds.
            keeping_ = false;
        }
        if (output_ == nullptr) {
            wake_.wait(lock);
            continue;
        }
        if (!silent) {
            quietSince_ = now;
        } else if (now - quietSince_ >= options_.quietTime) {
            closeOutput(lock);
            continue;
        }
        wake_.wait_until(
            lock, std::min(now + std::min<Clock::duration>(voiceCountInterval, options_.quietTime),
                           quietSince_ + options_.quietTime));
    }
}

MMRESULT SynthConnection::finishLoading(fluid_synth_t* synth, bool loaded) {
    std::lock_guard lock(mutex_);
    synth_ = synth;
    if (!loaded) {
        loading_ = Loading::failed;
        failure_ = synth == nullptr ? MMSYSERR_NOMEM : MIDIERR_NOSOUNDFONT;
        kept_.clear();
        return failure_;
    }
    loading_ = Loading::done;
    {
        std::lock_guard renderLock(renderMutex_);
        rendered_ = synth;
    }
    if (!kept_.empty()) {
        keeping_ = true;
        delay_ = Clock::now() - kept_.front().at;
    }
    return MMSYSERR_NOERROR;
}

void SynthConnection::stop() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    kept_.clear();
    wake_.notify_all();
    // Silent at once; a load in progress is waited for afterwards.
    if (output_ != nullptr) {
        closeOutput(lock);
    }
    lock.unlock();
    if (worker_.joinable()) {
        worker_.join();
    }
}

} // namespace winmm
