// libFuzzer harness: any bytes, read as a MIDI file, must end in tracks or in one of the
// reader's own errors, and every track read must convert into a note list. A crash, a read
// outside a buffer, a leak, undefined behaviour, an exception of another kind or a broken
// invariant below is a finding.

#include "midi/SmfReader.h"
#include "notelist/NoteGrid.h"
#include "notelist/NoteList.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/StringGrid.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

using ringscribe::SmfContents;
using ringscribe::TMidiEvent;
using ringscribe::TMidiTrack;

// Reports a broken invariant as a crash, so that libFuzzer keeps the input that broke it.
void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Times add up the delta times (wrapping at 32 bits, so a note-on's length can be anything,
// -1 included); a note-off is never closed itself, so it carries -1 or 0; other events carry 0.
void checkTrack(const TMidiTrack& track) {
    std::uint32_t time = 0;
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        const TMidiEvent* event = track.EventAt(i);
        require(event != nullptr, "EventAt inside the track gives an event");
        time += static_cast<std::uint32_t>(event->deltaTicks);
        require(event->time == static_cast<std::int32_t>(time), "time is the sum of the deltas");
        require(event->status == 0xFF || track.textOf(*event).empty(),
                "only a meta event has a text");
        const int kind = event->status & 0xF0;
        if (kind == 0x80) {
            require(event->duration == 0 || event->duration == -1, "a note-off has no length");
        } else if (kind != 0x90) {
            require(event->duration == 0, "only note events are paired");
        }
    }
    require(track.totalTicks() == static_cast<std::int32_t>(time), "totalTicks is the last time");
    require(track.EventAt(-1) == nullptr, "EventAt(-1) is null");
    require(track.EventAt(track.EventCount()) == nullptr, "EventAt(EventCount) is null");
}

// Converts one track into the grid, which may hold an earlier list, as the Open command does,
// and checks the shape of the list.
void convert(const TMidiTrack& track, std::int32_t ticksPerQuarter, vcl::TStringGrid& grid) {
    const ringscribe::NoteList list =
        ringscribe::listNotes(track, ticksPerQuarter, ringscribe::ListLengths::standard);
    ringscribe::ClearGrid(grid);
    ringscribe::writeNoteRows(grid, list);
    require(grid.RowCount() >= ringscribe::noteGridRows, "the list keeps at least 16 rows");
    require(grid.RowCount() <= ringscribe::maxEntries + 1, "the list holds at most 999 entries");
    require(list.cut == (grid.RowCount() == ringscribe::maxEntries + 1),
            "the list is cut exactly when it is full");
    require(grid.cell(0, 0) == "Nr.", "the header stays");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SmfContents contents;
    bool loaded = false;
    try {
        ringscribe::decodeSmfBytes(std::span<const std::uint8_t>(data, size), contents);
        loaded = true;
    } catch (const vcl::EInOutError& error) {
        // A file cut short; the tracks read before the cut stay and are converted below.
        require(error.message() == "Read beyond end of file", "bytes fail only by ending early");
    }
    // Converting every one of thousands of tracks would only slow the fuzzing down: the
    // first few show the converter all a track can hold.
    constexpr std::size_t convertedTracks = 8;
    vcl::TStringGrid grid;
    ringscribe::prepareNoteGrid(grid);
    for (std::size_t index = 0; index < contents.tracks.size(); ++index) {
        checkTrack(*contents.tracks[index]);
        if (index < convertedTracks) {
            convert(*contents.tracks[index], contents.ticksPerQuarter, grid);
        }
    }
    if (loaded) {
        require(contents.numberOfTracks == static_cast<std::int32_t>(contents.tracks.size()),
                "numberOfTracks counts the track chunks");
        require(contents.bpm > 0 && contents.microsPerTick > 0,
                "a loaded file leaves a positive tempo");
    }
    return 0;
}
