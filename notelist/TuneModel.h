// The score of a part as the tune: the named measures it is made of and what each weighs.
#pragma once

#include "notelist/MelodyMeasures.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace ringscribe {

// The measures the score adds up, each a number with a musical reason (see TuneModel.cpp for
// the weights and why each one counts).
enum class TuneTerm : std::size_t {
    extraVoices,      // the voices sounding on average beyond one: chords
    overlap,          // log10 of the extra struck voices and a hundredth: -2 for one voice
    keyVariety,       // log2 of the number of different keys
    commonKey,        // the share of the notes on the most common key
    steps,            // the shares of the line's moves that are steps,
    smallLeaps,       // small leaps (3 to 5 semitones)
    largeLeaps,       // and leaps of more than a fifth
    riff,             // the share of notes repeating the key a short period before
    heightWithOthers, // octaves above the parts sounding with each of its notes
    alone,            // the share of its notes that no other part sounds with
    presence,         // the share of the song's sounding time in which its line sounds
    scattered,        // the share of the song's stretches it sounds in, less its presence
    span,             // octaves from the line's lowest tenth to its highest
    lowRegister,      // 0 from a median key of E3 up, 1 at E2 and below: a bass's register
    instrument,       // the General MIDI instrument's affinity to the tune, less a half
    name,             // the track name: 1 a word of a tune, -1 of an accompaniment, else 0
};
inline constexpr std::size_t tuneTermCount = 16;
static_assert(static_cast<std::size_t>(TuneTerm::name) + 1 == tuneTermCount);

// The name --why prints for a term.
std::string_view tuneTermName(TuneTerm term);

// What a part's terms take besides its own measures.
struct TermContext {
    double coverage = 0.0;   // coverageOf the part's counts
    double instrument = 0.5; // instrumentAffinity, 0.5 when the instrument is not known
    double name = 0.0;       // nameAffinity
};

using TuneTerms = std::array<double, tuneTermCount>;

// The values of a part's terms.
TuneTerms tuneTermsOf(const MelodyMeasures& measures, const TermContext& context);

// What a term adds to the score's sum (see tuneScoreOf): its value times its weight.
double tunePointsOf(TuneTerm term, double value);

// The score's sum before any term: the log-odds of a part with every term 0.
double tuneSumConstant();

// The score from 0 to 100 of a sum of the constant and the terms' points: 100 times the
// logistic of the sum, the chance the model gives a part of being a tune.
double tuneScoreOf(double sum);

} // namespace ringscribe
