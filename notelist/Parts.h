// The parts of a MIDI file: the notes of one channel within one track, as the melody chooser
// lists them.
#pragma once

#include "midi/MidiTrack.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ringscribe {

// The tracks of a file in file order: track i of the file is element i.
using TrackList = std::span<const TMidiTrack* const>;

// One part: the notes of one channel within one track.
struct Part {
    std::int32_t track = 0; // zero-based index of the track in the file
    int channel = 1;        // 1 to 16
    // The notes the conversion of this part lists (see partNotes), so never 0 for a listed part.
    std::int32_t noteCount = 0;
    int lowestKey = 0;
    int highestKey = 0;
    std::string trackName;      // the track's titleText
    std::string instrumentName; // see listParts

    bool operator==(const Part&) const = default;
};

// Whether the conversion lists the event as a note: the same test, so that a part counts
// exactly the notes its conversion lists. These are the note-ons that pairing closed at a later
// tick (a duration other than 0, and other than the -1 of a closing event), never a meta event.
bool isListedNote(const TMidiEvent& event);

// The listed notes of one channel (1 to 16) of a track, in track order. Converting a part lists
// exactly these: events of other channels are as if absent, since pairing only ever matches a
// note-off with a note-on of its own channel and key.
std::vector<const TMidiEvent*> partNotes(const TMidiTrack& track, int channel);

// The parts of the tracks that hold at least one listed note, ordered by track, then channel.
// The instrument name is "Percussion" on channel 10; on any other channel, the General MIDI name
// of the first program change of that channel in the part's own track. A channel without one
// plays General MIDI's default program 0, "Acoustic Grand Piano", and is named so. A program
// change whose data byte is not a MIDI data byte (above 127) is no program and is passed over.
std::vector<Part> listParts(TrackList tracks);

} // namespace ringscribe
