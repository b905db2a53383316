// Builds the note lists the export, save and print tests start from.
#pragma once

#include "notelist/NoteList.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ringscribe::test {

// The key (nothing for a pause) and the length's denominator of one entry.
struct CycleEntry {
    std::optional<std::uint8_t> key;
    std::int64_t denominator = 4;
};

// A note list of `count` entries. Entry k is cycle[(k - 1) % size]; by default the entries
// alternate between the note C#2 (1/16) and the pause p (1/8).
inline NoteList noteList(int count,
                         const std::vector<CycleEntry>& cycle = {{61, 16}, {std::nullopt, 8}}) {
    NoteList list;
    for (int entry = 1; entry <= count; ++entry) {
        const CycleEntry& cells = cycle[static_cast<std::size_t>(entry - 1) % cycle.size()];
        list.entries.push_back({cells.key, cells.denominator, entry});
    }
    return list;
}

} // namespace ringscribe::test
