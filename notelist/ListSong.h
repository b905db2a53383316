// The note list as a song: what a phone plays from it, one voice at one tempo, ready to play.
#pragma once

#include "midi/SmfReader.h"
#include "notelist/NoteList.h"
#include "notelist/SongTiming.h"

#include <cstdint>
#include <optional>

namespace ringscribe {

// The General MIDI program a phone's tones sound most like: 81, "Lead 1 (square)", sent as 80.
constexpr std::uint8_t squareLeadProgram = 80;

// A list made into a song: the first entry's start, from which it plays, and the start of its
// last note, after which its playback ends.
struct ListSong {
    SmfContents contents;
    std::int32_t firstTime = 0;
    std::int32_t lastNoteTime = 0;
};

// The entries of `list` as one track on channel 1, on `program` from its start (the square lead
// unless another is given; its controllers reset first, so that nothing a tune left on the
// channel bends or mutes it): each note entry a note of its key for its length, each pause
// silence, one after the other from the first entry's start. `timing` counts its ticks from the
// song's tick `origin` (a section's first bar), the entries' start ticks and the song's ticks from
// the song's start, so that a note starts at its entry's start tick; its division is the song's
// ticks a quarter note. The whole song plays at one tempo: the list's tempo (see
// ListedPart::microsPerQuarter). A timing counted at one tempo over a changing map (see
// SongTiming::atTempo) puts the entries at the song's ticks; the song then carries the map, so
// that they still sound one after the other at the list's tempo. Nothing when `timing` has no
// grid or the list no note.
std::optional<ListSong> listSong(const NoteList& list, const SongTiming& timing,
                                 std::int64_t origin = 0, std::uint8_t program = squareLeadProgram);

} // namespace ringscribe
