#include "notelist/Conversion.h"

#include "midi/NoteName.h"

#include <cstdio>

namespace ringscribe {

namespace {

constexpr int columnCount = 3;

// "001:  " to "999:  ".
std::string numberText(int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d:  ", entry);
    return text;
}

std::string lengthText(std::int32_t ticksPerQuarter, std::int64_t ticks) {
    return "(1/" + std::to_string(lengthDenominator(ticksPerQuarter, ticks)) + ")";
}

} // namespace

void prepareNoteGrid(vcl::TStringGrid& grid) {
    grid.setColCount(columnCount);
    grid.setRowCount(noteGridRows);
    grid.setCell(0, 0, "Nr.");
    grid.setCell(1, 0, "Tone");
    grid.setCell(2, 0, "Length");
}

void ClearGrid(vcl::TStringGrid& grid) {
    grid.setRowCount(noteGridRows);
    for (int row = 1; row <= noteGridRows; ++row) {
        for (int col = 0; col < columnCount; ++col) {
            grid.setCell(col, row, "");
        }
    }
}

std::int64_t lengthDenominator(std::int32_t ticksPerQuarter, std::int64_t ticks) {
    return std::int64_t{4} * ticksPerQuarter / ticks;
}

// Lists the events that pairing gave a positive duration (note-ons closed at a later tick),
// in track order. A gap between the end of the previous listed note and the start of the next
// one becomes a pause entry; a note that starts before the previous one ended (a chord or an
// overlap) gets none, and its own end becomes the previous end.
void ConvertTrack(const TMidiTrack& track, std::int32_t ticksPerQuarter, vcl::TStringGrid& grid,
                  std::int32_t& lastNoteTime, vcl::MessageSink& messages) {
    ClearGrid(grid);
    // 64-bit so that a note ending past the largest tick count cannot wrap into a bogus pause.
    std::int64_t previousStart = 0;
    std::int64_t previousDuration = 0;
    int entry = 1;

    // Moves to the next entry; false when the list is full and the conversion ends.
    const auto advance = [&] {
        ++entry;
        if (entry > noteGridRows) {
            grid.setRowCount(grid.RowCount() + 1);
        }
        if (entry == maxEntries + 1) {
            messages.showInformation("Size of MIDI file exceeds limit of 999 notes");
            return false;
        }
        return true;
    };

    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (event.duration == -1 || event.status == 0xFF || event.duration == 0) {
            continue;
        }
        const std::int64_t previousEnd = previousStart + previousDuration;
        if (previousEnd < event.time) {
            grid.setCell(0, entry, numberText(entry));
            grid.setCell(1, entry, "p");
            grid.setCell(2, entry, lengthText(ticksPerQuarter, event.time - previousEnd));
            if (!advance()) {
                return;
            }
        }
        grid.setCell(0, entry, numberText(entry));
        grid.setCell(1, entry, NoteName(event.data1));
        grid.setCell(2, entry, lengthText(ticksPerQuarter, event.duration));
        previousStart = event.time;
        previousDuration = event.duration;
        lastNoteTime = event.time;
        if (!advance()) {
            return;
        }
    }
}

} // namespace ringscribe
