// The audition of a loaded file: where a part's notes lie, and the file lent to its own player.
#include "midi/FileAudition.h"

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

FileAudition::FileAudition(TMidiFile& file, TMidiOutput& output)
    : file_(file), player_(file, output) {}

// A device that fails now has nobody left to tell: what it kept sounding, it keeps.
FileAudition::~FileAudition() {
    try {
        stop();
    } catch (const std::exception&) {
    }
}

void FileAudition::play(const PartId& part) {
    if (part.track < 0 || part.track >= static_cast<std::int32_t>(file_.Contents().tracks.size())) {
        stop();
        return;
    }
    const std::optional<PartSpan> span = spanOf(file_.TrackAt(part.track), part.channel);
    if (!span) {
        stop();
        return;
    }
    takeFile();
    player_.playPart(part, span->first, span->last);
}

void FileAudition::stop() {
    if (!holdsFile_) {
        return;
    }
    giveBackFile();
    player_.stop();
}

bool FileAudition::isPlaying() const {
    return holdsFile_ && file_.isPlaying();
}

// Playback that ends by itself leaves the handlers in place: the rest of that firing's events
// still come to this player, which ends at once whatever they start.
void FileAudition::takeFile() {
    if (holdsFile_) {
        return;
    }
    ownerEvent_ = file_.OnMidiEvent();
    ownerUpdate_ = file_.OnUpdateEvent();
    file_.setOnMidiEvent([this](PMidiEvent event) { player_.deliver(event); });
    file_.setOnUpdateEvent({});
    holdsFile_ = true;
}

void FileAudition::giveBackFile() {
    if (!holdsFile_) {
        return;
    }
    file_.setOnMidiEvent(std::move(ownerEvent_));
    file_.setOnUpdateEvent(std::move(ownerUpdate_));
    holdsFile_ = false;
}

} // namespace ringscribe
