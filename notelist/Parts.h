// The parts of a MIDI file: the notes of one channel within one track, as the melody chooser
// lists them.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/PartId.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ringscribe {

// The tracks of a file in file order: track i of the file is element i.
using TrackList = std::span<const TMidiTrack* const>;

// One part as the chooser lists it: the notes of one channel within one track.
struct Part {
    PartId id; // always with a channel
    // The notes the conversion of this part lists (see partNotes), so never 0 for a listed part.
    std::int32_t noteCount = 0;
    int lowestKey = 0;
    int highestKey = 0;
    // The track's titleText, held by the track: a part is valid as long as its song.
    std::string_view trackName;
    std::string_view instrumentName; // a fixed General MIDI name, see listParts

    bool operator==(const Part&) const = default;
};

// The parts of the tracks that hold at least one listed note, ordered by track, then channel;
// their track names lie in the tracks, which must outlive them.
// The instrument name is "Percussion" on channel 10; on any other channel, the General MIDI name
// of the first program change of that channel in the part's own track. A channel without one
// plays General MIDI's default program 0, "Acoustic Grand Piano", and is named so. A program
// change whose data byte is not a MIDI data byte (above 127) is no program and is passed over.
std::vector<Part> listParts(TrackList tracks);

// The General MIDI program a part plays on, by the rule that names its instrument: the first
// program change of `channel` (1 to 16) in its track, 0 without one.
std::uint8_t partProgram(const TMidiTrack& track, int channel);

} // namespace ringscribe
