// The phone-lengths rule: a part's notes as one voice, held, in the lengths a composer offers.
#pragma once

#include "notelist/ListedNotes.h"
#include "notelist/SongTiming.h"
#include "notelist/TuneLine.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ringscribe {

// A note of the one-voice line, on the grid: its key, its start and the end it is held to.
struct LineNote {
    int key = 0;
    std::int64_t start = 0; // units
    std::int64_t end = 0;   // units, above start
};

// The listed notes of a track (with a channel, of that part), in track order.
std::vector<PartNote> notesOfPart(const TMidiTrack& track, ChannelFilter channel = std::nullopt);

// The ticks of the song's first quarter note. Needs a timing with a grid.
std::int64_t quarterTicks(const SongTiming& timing);

// `notes` as one voice on the grid, in order of start. Each note starts at the grid unit of its
// start and ends at that of its own end.
// 1. One voice: at each start only the highest of the notes starting there is a candidate (the
//    first given on equal keys); a candidate is dropped when a note kept before it with a
//    higher key still sounds at its start, or when it ends at or before it starts.
// 2. Held notes: each note ends at its own end or the next note's start, whichever is sooner;
//    a silence after it no longer than the note itself is held through. The last note keeps its
//    own end.
// Needs a timing with a grid.
std::vector<LineNote> lineOnGrid(const std::vector<PartNote>& notes, const SongTiming& timing);

// The one-voice line of a track's listed notes (with a channel, of that part): the tune's line
// among them (see TuneLine.h; a part of one voice is its own line), made one voice on the grid
// by lineOnGrid. Should no note of the tune's line last on the grid, the part's notes are put
// on it as they are. Needs a timing with a grid.
std::vector<LineNote> oneVoiceLine(const TMidiTrack& track, const SongTiming& timing,
                                   ChannelFilter channel = std::nullopt);

// The grid a part's phone list and RTTTL are written on: `timing` counted at the part's tempo
// (see SongTiming::atTempo), the tempo that holds for the largest share of its one-voice line on
// `timing`, from the first note's start to the last one's end (see dominantMicrosPerQuarter).
// `timing` itself when it has no grid, when one tempo holds throughout it, and for a part
// without a line. Given its own result, it gives it back.
SongTiming partTiming(const TMidiTrack& track, const SongTiming& timing,
                      ChannelFilter channel = std::nullopt);

// A length the list writes a note or pause in: `units` of the grid, the fraction of a whole
// note `numerator`/`denominator`.
struct WrittenLength {
    std::int64_t units;
    std::int64_t numerator;
    std::int64_t denominator;
};

// The composer's lengths, longest first: 1/1, 3/4 (a dotted half), 1/2, 1/4 ... 1/32.
extern const std::span<const WrittenLength> phoneLengths;

// Writes `line` through `add` in `lengths` (longest first, the last of them 1 unit): each note
// with the longest length within its time, the span from the end of that length to the next
// note's start as pauses, longest first. No pause before the first note, nothing after the last
// note's length. Entries begin at the tick `timing` gives their unit. Stops once `add` says the
// list is full.
void writeLine(const std::vector<LineNote>& line, std::span<const WrittenLength> lengths,
               const SongTiming& timing, const AddEntry& add);

// Hands `add` the phone list of a track's listed notes until it is full: the one-voice line on
// the part's grid (see partTiming), raised by whole octaves while its lowest key lies below the
// phone's lowest octave (key 36), written in the composer's lengths; the entries' start ticks
// are the song's. Needs a timing with a grid.
void phoneEntries(const TMidiTrack& track, const SongTiming& timing, const AddEntry& add,
                  ChannelFilter channel = std::nullopt);

} // namespace ringscribe
