// The player: sending, counting the notes left sounding, and the rules that end playback.
#include "midi/Player.h"

#include "midi/MidiFile.h"
#include "midi/MidiOut.h"
#include "midi/OutputMessage.h"
#include "midi/StatusBytes.h"

#include <exception>
#include <limits>

namespace ringscribe {

namespace {

// A sustain pedal value from this one up holds the pedal down.
constexpr std::uint8_t pedalDownFrom = 64;

} // namespace

MidiPlayer::MidiPlayer(TMidiFile& file, TMidiOutput& output) : file_(file), output_(output) {}

void MidiPlayer::play(std::int32_t lastNoteTime, std::int32_t fromTick) {
    start(lastNoteTime, fromTick, std::nullopt, channel_);
}

void MidiPlayer::playPart(const PartId& part, std::int32_t fromTick, std::int32_t lastNoteTime) {
    start(lastNoteTime, fromTick, part.track, part.channel);
}

// A play while playing switches at once: what the previous one left sounding ends first.
void MidiPlayer::start(std::int32_t lastNoteTime, std::int32_t fromTick,
                       std::optional<std::int32_t> track, std::optional<int> channel) {
    silence();
    lastNoteTime_ = lastNoteTime;
    playingChannel_ = channel;
    file_.BeginPlayback(fromTick, track);
}

void MidiPlayer::stop() {
    end(StopReason::stopped);
}

void MidiPlayer::deliver(PMidiEvent event) {
    if (plays(*event)) {
        send(*event);
    }
    if (!file_.isPlaying()) {
        silence();
    } else if (event->time > lastNoteTime_) {
        end(StopReason::finished);
    }
}

bool MidiPlayer::plays(const TMidiEvent& event) const {
    if (event.status == status::meta || status::isSystemExclusive(event.status)) {
        return false;
    }
    return !playingChannel_ || !status::isChannelMessage(event.status) ||
           status::channelNumberOf(event.status) == *playingChannel_;
}

void MidiPlayer::end(StopReason reason) {
    file_.EndPlayback();
    if (onStopped_) {
        onStopped_(reason);
    }
    silence();
}

void MidiPlayer::send(const TMidiEvent& event) {
    TMyMidiEvent message;
    message.status = event.status;
    message.data1 = event.data1;
    message.data2 = event.data2;
    try {
        output_.SendEvent(message);
    } catch (const std::exception&) {
        // The timer stops with playback, so that it does not raise the same error at every
        // firing. Ending the notes sounding may fail on the same device: the first error is
        // the one raised.
        file_.EndPlayback();
        if (onStopped_) {
            onStopped_(StopReason::sendFailed);
        }
        try {
            silence();
        } catch (const std::exception&) {
        }
        throw;
    }
    countSent(event);
}

void MidiPlayer::countSent(const TMidiEvent& event) {
    const int channel = status::channelOf(event.status);
    auto& count = soundingNotes_[channel][event.data1 & 0x7F];
    if (status::startsNote(event.status, event.data2)) {
        if (count < std::numeric_limits<std::uint16_t>::max()) {
            ++count;
        }
    } else if (status::closesNote(event.status, event.data2)) {
        if (count > 0) {
            --count;
        }
    } else if (status::kindOf(event.status) == status::controlChange &&
               event.data1 == status::sustainPedal) {
        sustainDown_[channel] = event.data2 >= pedalDownFrom;
    }
}

// A note is counted as ended only once its note-off has been sent, so that the notes a
// failing device kept are ended by a later stop.
void MidiPlayer::silence() {
    for (int channel = 0; channel < 16; ++channel) {
        for (int key = 0; key < 128; ++key) {
            auto& count = soundingNotes_[channel][key];
            while (count > 0) {
                output_.SendShort(static_cast<std::uint8_t>(status::noteOff | channel),
                                  static_cast<std::uint8_t>(key), 0);
                --count;
            }
        }
        if (sustainDown_[channel]) {
            output_.SendShort(static_cast<std::uint8_t>(status::controlChange | channel),
                              status::sustainPedal, 0);
            sustainDown_[channel] = false;
        }
    }
}

} // namespace ringscribe
