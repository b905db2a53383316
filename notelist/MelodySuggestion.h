// Which part of a file a listener would call the tune: the suggestion the melody chooser
// opens with, each part's score, how sure the suggestion is, and why.
#pragma once

#include "notelist/MelodyMeasures.h"
#include "notelist/Parts.h"
#include "notelist/SungPart.h"
#include "notelist/TuneModel.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ringscribe {

// How sure the suggestion is: sure when the lyrics fall on it or no other part comes close to
// it, perhaps otherwise.
enum class MelodyConfidence { sure, perhaps };

// Each part's score, the suggestion and how sure it is.
struct MelodyScores {
    // The score of each part of `parts`, in their order, from 0 (never the tune: percussion,
    // a part barred from it, or one with every mark of an accompaniment) to 100 (every mark of
    // a tune); see TuneModel.h. Parts that double each other in unison or octaves share the
    // highest score among them: two parts double each other when nine in ten of the first 256
    // starts of the longer line fall on starts of the other with the same key or one whole
    // octaves away.
    std::vector<double> scores;
    // The index of the part the song's lyrics fall on (see sungParts) when there is one that is
    // not barred: then also the suggestion. Otherwise the part of the highest score that is not
    // percussion, and not barred while another pitched part is not (see TuneBar); among parts
    // doubling each other, the one of the most notes; on equal scores and notes the lower
    // track, then the lower channel. Nothing when every part is percussion.
    std::optional<std::size_t> suggestion;
    std::optional<std::size_t> sung;
    // Sure when the suggestion is sung, or when the best part that does not double it scores
    // at least sureMarginPoints below it (or there is no such part); perhaps otherwise, and
    // without a suggestion.
    MelodyConfidence confidence = MelodyConfidence::perhaps;
};

// The points by which the suggestion must lead every part that does not double it to be sure.
inline constexpr double sureMarginPoints = 10.0;

// What keeps a part from being suggested while another pitched part is not kept so.
enum class TuneBar {
    none,
    percussion,
    fewNotes,      // fewer than fewestTuneNotes notes, or than a tenth of the busiest part's
    silent,        // every note of velocity 0
    cue,           // nine in ten of its notes are cue notes (see MelodyMeasures)
    noPhoneEntries // its phone list would hold no entry
};
inline constexpr std::int32_t fewestTuneNotes = 16;

// What the suggestion takes of a song besides its parts' notes.
struct SuggestionHints {
    // The parts the lyrics fall on, best first (sungParts).
    std::vector<SungMatch> sung;
    // Whether the phone list of the part at an index of `parts` would hold an entry; asked only
    // of parts about to be suggested. Without it, every part's would.
    std::function<bool(std::size_t part)> listsEntries;
    // A part whose line holds a note this many ticks (to its end or the line's next start) has
    // an entry without asking listsEntries: the phone list keeps it, or an earlier note that
    // sounds over it. 0 asks of every part.
    std::int64_t surelyListedTicks = 0;
};

// Scores the parts; `parts` are parts of `tracks` (listParts).
MelodyScores scoreMelodyParts(TrackList tracks, std::span<const Part> parts,
                              const SuggestionHints& hints = {});

// The index in `parts` of the part to suggest as the tune: scoreMelodyParts's suggestion.
std::optional<std::size_t> suggestMelody(TrackList tracks, std::span<const Part> parts);

// Why a part scores what it does.
struct TuneReasons {
    MelodyMeasures measures;
    TuneTerms terms{}; // the values of the terms; all 0 for percussion
    // The sum of the score's constant and the terms' points, and the score it gives before
    // doubling, bars and percussion.
    double sum = 0.0;
    double ownScore = 0.0;
    TuneBar bar = TuneBar::none;
    // The index of the first part of the doubling group the part belongs to; its own for a part
    // that doubles no earlier one.
    std::size_t doublingGroup = 0;
    double lyricFit = 0.0; // see SungMatch; 0 when the lyrics fall on the part less than sungFit
};

// The reasons of each part of `parts` in their order, with the scores and suggestion they make.
struct MelodyReasons {
    MelodyScores scores;
    std::vector<TuneReasons> parts;
};
MelodyReasons explainMelodyParts(TrackList tracks, std::span<const Part> parts,
                                 const SuggestionHints& hints = {});

} // namespace ringscribe
