// The tune's line inside a part of several voices: notes weighed, then the best path through them.
#include "notelist/TuneLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>
#include <utility>

namespace ringscribe {

namespace {

// Notes of the line are looked back for among this many notes before each one; a note further
// back is reached only across a rest.
constexpr std::size_t lookBack = 16;

// In order of start, the higher first; then by end and velocity, so that only notes alike in
// everything have no order.
bool inLineOrder(const PartNote& a, const PartNote& b) {
    if (a.start != b.start) {
        return a.start < b.start;
    }
    if (a.key != b.key) {
        return a.key > b.key;
    }
    return std::tie(a.end, a.velocity) < std::tie(b.end, b.velocity);
}

// Whether a note starts before a note started earlier ends. `notes` in order of start.
bool soundTogether(const std::vector<PartNote>& notes) {
    for (std::size_t i = 1, latest = 0; i < notes.size(); ++i) {
        if (notes[i].start < notes[latest].end) {
            return true;
        }
        latest = notes[i].end > notes[latest].end ? i : latest;
    }
    return false;
}

std::int64_t ticksOf(double quarters, std::int64_t quarterTicks) {
    return std::llround(quarters * static_cast<double>(quarterTicks));
}

int velocityCode(const PartNote& note) {
    return std::clamp(note.velocity, 0, 127);
}

int keyCode(const PartNote& note) {
    return std::clamp(note.key, 0, 127);
}

// What each note gains a line by how it stands out at its start (see the weights), and its
// length in half-octaves about a quarter note (0 to 20). `notes` in order of start. What sounds
// with each onset is kept as counts, so that a part of many notes sounding at once takes no
// longer per note than any other.
void weighAtStarts(const std::vector<PartNote>& notes, std::int64_t quarterTicks,
                   const TuneLineWeights& w, std::vector<double>& gain,
                   std::vector<std::uint8_t>& lengthCode) {
    gain.resize(notes.size());
    lengthCode.resize(notes.size());
    const std::int64_t spread = ticksOf(w.onsetSpread, quarterTicks);
    // What sounds just after an onset: its notes and those held into it, by velocity, and the
    // ends of those notes, the earliest first.
    std::array<int, 128> soundingByVelocity{};
    std::priority_queue<std::pair<std::int64_t, int>, std::vector<std::pair<std::int64_t, int>>,
                        std::greater<>>
        soundingEnds;
    // Where each length code begins: a half-octave a code, code 10 about a quarter note.
    std::array<std::int64_t, 20> lengthSteps{};
    for (std::size_t code = 1; code <= lengthSteps.size(); ++code) {
        lengthSteps[code - 1] = static_cast<std::int64_t>(std::ceil(
            static_cast<double>(quarterTicks) * std::exp2((static_cast<double>(code) - 10.5) / 2)));
    }
    const int loudestInPart = velocityCode(
        *std::max_element(notes.begin(), notes.end(), [](const PartNote& a, const PartNote& b) {
            return velocityCode(a) < velocityCode(b);
        }));
    std::size_t onsetFrom = 0, onsetTo = 0;
    double onsetKeys = 0.0;
    for (std::size_t j = 0; j < notes.size(); ++j) {
        const PartNote& note = notes[j];
        for (; notes[onsetFrom].start < note.start - spread; ++onsetFrom) {
            onsetKeys -= notes[onsetFrom].key;
        }
        for (; onsetTo < notes.size() && notes[onsetTo].start <= note.start + spread; ++onsetTo) {
            onsetKeys += notes[onsetTo].key;
            ++soundingByVelocity[static_cast<std::size_t>(velocityCode(notes[onsetTo]))];
            soundingEnds.emplace(notes[onsetTo].end, velocityCode(notes[onsetTo]));
        }
        const std::int64_t at = note.start + spread;
        while (!soundingEnds.empty() && soundingEnds.top().first <= at) {
            --soundingByVelocity[static_cast<std::size_t>(soundingEnds.top().second)];
            soundingEnds.pop();
        }
        // The others: what sounds, less the note itself while it sounds.
        const int own = note.end > at ? velocityCode(note) : -1;
        int loudest = -1;
        for (int velocity = loudestInPart; velocity >= 0 && loudest < 0; --velocity) {
            if (soundingByVelocity[static_cast<std::size_t>(velocity)] >
                (velocity == own ? 1 : 0)) {
                loudest = velocity;
            }
        }
        const double height =
            (note.key - onsetKeys / static_cast<double>(onsetTo - onsetFrom)) / 12.0;
        gain[j] =
            (w.height * height +
             (loudest < 0 ? w.alone
                          : w.loudness * std::clamp((note.velocity - loudest) / 10.0, -3.0, 3.0)));
        lengthCode[j] = static_cast<std::uint8_t>(
            std::upper_bound(lengthSteps.begin(), lengthSteps.end(), note.end - note.start) -
            lengthSteps.begin());
    }
}

// The path through a part's notes that gains the most, for any gains of the notes.
class PathSearch {
public:
    // `notes` in order of start, at least one, and the weights, kept by reference.
    PathSearch(const std::vector<PartNote>& notes, std::int64_t quarterTicks,
               const TuneLineWeights& w)
        : notes_(notes), w_(w), best_(notes.size()), previous_(notes.size()),
          restGap_(ticksOf(w.restGap, quarterTicks)),
          sameOnset_(std::max<std::int64_t>(1, quarterTicks / 16)) {}

    // Marks the notes of the path in `inPath` (as many as the notes), each note gaining its
    // `gain` and `base`.
    void markBestPath(const std::vector<double>& gain, double base, std::vector<bool>& inPath) {
        const std::size_t count = notes_.size();
        double rested = 0.0; // the best path that ended a rest before the note: none gains 0
        std::int32_t restedOn = -1;
        // The notes passed whose paths have not yet rested long enough, the earliest end first.
        std::priority_queue<std::pair<std::int64_t, std::int32_t>,
                            std::vector<std::pair<std::int64_t, std::int32_t>>, std::greater<>>
            unrested;
        for (std::size_t j = 0; j < count; ++j) {
            const PartNote& note = notes_[j];
            while (!unrested.empty() && unrested.top().first <= note.start - restGap_) {
                const auto i = static_cast<std::size_t>(unrested.top().second);
                unrested.pop();
                if (best_[i] > rested) {
                    rested = best_[i];
                    restedOn = static_cast<std::int32_t>(i);
                }
            }
            double before = rested - w_.phraseStart;
            std::int32_t from = restedOn;
            for (std::size_t i = j > lookBack ? j - lookBack : 0; i < j; ++i) {
                // No move costs less than nothing.
                if (best_[i] <= before) {
                    continue;
                }
                const double cost = moveCost(notes_[i], note);
                if (best_[i] - cost > before) {
                    before = best_[i] - cost;
                    from = static_cast<std::int32_t>(i);
                }
            }
            best_[j] = before + gain[j] + base;
            previous_[j] = from;
            unrested.emplace(note.end, static_cast<std::int32_t>(j));
        }
        std::fill(inPath.begin(), inPath.end(), false);
        for (std::int32_t at = static_cast<std::int32_t>(
                 std::max_element(best_.begin(), best_.end()) - best_.begin());
             at >= 0; at = previous_[static_cast<std::size_t>(at)]) {
            inPath[static_cast<std::size_t>(at)] = true;
        }
    }

private:
    // What the line pays to go on from `last` to `note`; infinite where it cannot.
    double moveCost(const PartNote& last, const PartNote& note) const {
        if (last.start >= note.start - sameOnset_) {
            return std::numeric_limits<double>::infinity();
        }
        // A silence no longer than the note before is a breath, not the end of the phrase, as
        // the phone list holds such a note through it.
        const std::int64_t silence = note.start - last.end;
        if (silence >= restGap_ && silence > last.end - last.start) {
            return w_.phraseStart;
        }
        double cost = w_.interval * std::max(0, std::abs(note.key - last.key) - 2) / 12.0;
        if (silence < 0) {
            cost +=
                w_.cut * static_cast<double>(-silence) / static_cast<double>(last.end - last.start);
        }
        return cost;
    }

    const std::vector<PartNote>& notes_;
    const TuneLineWeights& w_;
    // best_[j]: the most a path ending on note j gains; previous_[j] its note before, or -1.
    std::vector<double> best_;
    std::vector<std::int32_t> previous_;
    std::int64_t restGap_;
    // A note starting this soon after another, or sooner, never follows it in the line.
    std::int64_t sameOnset_;
};

// For each code (0 to 127) that `codeOf` gives the notes: the log of how much likelier it is
// among the notes of the path than among the others, within +-limit; each note counts for its
// code and, less, for the `spread` codes either side.
template <typename CodeOf>
std::array<double, 128> likelihoodRatios(const std::vector<PartNote>& notes,
                                         const std::vector<bool>& inPath, CodeOf codeOf, int spread,
                                         double limit) {
    std::array<double, 128> in{}, out{};
    double inCount = 0.0, outCount = 0.0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        std::array<double, 128>& counts = inPath[i] ? in : out;
        const int code = codeOf(i);
        for (int d = -spread; d <= spread; ++d) {
            if (code + d >= 0 && code + d < 128) {
                counts[static_cast<std::size_t>(code + d)] +=
                    1.0 - std::abs(d) / static_cast<double>(spread + 1);
            }
        }
        (inPath[i] ? inCount : outCount) += 1.0;
    }
    // Half a note added to every code, so that a code seen on one side only has a finite ratio.
    std::array<double, 128> ratio{};
    for (std::size_t at = 0; at < 128; ++at) {
        const double inShare = (in[at] + 0.5) / (inCount + 64.0);
        const double outShare = (out[at] + 0.5) / (outCount + 64.0);
        ratio[at] = std::clamp(std::log(inShare / outShare), -limit, limit);
    }
    return ratio;
}

// The median key of the notes in the path; counted, as keys are few.
int middleKeyOf(const std::vector<PartNote>& notes, const std::vector<bool>& inPath) {
    std::array<std::size_t, 128> byKey{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (inPath[i]) {
            ++byKey[static_cast<std::size_t>(keyCode(notes[i]))];
            ++count;
        }
    }
    std::size_t below = 0;
    for (std::size_t key = 0; key < byKey.size(); ++key) {
        below += byKey[key];
        if (2 * below >= count) {
            return static_cast<int>(key);
        }
    }
    return 127;
}

} // namespace

std::vector<PartNote> tuneLine(std::vector<PartNote> notes, std::int64_t quarterTicks,
                               const TuneLineWeights& w) {
    // A part's notes come in order of start, as a track holds them; its chords' notes in any
    // order among themselves, which is all the same to whether notes sound together.
    const auto byStart = [](const PartNote& a, const PartNote& b) { return a.start < b.start; };
    if (std::is_sorted(notes.begin(), notes.end(), byStart)) {
        if (!soundTogether(notes)) {
            return notes;
        }
        for (auto run = notes.begin(); run != notes.end();) {
            const auto runEnd = std::find_if(run, notes.end(), [&run](const PartNote& note) {
                return note.start != run->start;
            });
            std::sort(run, runEnd, inLineOrder);
            run = runEnd;
        }
    } else {
        std::vector<PartNote> inOrder = notes;
        std::sort(inOrder.begin(), inOrder.end(), inLineOrder);
        if (!soundTogether(inOrder)) {
            return notes;
        }
        notes = std::move(inOrder);
    }

    std::vector<double> gain;
    std::vector<std::uint8_t> lengthCode;
    weighAtStarts(notes, quarterTicks, w, gain, lengthCode);
    PathSearch search(notes, quarterTicks, w);
    std::vector<bool> inPath(notes.size());
    search.markBestPath(gain, w.firstBase, inPath);

    const auto keyRatio = likelihoodRatios(
        notes, inPath, [&notes](std::size_t i) { return keyCode(notes[i]); }, 2, w.profileLimit);
    const auto velocityRatio = likelihoodRatios(
        notes, inPath, [&notes](std::size_t i) { return velocityCode(notes[i]); }, 1,
        w.profileLimit);
    const auto lengthRatio = likelihoodRatios(
        notes, inPath, [&lengthCode](std::size_t i) { return int{lengthCode[i]}; }, 1,
        w.profileLimit);
    const int middleKey = middleKeyOf(notes, inPath);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        gain[i] -=
            w.aboveRegister * std::max(0.0, notes[i].key - middleKey - w.registerMargin) / 12.0;
        gain[i] +=
            (w.keyProfile * keyRatio[static_cast<std::size_t>(keyCode(notes[i]))] +
             w.loudnessProfile * velocityRatio[static_cast<std::size_t>(velocityCode(notes[i]))] +
             w.lengthProfile * lengthRatio[lengthCode[i]]);
    }
    search.markBestPath(gain, w.secondBase, inPath);

    // The line in place of the notes, each ending by the next one's start.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (inPath[i]) {
            if (kept > 0) {
                notes[kept - 1].end = std::min(notes[kept - 1].end, notes[i].start);
            }
            notes[kept++] = notes[i];
        }
    }
    notes.resize(kept);
    return notes;
}

} // namespace ringscribe
