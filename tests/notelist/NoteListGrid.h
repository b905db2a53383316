// Builds the note-list grids the export, save and print tests start from.
#pragma once

#include "platform/vcl/StringGrid.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ringscribe::test {

// The tone and length cells of one entry.
struct EntryCells {
    std::string tone;
    std::string length;
};

// "001:  " to "999:  ", as the conversion numbers its entries.
inline std::string entryNumber(int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d:  ", entry);
    return text;
}

// A note list as the conversion leaves it: entries in rows 1 to count, RowCount 16 for up to
// 15 entries and count + 1 from 16 on. Entry k takes its cells from cycle[(k - 1) % size]; by
// default the entries alternate between the note C#2 (1/16) and the pause p (1/8).
inline vcl::TStringGrid noteList(int count, const std::vector<EntryCells>& cycle = {
                                                {"C#2", "(1/16)"}, {"p", "(1/8)"}}) {
    vcl::TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(count < 16 ? 16 : count + 1);
    for (int entry = 1; entry <= count; ++entry) {
        const EntryCells& cells = cycle[static_cast<std::size_t>(entry - 1) % cycle.size()];
        grid.setCell(0, entry, entryNumber(entry));
        grid.setCell(1, entry, cells.tone);
        grid.setCell(2, entry, cells.length);
    }
    return grid;
}

} // namespace ringscribe::test
