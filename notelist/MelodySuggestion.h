// Which part of a file a listener would call the tune: the suggestion the melody chooser
// opens with, each part's score, and how sure the suggestion is.
#pragma once

#include "notelist/Parts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ringscribe {

// What the suggestion measures of one part's listed notes on its own. The line of a part is its
// highest note at each start tick, as a listener follows the top of a chord.
struct MelodyMeasures {
    std::int32_t noteCount = 0;
    // The middle key of the line in key order; for an even count, halfway between the two
    // middle keys. 0 without notes.
    double medianKey = 0.0;
    // How many of the part's notes sound on average while any of them sounds: the sum of their
    // lengths over the ticks during which at least one sounds. 1 for a line of single notes,
    // 3 for block chords of three; a slight legato overlap adds little. 1 without sounding time.
    double voices = 1.0;
    int distinctKeys = 0;        // different keys among all the notes
    double commonKeyShare = 0.0; // the share of the notes on the part's most common key
    // Of the moves from one note of the line to the next: the share that are steps (1 or 2
    // semitones), small leaps (3 to 5), repeats of the key, and leaps of more than 7.
    double stepShare = 0.0;
    double smallLeapShare = 0.0;
    double repeatShare = 0.0;
    double largeLeapShare = 0.0;
    // The share of the gaps between successive starts of the line equal to the most common gap:
    // 1 for a stream of equal notes. 1 with fewer than two starts.
    double evenRhythmShare = 1.0;
};

// The measures of the listed notes of one channel (1 to 16) of a track.
MelodyMeasures measureMelody(const TMidiTrack& track, int channel);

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
