#pragma once

#include "midi/MidiTrack.h"
#include "platform/vcl/MessageSink.h"
#include "platform/vcl/StringGrid.h"

#include <cstdint>
#include <string>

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

// Replaces the note list in `grid` with the notes and pauses of `track`, its lengths counted
// in `ticksPerQuarter`, and sets `lastNoteTime` to the start of the last note listed (left as
// it was when the track has no note). At the 999th entry, shows the limit message through
// `messages` and stops.
void ConvertTrack(const TMidiTrack& track, std::int32_t ticksPerQuarter, vcl::TStringGrid& grid,
                  std::int32_t& lastNoteTime, vcl::MessageSink& messages);

} // namespace ringscribe
