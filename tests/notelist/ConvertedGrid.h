// The note list of a track in a grid, as the main window shows it: the tests of the rules read
// their results from the rows a user sees.
#pragma once

#include "midi/MidiTrack.h"
#include "notelist/NoteGrid.h"
#include "notelist/NoteList.h"
#include "platform/vcl/MessageSink.h"
#include "platform/vcl/StringGrid.h"

#include <cstdint>
#include <vector>

namespace ringscribe::test {

// Replaces the grid's list with the list of `track`, sets `lastNoteTime` to its last note's
// start (left as it was without notes), tells a cut list through `messages` and, when given,
// replaces `startTicks` with the entries' start ticks: what the window does with a list.
inline void convertIntoGrid(const TMidiTrack& track, std::int32_t ticksPerQuarter,
                            vcl::TStringGrid& grid, std::int32_t& lastNoteTime,
                            vcl::MessageSink& messages, ListLengths lengths = ListLengths::standard,
                            ChannelFilter channel = std::nullopt,
                            std::vector<std::int64_t>* startTicks = nullptr) {
    const NoteList list = listNotes(track, SongTiming(ticksPerQuarter), lengths, channel);
    grid.update([&] {
        ClearGrid(grid);
        writeNoteRows(grid, list);
    });
    if (list.lastNoteTime) {
        lastNoteTime = *list.lastNoteTime;
    }
    if (startTicks) {
        startTicks->clear();
        for (const ListEntry& entry : list.entries) {
            startTicks->push_back(entry.startTick);
        }
    }
    if (list.cut) {
        messages.showInformation(noteListLimitText());
    }
}

} // namespace ringscribe::test
