// The notes a note list is made of, and the entries a listing rule hands to the list.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/PartId.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ringscribe {

// A note of a track as the lists see it. Times in ticks.
struct ListedNote {
    std::int32_t time = 0;     // start, counted from the start of the track
    std::int32_t duration = 0; // up to the event that closed it (see TMidiEvent::noteLength)
    std::uint8_t key = 0;
    std::uint8_t velocity = 0; // of the note-on
};

// Walks the notes of a track that every note list is made of, in track order: the events that
// pairing gave a length (see TMidiEvent::hasNoteLength).
// Meta events are never notes. With a channel, the notes of other channels are passed over:
// pairing only ever matches a note-off with a note-on of its own channel and key, so the part
// lists as if the other channels were absent. Every listing rule, and the parts' counts, take
// their notes from here, so that they can never list different notes.
class ListedNotes {
public:
    explicit ListedNotes(const TMidiTrack& track, ChannelFilter channel = std::nullopt)
        : track_(track), channel_(channel) {}

    // The next note, or nothing once the track has no more.
    std::optional<ListedNote> next();

    // Whether the walk takes the event as a note.
    static bool lists(const TMidiEvent& event, ChannelFilter channel = std::nullopt);

private:
    const TMidiTrack& track_;
    ChannelFilter channel_;
    std::int32_t index_ = 0;
};

// The listed notes of one channel (1 to 16) of a track, in track order: the notes that
// converting the part lists, and that the part's counts and the suggestion weigh.
std::vector<const TMidiEvent*> partNotes(const TMidiTrack& track, int channel);

// One entry of a note list: a note, or a pause when `key` is empty, its length as the fraction
// `numerator`/`denominator` of a whole note (3/4 for a dotted half), and the tick at which it
// begins, by which playback finds the entry sounding.
struct ListEntry {
    std::optional<std::uint8_t> key;
    std::int64_t denominator = 0;
    std::int64_t startTick = 0;
    std::int64_t numerator = 1;
};

// Takes the next entry of a list; false once the list is full, when the rule must stop.
using AddEntry = std::function<bool(const ListEntry&)>;

} // namespace ringscribe
