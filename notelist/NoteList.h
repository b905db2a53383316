// The note list of a part as a value: its entries, the last note's start, and whether it was cut.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/PartId.h"
#include "notelist/ListedNotes.h"
#include "notelist/SongTiming.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ringscribe {

// A list stops at its 999th entry: a phone's composer holds no more.
constexpr int maxEntries = 999;

// Which lengths a note list gives. The standard list gives each note's and each gap's ticks as
// a fraction of a whole note, truncated; the phone list writes the same notes as one voice in
// the lengths a phone's composer offers (see PhoneLengths.h).
enum class ListLengths { standard, phone };

// What a conversion gives: the grid, the text export, the printed listing and the playback
// that follows the list all read it.
struct NoteList {
    // Entry k of the list at index k - 1, at most maxEntries.
    std::vector<ListEntry> entries;
    // The start of the last note of the standard list, whichever list is shown: playback ends
    // after it. Nothing when no note was listed.
    std::optional<std::int32_t> lastNoteTime;
    // The listing stopped at its maxEntries-th entry, which the limit message tells. A list of
    // exactly that many entries counts as cut as well: the message has always come with it.
    bool cut = false;
};

// The note list of `track`, whose times are those of `timing` (see SongTiming.h: the standard
// list counts the header's division as ticks a quarter note, whatever its top bit says; an
// SMPTE division gives the phone list its lengths through the song's tempo). Without a grid (a
// division of 0) the phone list is the standard list. With a channel, only the track's part on
// that channel is listed, by the same rules: the events of other channels are as if absent.
NoteList listNotes(const TMidiTrack& track, const SongTiming& timing, ListLengths lengths,
                   ChannelFilter channel = std::nullopt);

// "Size of MIDI file exceeds limit of 999 notes": shown when a list was cut.
std::string noteListLimitText();

// The three texts of an entry: its number ("001:  " to "999:  "), its tone (the key's name, or
// "p" for a pause) and its length ("(1/4)", "(3/4)").
std::string entryNumberText(int entry);
std::string toneText(const ListEntry& entry);
std::string lengthText(const ListEntry& entry);

// The entry sounding at a playback position (ticks), numbered from 1: the last one whose start
// tick lies before it, as the events before the position have been played; a chord's entries
// share a start, and the last of them is the one. The first entry while none has begun; 0 for
// an empty list.
int soundingEntry(const NoteList& list, std::int64_t position);

} // namespace ringscribe
