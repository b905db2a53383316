// What the window and the converter make of a song's parts: the parts, their scores and the
// suggested part.
#pragma once

#include "midi/PartId.h"
#include "midi/SmfReader.h"
#include "notelist/MelodySuggestion.h"
#include "notelist/Parts.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace ringscribe {

// Said when a song has no part to choose.
inline constexpr const char* noNotesText = "The MIDI file holds no notes.";
// Said when the part asked for has no note to list.
inline constexpr const char* partWithoutNotesText = "The part holds no notes.";

// The tracks of a song in file order, as its parts are listed from them.
std::vector<const TMidiTrack*> tracksOf(const SmfContents& song);

// The parts of a song, each one's score as the tune (see MelodySuggestion.h), the index of the
// one that sounds most like the tune (none when there are no parts or only percussion), how
// sure that suggestion is, and the index of the part the lyrics fall on, if any: then also the
// suggestion.
struct SongParts {
    std::vector<Part> parts;
    std::vector<double> scores;
    std::optional<std::size_t> suggestion;
    MelodyConfidence confidence = MelodyConfidence::perhaps;
    std::optional<std::size_t> sung;
};
SongParts songParts(const SmfContents& song);

// What the suggestion takes of a song besides its notes: the parts its lyrics fall on, and
// whether a part's phone list holds an entry. Valid as long as `song` and `parts`.
SuggestionHints suggestionHints(const SmfContents& song, TrackList tracks,
                                std::span<const Part> parts);

} // namespace ringscribe
