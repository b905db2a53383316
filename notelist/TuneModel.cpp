// The weights of the tune score, learnt from real songs whose tune is known (bench/tune/fit.py),
// and the terms they weigh.
#include "notelist/TuneModel.h"

#include <algorithm>
#include <cmath>

namespace ringscribe {

namespace {

// The weights, in log-odds per unit of each term (see TuneTerm for the units). A weight of
// 1 multiplies the odds of being the tune by e for each unit of its term.
// BEGIN FITTED WEIGHTS
// Fitted together by bench/tune/fit.py on the pop songs, the game songs and half of
// bench/melody; each weight's sign is the one its reason gives. The constant: the
// log-odds of a part with every term 0.
constexpr double constantWeight = -2.3690;
// Chords: a tune is one voice; block chords, pads and strummed parts sound several.
constexpr double extraVoicesWeight = -1.0994;
// Overlap: a sung line strikes one note at a time; even a few double stops mark an instrument.
constexpr double overlapWeight = -1.8286;
// Key variety: a tune wanders over many keys; an effect or a drone keeps to one or two.
constexpr double keyVarietyWeight = 0.3586;
// One key dominating: a riff or pedal figure returns to its root; a tune moves on.
constexpr double commonKeyWeight = -3.6699;
// Steps: tunes move mostly by steps of one or two semitones.
constexpr double stepsWeight = 2.3988;
// Small leaps: thirds and fourths are the moves of broken chords; a tune steps more.
constexpr double smallLeapsWeight = -1.0242;
// Large leaps: bass lines and arpeggios jump by fifths and octaves; tunes seldom.
constexpr double largeLeapsWeight = -1.0962;
// Riff: a short pattern going round is an ostinato, arpeggio or riff, not a tune.
constexpr double riffWeight = -3.0093;
// Height against what sounds with it: the tune lies above the accompaniment under it.
constexpr double heightWithOthersWeight = 0.6045;
// Alone: a part that plays only where nothing else does is an intro, solo or fill.
constexpr double aloneWeight = -0.3825;
// Presence: the sung line sounds through verse and chorus; an intro or a fill does not.
constexpr double presenceWeight = 1.2063;
// Scattered: a counter-line or fill is heard in every stretch, through little of any.
constexpr double scatteredWeight = -5.6937;
// Span: a sung line keeps within a voice's reach; figures and solos range wider.
constexpr double spanWeight = -1.0713;
// Low register: a median key near E2 is a bass's.
constexpr double lowRegisterWeight = -4.5223;
// Instrument: voices, leads, reeds and solo strings carry tunes; basses and pads do not.
constexpr double instrumentWeight = 2.6098;
// Track name: "melody", "lead", "vocal" for a tune; "bass", "chord", "pad" against.
constexpr double nameWeight = 2.0851;
// END FITTED WEIGHTS

constexpr std::array<double, tuneTermCount> weights = {
    extraVoicesWeight, overlapWeight,    keyVarietyWeight, commonKeyWeight,        stepsWeight,
    smallLeapsWeight,  largeLeapsWeight, riffWeight,       heightWithOthersWeight, aloneWeight,
    presenceWeight,    scatteredWeight,  spanWeight,       lowRegisterWeight,      instrumentWeight,
    nameWeight};

// The median keys between which a part's register turns from a tune's to a bass's.
constexpr double lowKeyFree = 52.0; // E3
constexpr double lowKeyFull = 40.0; // E2
// Bounds that keep a term of a freak part from outweighing every other: chords of more than
// four voices are no more chords, and parts more than two octaves apart no further apart.
constexpr double maxExtraVoices = 3.0;
constexpr double maxOctaves = 2.0;
// The overlap of a line whose notes never sound together: the floor of the overlap term, so
// that its logarithm tells a line of single notes from one of a few double stops.
constexpr double leastOverlap = 0.01;

} // namespace

std::string_view tuneTermName(TuneTerm term) {
    switch (term) {
    case TuneTerm::extraVoices:
        return "extra voices";
    case TuneTerm::overlap:
        return "overlap";
    case TuneTerm::keyVariety:
        return "key variety";
    case TuneTerm::commonKey:
        return "common key";
    case TuneTerm::steps:
        return "steps";
    case TuneTerm::smallLeaps:
        return "small leaps";
    case TuneTerm::largeLeaps:
        return "large leaps";
    case TuneTerm::riff:
        return "riff";
    case TuneTerm::heightWithOthers:
        return "height with others";
    case TuneTerm::alone:
        return "alone";
    case TuneTerm::presence:
        return "presence";
    case TuneTerm::scattered:
        return "scattered";
    case TuneTerm::span:
        return "span";
    case TuneTerm::lowRegister:
        return "low register";
    case TuneTerm::instrument:
        return "instrument";
    case TuneTerm::name:
        return "name";
    }
    return "";
}

TuneTerms tuneTermsOf(const MelodyMeasures& m, const TermContext& context) {
    const auto at = [](TuneTerm term) { return static_cast<std::size_t>(term); };
    TuneTerms terms{};
    terms[at(TuneTerm::extraVoices)] = std::clamp(m.voices - 1.0, 0.0, maxExtraVoices);
    terms[at(TuneTerm::overlap)] =
        std::log10(std::clamp(m.struckVoices - 1.0, 0.0, maxExtraVoices) + leastOverlap);
    terms[at(TuneTerm::keyVariety)] = std::log2(std::max(1, m.distinctKeys));
    terms[at(TuneTerm::commonKey)] = m.commonKeyShare;
    terms[at(TuneTerm::steps)] = m.stepShare;
    terms[at(TuneTerm::smallLeaps)] = m.smallLeapShare;
    terms[at(TuneTerm::largeLeaps)] = m.largeLeapShare;
    terms[at(TuneTerm::riff)] = m.riffShare;
    terms[at(TuneTerm::heightWithOthers)] = std::clamp(m.heightWithOthers, -maxOctaves, maxOctaves);
    terms[at(TuneTerm::alone)] = m.aloneShare;
    terms[at(TuneTerm::presence)] = m.presence;
    terms[at(TuneTerm::scattered)] = context.coverage - m.presence;
    terms[at(TuneTerm::span)] = m.span;
    terms[at(TuneTerm::lowRegister)] =
        std::clamp((lowKeyFree - m.medianKey) / (lowKeyFree - lowKeyFull), 0.0, 1.0);
    terms[at(TuneTerm::instrument)] = context.instrument - 0.5;
    terms[at(TuneTerm::name)] = context.name;
    return terms;
}

double tunePointsOf(TuneTerm term, double value) {
    return weights[static_cast<std::size_t>(term)] * value;
}

double tuneSumConstant() {
    return constantWeight;
}

double tuneScoreOf(double sum) {
    return 100.0 / (1.0 + std::exp(-sum));
}

} // namespace ringscribe
