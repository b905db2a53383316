// The note list in the grid: its rows and numbering, the standard rule, and the choice of rule.
#include "notelist/Conversion.h"

#include "midi/NoteName.h"
#include "notelist/ListedNotes.h"
#include "notelist/PhoneLengths.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ringscribe {

namespace {

constexpr int columnCount = 3;

// "001:  " to "999:  ".
std::string numberText(int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d:  ", entry);
    return text;
}

// Writes the entries of a list into the grid's rows, numbered from 1, and ends the list with
// the limit message once the 999th is written. Rows past the 16th are added one by one.
class GridEntries {
public:
    GridEntries(vcl::TStringGrid& grid, vcl::MessageSink& messages,
                std::vector<std::int64_t>& startTicks)
        : grid_(grid), messages_(messages), startTicks_(startTicks) {
        startTicks_.clear();
    }

    bool add(const ListEntry& listed) {
        startTicks_.push_back(listed.startTick);
        grid_.setCell(0, entry_, numberText(entry_));
        grid_.setCell(1, entry_, listed.key ? NoteName(*listed.key) : "p");
        grid_.setCell(2, entry_, "(1/" + std::to_string(listed.denominator) + ")");
        ++entry_;
        if (entry_ > noteGridRows) {
            grid_.setRowCount(grid_.RowCount() + 1);
        }
        if (entry_ == maxEntries + 1) {
            messages_.showInformation("Size of MIDI file exceeds limit of 999 notes");
            return false;
        }
        return true;
    }

private:
    vcl::TStringGrid& grid_;
    vcl::MessageSink& messages_;
    std::vector<std::int64_t>& startTicks_;
    int entry_ = 1;
};

// The standard rule. A gap between the end of the previous listed note and the start of the
// next one becomes a pause entry; a note that starts before the previous one ended (a chord or
// an overlap) gets none, and its own end becomes the previous end. `lastNoteTime` follows the
// notes written.
void standardEntries(const TMidiTrack& track, ChannelFilter channel, std::int32_t ticksPerQuarter,
                     const AddEntry& add, std::int32_t& lastNoteTime) {
    // 64-bit so that a note ending past the largest tick count cannot wrap into a bogus pause.
    std::int64_t previousEnd = 0;
    ListedNotes notes(track, channel);
    while (const std::optional<ListedNote> note = notes.next()) {
        if (previousEnd < note->time &&
            !add({std::nullopt, lengthDenominator(ticksPerQuarter, note->time - previousEnd),
                  previousEnd})) {
            return;
        }
        previousEnd = std::int64_t{note->time} + note->duration;
        lastNoteTime = note->time;
        if (!add({note->key, lengthDenominator(ticksPerQuarter, note->duration), note->time})) {
            return;
        }
    }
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

void ConvertTrack(const TMidiTrack& track, std::int32_t ticksPerQuarter, vcl::TStringGrid& grid,
                  std::int32_t& lastNoteTime, vcl::MessageSink& messages, ListLengths lengths,
                  ChannelFilter channel, std::vector<std::int64_t>* startTicks) {
    ClearGrid(grid);
    std::vector<std::int64_t> unwanted;
    GridEntries entries(grid, messages, startTicks ? *startTicks : unwanted);
    const AddEntry addToGrid = [&entries](const ListEntry& entry) { return entries.add(entry); };
    if (lengths == ListLengths::standard || ticksPerQuarter <= 0) {
        standardEntries(track, channel, ticksPerQuarter, addToGrid, lastNoteTime);
        return;
    }
    // Playback ends after the last note of the standard list, whichever list is shown: the
    // standard rule runs as well, writing nothing, only to set lastNoteTime as it would.
    int standardCount = 0;
    standardEntries(
        track, channel, ticksPerQuarter,
        [&standardCount](const ListEntry&) { return ++standardCount < maxEntries; }, lastNoteTime);
    phoneEntries(track, ticksPerQuarter, addToGrid, channel);
}

int soundingEntry(const std::vector<std::int64_t>& startTicks, std::int32_t position) {
    if (startTicks.empty()) {
        return 0;
    }
    // Start ticks never fall from one entry to the next.
    const auto begun = std::lower_bound(startTicks.begin(), startTicks.end(), position);
    return std::max(static_cast<int>(begun - startTicks.begin()), 1);
}

} // namespace ringscribe
