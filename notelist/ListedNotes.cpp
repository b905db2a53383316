// The walk over the notes of a track that the note lists are made of.
#include "notelist/ListedNotes.h"

namespace ringscribe {

std::optional<ListedNote> ListedNotes::next() {
    while (index_ < track_.EventCount()) {
        const TMidiEvent& event = *track_.EventAt(index_++);
        if (event.duration != -1 && event.duration != 0 && event.status != 0xFF) {
            return ListedNote{event.time, event.duration, event.data1};
        }
    }
    return std::nullopt;
}

} // namespace ringscribe
