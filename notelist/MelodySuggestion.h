// Which part of a file a listener would call the tune: the suggestion the melody chooser
// opens with, each part's score, and how sure the suggestion is.
#pragma once

#include "notelist/MelodyMeasures.h"
#include "notelist/Parts.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace ringscribe {

// How sure the suggestion is: sure when no other part comes close to it, perhaps otherwise.
enum class MelodyConfidence { sure, perhaps };

// Each part's score, the suggestion and how sure it is.
struct MelodyScores {
    // The score of each part of `parts`, in their order, from 0 (never the tune: percussion,
    // or a part that has every mark of an accompaniment) to 100 (every mark of a tune). Parts
    // that double each other in unison or octaves share the highest score among them: two parts
    // double each other when nine in ten of the first 256 starts of the longer line fall on
    // starts of the other with the same key or one whole octaves away.
    std::vector<double> scores;
    // The index of the part of highest score that is not percussion; on equal scores the lower
    // track, then the lower channel. Nothing when every part is percussion.
    std::optional<std::size_t> suggestion;
    // Sure when the best part that does not double the suggestion scores at least
    // sureMarginPoints below it (or there is no such part); perhaps otherwise, and without a
    // suggestion.
    MelodyConfidence confidence = MelodyConfidence::perhaps;
};

// The points by which the suggestion must lead every part that does not double it to be sure.
inline constexpr double sureMarginPoints = 10.0;

// Scores the parts; `parts` are parts of `tracks` (listParts).
MelodyScores scoreMelodyParts(TrackList tracks, std::span<const Part> parts);

// The index in `parts` of the part to suggest as the tune: scoreMelodyParts's suggestion.
std::optional<std::size_t> suggestMelody(TrackList tracks, std::span<const Part> parts);

} // namespace ringscribe
