// The walk over the notes of a track that the note lists are made of.
#include "notelist/ListedNotes.h"

#include "midi/StatusBytes.h"

namespace ringscribe {

std::optional<ListedNote> ListedNotes::next() {
    while (index_ < track_.EventCount()) {
        const TMidiEvent& event = *track_.EventAt(index_++);
        if (lists(event, channel_)) {
            return ListedNote{event.time, event.noteLength(), event.data1, event.data2};
        }
    }
    return std::nullopt;
}

bool ListedNotes::lists(const TMidiEvent& event, ChannelFilter channel) {
    if (!event.hasNoteLength() || event.status == status::meta) {
        return false;
    }
    // Only note-ons receive a length, so a listed note always has a channel.
    return !channel || status::channelNumberOf(event.status) == *channel;
}

std::vector<const TMidiEvent*> partNotes(const TMidiTrack& track, int channel) {
    std::vector<const TMidiEvent*> notes;
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (ListedNotes::lists(event, channel)) {
            notes.push_back(&event);
        }
    }
    return notes;
}

} // namespace ringscribe
