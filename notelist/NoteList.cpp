// The note list of a part: the choice of rule, the limit, and the texts of an entry.
#include "notelist/NoteList.h"

#include "notelist/NoteName.h"
#include "notelist/PhoneLengths.h"
#include "notelist/SongTiming.h"
#include "notelist/StandardLengths.h"

#include <algorithm>
#include <cstdio>

namespace ringscribe {

namespace {

// Takes entries into `list` until it holds maxEntries.
AddEntry collectInto(NoteList& list) {
    return [&list](const ListEntry& entry) {
        list.entries.push_back(entry);
        if (list.entries.size() == maxEntries) {
            list.cut = true;
            return false;
        }
        return true;
    };
}

} // namespace

NoteList listNotes(const TMidiTrack& track, const SongTiming& timing, ListLengths lengths,
                   ChannelFilter channel) {
    NoteList list;
    const std::int32_t ticksPerQuarter = timing.division();
    if (lengths == ListLengths::standard || !timing.hasGrid()) {
        list.lastNoteTime = standardEntries(track, ticksPerQuarter, collectInto(list), channel);
        return list;
    }
    // Playback ends after the last note of the standard list, whichever list is shown: the
    // standard rule runs as well, up to its own limit, only for that note's start.
    int standardCount = 0;
    list.lastNoteTime = standardEntries(
        track, ticksPerQuarter,
        [&standardCount](const ListEntry&) { return ++standardCount < maxEntries; }, channel);
    phoneEntries(track, timing, collectInto(list), channel);
    return list;
}

std::string noteListLimitText() {
    return "Size of MIDI file exceeds limit of " + std::to_string(maxEntries) + " notes";
}

std::string entryNumberText(int entry) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d:  ", entry);
    return text;
}

std::string toneText(const ListEntry& entry) {
    return entry.key ? NoteName(*entry.key) : "p";
}

std::string lengthText(const ListEntry& entry) {
    return "(" + std::to_string(entry.numerator) + "/" + std::to_string(entry.denominator) + ")";
}

int soundingEntry(const NoteList& list, std::int64_t position) {
    if (list.entries.empty()) {
        return 0;
    }
    // Start ticks never fall from one entry to the next.
    const auto begun = std::lower_bound(
        list.entries.begin(), list.entries.end(), position,
        [](const ListEntry& entry, std::int64_t tick) { return entry.startTick < tick; });
    return std::max(static_cast<int>(begun - list.entries.begin()), 1);
}

} // namespace ringscribe
