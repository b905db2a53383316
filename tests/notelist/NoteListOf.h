// Builds the note lists the grid, export, save and print tests start from, and reads a list's
// entries as texts.
#pragma once

#include "notelist/NoteList.h"

#include <cstdint>
#include <optional>
#include <string>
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

// The entries of a list as "tone (length)": "C#2 (1/16)", "p (1/8)".
inline std::vector<std::string> entryTexts(const NoteList& list) {
    std::vector<std::string> texts;
    for (const ListEntry& entry : list.entries) {
        texts.push_back(toneText(entry) + " " + lengthText(entry));
    }
    return texts;
}

} // namespace ringscribe::test
