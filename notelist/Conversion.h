// The conversion of a track into the note list, in standard or phone lengths.
#pragma once

#include "midi/MidiTrack.h"
#include "notelist/ListedNotes.h"
#include "platform/vcl/MessageSink.h"
#include "platform/vcl/StringGrid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ringscribe {

// The note list in a grid: three columns ("Nr.", "Tone", "Length"), row 0 the header, entry k
// in row k, at most 999 entries.
constexpr int noteGridRows = 16;
constexpr int maxEntries = 999;

// Sets up an empty note grid as the main window does once: three columns, 16 rows, the header.
void prepareNoteGrid(vcl::TStringGrid& grid);

// Empties the note list: 16 rows, and rows 1 to 16 blank (row 16 lies one past the last row).
void ClearGrid(vcl::TStringGrid& grid);

// The denominator of a length of `ticks` ticks (at least 1) as a fraction of a whole note,
// truncated: 4 * ticksPerQuarter / ticks. 0 for lengths above a whole note.
std::int64_t lengthDenominator(std::int32_t ticksPerQuarter, std::int64_t ticks);

// Which lengths a note list gives. The standard list gives each note's and each gap's ticks as
// a fraction of a whole note, truncated; the phone list writes the same melody in the lengths
// a phone's composer offers (see PhoneLengths.h). Only what is listed differs.
enum class ListLengths { standard, phone };

// Replaces the note list in `grid` with the notes and pauses of `track`, whose times count
// `ticksPerQuarter` ticks a quarter note, and sets `lastNoteTime` to the start of the last note
// of the standard list, in either case (left as it was when the track has no note). Once the
// 999th entry is written, shows the limit message through `messages` and stops. Without a
// division (`ticksPerQuarter` 0) there is no grid, and the phone list is the standard list.
// With a channel, only the track's part on that channel is converted, by the same rules: the
// events of other channels are as if absent. When `startTicks` is given, it is replaced by the
// tick at which each entry written begins, entry k at index k - 1: for the phone list the
// entry's grid start in ticks.
void ConvertTrack(const TMidiTrack& track, std::int32_t ticksPerQuarter, vcl::TStringGrid& grid,
                  std::int32_t& lastNoteTime, vcl::MessageSink& messages,
                  ListLengths lengths = ListLengths::standard,
                  ChannelFilter channel = std::nullopt,
                  std::vector<std::int64_t>* startTicks = nullptr);

// The entry sounding at a playback position (ticks): the last one whose start tick, of those
// ConvertTrack gave, lies before it, as the events before the position have been played; a
// chord's entries share a start, and the last of them is the one. The first entry while none
// has begun; 0 for an empty list.
int soundingEntry(const std::vector<std::int64_t>& startTicks, std::int32_t position);

} // namespace ringscribe
