// The player: sends what playback hands out to the output device, keeps count of the notes it
// leaves sounding, and ends playback by its rules, telling its owner when and why.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/PartId.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace ringscribe {

class TMidiFile;
class TMidiOutput;

// Why playback ended.
enum class StopReason : std::uint8_t {
    // An event later than the last listed note was played.
    finished,
    // The owner stopped it.
    stopped,
    // The device refused a message of the tune.
    sendFailed,
};

// Plays a file on an output device, both its owner's. The owner hands every event the file's
// playback delivers (its OnMidiEvent) to deliver, and hears through the stop handler when
// playback ends. Runs on the thread of the file's playback timer.
class MidiPlayer {
public:
    MidiPlayer(TMidiFile& file, TMidiOutput& output);

    // Called each time playback ends, after the file has stopped and before the notes still
    // sounding are ended.
    void setOnStopped(std::function<void(StopReason)> handler) { onStopped_ = std::move(handler); }

    // With a channel (1 to 16), plays only the channel messages of that channel: the others are
    // not sent; the other messages are as without. Nothing plays every channel. Taken by the
    // next play.
    void setChannel(std::optional<int> channel) { channel_ = channel; }

    // Plays the file from `fromTick` (see TMidiFile::BeginPlayback), ending the notes still
    // sounding first. Playback ends by itself at the first event later than lastNoteTime
    // (ticks), once that event has been sent.
    void play(std::int32_t lastNoteTime, std::int32_t fromTick = 0);
    // Plays one part alone, as play does: only the events of its track and, when it has a
    // channel, of those only the channel messages of that channel. The channel set by
    // setChannel is kept for the next play.
    void playPart(const PartId& part, std::int32_t fromTick, std::int32_t lastNoteTime);
    // Ends playback, reports `stopped` and ends the notes still sounding. Raises the device's
    // error when ending them fails; the notes not ended are ended by a later stop.
    void stop();
    // What the file's playback hands out, inside a timer firing. Sends every event as a short
    // message but meta events, which are the file's own, and system-exclusive events, whose
    // bytes the reader does not keep; either still ends playback by its time. A firing goes on
    // delivering what it found due after playback ended, and whatever such an event starts is ended
    // at once, so that nothing sounds on after a stop. A send that fails ends playback (the timer
    // with it, so the error comes once), reports `sendFailed`, ends what it can of the notes
    // sounding and raises the send's error.
    void deliver(PMidiEvent event);

private:
    void start(std::int32_t lastNoteTime, std::int32_t fromTick, std::optional<std::int32_t> track,
               std::optional<int> channel);
    void end(StopReason reason);
    bool plays(const TMidiEvent& event) const;
    void send(const TMidiEvent& event);
    void countSent(const TMidiEvent& event);
    void silence();

    TMidiFile& file_;
    TMidiOutput& output_;
    std::function<void(StopReason)> onStopped_;
    std::int32_t lastNoteTime_ = 0;
    std::optional<int> channel_;
    // The channel of the playback under way: channel_, or the part's.
    std::optional<int> playingChannel_;
    // Note-ons sent and not yet ended, by channel and key.
    std::array<std::array<std::uint16_t, 128>, 16> soundingNotes_{};
    // Channels whose sustain pedal the tune left down: their ended notes would ring on.
    std::array<bool, 16> sustainDown_{};
};

} // namespace ringscribe
