// The one playback: its state, which player each kind of playback runs on, and where a part's
// notes lie for the audition.
#include "midi/Playback.h"

#include "midi/PartTrack.h"
#include "midi/StatusBytes.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace ringscribe {

namespace {

// Where a part sounds: its first note-on, and the tick before its last note ends.
struct PartSpan {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// Gives nothing when no note-on matches. A note at tick 100 lasting 50 ends at 150, so last
// becomes 149 and its closing event is the first one past it; a note without a length counts with
// its own tick.
std::optional<PartSpan> spanOf(const TMidiTrack& track, ChannelFilter channel) {
    std::optional<PartSpan> span;
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (!status::startsNote(event.status, event.data2) ||
            (channel && status::channelNumberOf(event.status) != *channel)) {
            continue;
        }
        if (!span) {
            span = PartSpan{event.time, event.time};
        }
        // Playback ends at the first event past `last`: the note-off of the last note to end.
        span->last = std::max({span->last, event.time, event.noteEnd() - 1});
    }
    return span;
}

} // namespace

Playback::Playback(TMidiFile& file, TMidiOutput& output)
    : file_(file), filePlayer_(file, output), listPlayer_(listFile_, output) {
    listFile_.setOnMidiEvent([this](PMidiEvent event) { listPlayer_.deliver(event); });
    file_.setOnUpdateEvent([this](vcl::TComponent*) {
        // The state cannot decide this: a firing that ends playback has already set it to idle,
        // yet its last position is still due.
        if (fileFollowed_) {
            reportPosition(file_);
        }
    });
    listFile_.setOnUpdateEvent([this](vcl::TComponent*) { reportPosition(listFile_); });
    filePlayer_.setOnStopped([this](StopReason) {
        // A player also reports a stop while another kind plays or none does; the check lets it
        // end only a state of its own.
        if (state_ == State::file || state_ == State::audition) {
            enter(State::idle);
        }
    });
    listPlayer_.setOnStopped([this](StopReason) {
        if (state_ == State::list) {
            enter(State::idle);
        }
    });
}

// A device that fails now has nobody left to tell: what it kept sounding, it keeps.
Playback::~Playback() {
    // The file is the owner's and may outlive this object, which the handler points to. The state
    // handler goes too, so that the stop below does not call back into the owner.
    file_.setOnUpdateEvent({});
    onStateChanged_ = {};
    try {
        stop();
    } catch (const std::exception&) {
    }
}

void Playback::playFile(std::int32_t lastNoteTime, std::int32_t fromTick, ChannelFilter channel) {
    stopAllBut(State::idle);
    filePlayer_.setChannel(channel);
    filePlayer_.play(lastNoteTime, fromTick);
    fileFollowed_ = true;
    // Entered only after play has returned: if ending leftover notes raises the device's error,
    // the state stays idle.
    enter(State::file);
}

void Playback::playList(SmfContents song, std::int32_t fromTick, std::int32_t lastNoteTime) {
    // Comes before LoadContents, which replaces the song that a list still playing would be
    // reading.
    stopAllBut(State::idle);
    listFile_.LoadContents(std::move(song));
    listPlayer_.play(lastNoteTime, fromTick);
    enter(State::list);
}

void Playback::playPart(const PartId& part) {
    const TMidiTrack* track = trackOf(file_.Contents(), part);
    const std::optional<PartSpan> span = track ? spanOf(*track, part.channel) : std::nullopt;
    if (!span) {
        // A part without notes ends an audition under way but leaves a playing file or list alone.
        audition_.stop();
        return;
    }
    // An audition under way is not stopped here: the player ends the old part's notes itself as it
    // starts the new one. The state then never passes through idle, and enter reports no change.
    stopAllBut(State::audition);
    fileFollowed_ = false;
    filePlayer_.playPart(part, span->first, span->last);
    enter(State::audition);
}

// The state is not set here: the player's stop handler sets it to idle before the notes are ended,
// so it is idle even when ending them fails.
void Playback::stop() {
    switch (state_) {
    case State::idle:
        // Either player may still count notes that a failed send left sounding, so both are
        // stopped.
        filePlayer_.stop();
        listPlayer_.stop();
        break;
    case State::file:
    case State::audition:
        filePlayer_.stop();
        break;
    case State::list:
        listPlayer_.stop();
        break;
    }
}

void Playback::stopAllBut(State keep) {
    if (state_ != State::idle && state_ != keep) {
        stop();
    }
}

void Playback::deliver(PMidiEvent event) {
    filePlayer_.deliver(event);
}

void Playback::enter(State state) {
    if (state == state_) {
        return;
    }
    // Set before the call, so that a handler asking for state() sees the new one.
    state_ = state;
    if (onStateChanged_) {
        onStateChanged_(state_);
    }
}

void Playback::reportPosition(const TMidiFile& file) {
    if (onPosition_) {
        onPosition_(file.playPosition());
    }
}

void Playback::Audition::play(const PartId& part) {
    playback_.playPart(part);
}

void Playback::Audition::stop() {
    if (playback_.state_ == State::audition) {
        playback_.stop();
    }
}

bool Playback::Audition::isPlaying() const {
    return playback_.state_ == State::audition;
}

} // namespace ringscribe
