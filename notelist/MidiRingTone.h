// A one-voice MIDI ring tone: the phone list's line as a format 0 Standard MIDI File.
#pragma once

#include "notelist/ListSong.h"
#include "notelist/NoteList.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ringscribe {

// The ring tone's own division: a 1/32 note, the shortest entry, is 12 ticks.
constexpr std::int32_t ringToneTicksPerQuarter = 96;

// The list as a phone plays it, on a grid of its own: the song of listSong (one track on
// channel 1, on `program`), its entries laid end to end from tick 0 at ringToneTicksPerQuarter
// ticks a quarter note, each exactly its length, at one tempo of `microsPerQuarter`; the tick at
// which its last entry ends; and how many of its notes were moved alone into MIDI's keys (0 to
// 127: a broken file's keys above them move as RTTTL moves its tune, see OctavePlacement.h).
struct RingToneSong {
    ListSong song;
    std::int64_t endTick = 0;
    int movedNotes = 0;
};

// Nothing when the list has no note.
std::optional<RingToneSong> ringToneSong(const NoteList& list, std::int64_t microsPerQuarter,
                                         std::uint8_t program = squareLeadProgram);

// The bytes of the ring tone's file: format 0, ringToneTicksPerQuarter ticks a quarter note, one
// track that begins with its name (a Sequence Name event of `name`) and its one tempo
// (`microsPerQuarter`, 1 to 2^24 - 1), then the channel messages of the song's track at their
// ticks, ended by End of Track where the last entry ends (a list cut at its limit may end in
// pauses).
std::string midiRingToneFile(const RingToneSong& tone, std::int64_t microsPerQuarter,
                             const std::string& name);

} // namespace ringscribe
