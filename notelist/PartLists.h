// What the window and the converter make of a song's parts: the parts, their scores and the
// suggested part.
#pragma once

#include "midi/PartId.h"
#include "midi/SmfReader.h"
#include "notelist/MelodySuggestion.h"
#include "notelist/Parts.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace ringscribe {

// Said when a song has no part to choose.
inline constexpr const char* noNotesText = "The MIDI file holds no notes.";
// Said when the part asked for has no note to list.
inline constexpr const char* partWithoutNotesText = "The part holds no notes.";

// The tracks of a song in file order, as its parts are listed from them.
std::vector<const TMidiTrack*> tracksOf(const SmfContents& song);

// The parts of a song, each one's score as the tune (see MelodySuggestion.h), the index of the
// one that sounds most like the tune (none when there are no parts or only percussion), and
// how sure that suggestion is.
struct SongParts {
    std::vector<Part> parts;
    std::vector<double> scores;
    std::optional<std::size_t> suggestion;
    MelodyConfidence confidence = MelodyConfidence::perhaps;
};
SongParts songParts(const SmfContents& song);

} // namespace ringscribe
