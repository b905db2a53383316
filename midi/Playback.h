// The one playback of a window: the song's file, the note list as the phone plays it, or one
// part alone while the user chooses, one at a time on the one output device, in one state.
#pragma once

#include "midi/MidiFile.h"
#include "midi/PartAudition.h"
#include "midi/PartId.h"
#include "midi/Player.h"

#include <cstdint>
#include <functional>

namespace ringscribe {

class TMidiOutput;

// Plays the song held by `file` and the list made into a song of its own (held here) on
// `output`, both the owner's. The owner hands every event the song's playback delivers (the
// file's OnMidiEvent) to deliver; this sets the file's OnUpdateEvent. It hears back through the
// handlers below. Runs on the thread of the playback timers, which is the owner's.
class Playback {
public:
    enum class State : std::uint8_t {
        idle,
        // The song's file, whole or from a tick, to the end of its list.
        file,
        // The list made into a song.
        list,
        // One part of the song alone, for the melody chooser.
        audition,
    };

    Playback(TMidiFile& file, TMidiOutput& output);
    // Stops, as stop does, errors aside.
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    State state() const noexcept { return state_; }

    // Called after every change of state, with the new one: when playback starts, and when it
    // ends, by stop, by itself or by a failed send.
    void setOnStateChanged(std::function<void(State)> handler) {
        onStateChanged_ = std::move(handler);
    }
    // Called at the end of every timer firing of the file or the list (not of the audition),
    // the one that ends it included, with the tick position reached. The list is a song whose ticks
    // are the song's own, so the position is the song's tick either way.
    void setOnPosition(std::function<void(std::int64_t tick)> handler) {
        onPosition_ = std::move(handler);
    }

    // Plays the song's file from `fromTick` (see TMidiFile::BeginPlayback) until the first event
    // later than lastNoteTime (ticks) has been sent; with a channel (1 to 16), only the channel
    // messages of that channel, the others as without. Whatever played before stops first.
    void playFile(std::int32_t lastNoteTime, std::int32_t fromTick, ChannelFilter channel);
    // Plays `song` (a note list made into a song whose ticks are those of the file's song) from
    // `fromTick` until the first event later than lastNoteTime has been sent. Whatever played
    // before stops first.
    void playList(SmfContents song, std::int32_t fromTick, std::int32_t lastNoteTime);
    // The melody chooser's audition: plays one part of the song's file alone, from its first
    // note-on to the end of its last note (a part without notes, or of a track the song does
    // not have, plays nothing), switching at once from the part before; its stop ends only an
    // audition.
    PartAudition& audition() noexcept { return audition_; }

    // Ends whatever plays and the notes it left sounding; with nothing playing, ends the notes
    // a failed send left. Raises the device's error when ending them fails.
    void stop();

    // What the song's file hands out, inside a timer firing (see MidiPlayer::deliver).
    void deliver(PMidiEvent event);

    // The file the list plays from; tests fire its timer.
    TMidiFile& listFile() noexcept { return listFile_; }

private:
    class Audition : public PartAudition {
    public:
        explicit Audition(Playback& playback) : playback_(playback) {}
        void play(const PartId& part) override;
        void stop() override;
        bool isPlaying() const override;

    private:
        Playback& playback_;
    };

    void playPart(const PartId& part);
    // Stops what plays unless it is `keep`: a new audition switches from the one before at once.
    void stopAllBut(State keep);
    void enter(State state);
    void reportPosition(const TMidiFile& file);

    TMidiFile& file_;
    TMidiFile listFile_{nullptr};
    // The song's file plays through one player, whole or one part alone: the events a firing
    // still hands out after playback ended reach the player that started what they end.
    MidiPlayer filePlayer_;
    MidiPlayer listPlayer_;
    Audition audition_{*this};
    State state_ = State::idle;
    // Whether the song's file plays for the list to follow: not for an audition. A firing that
    // ends playback still reports where it ended.
    bool fileFollowed_ = false;
    std::function<void(State)> onStateChanged_;
    std::function<void(std::int64_t)> onPosition_;
};

} // namespace ringscribe
