// The tune's line inside a part of several voices: notes weighed, then the best path through them.
#include "notelist/TuneLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <queue>
#include <utility>

namespace ringscribe {

namespace {

// Notes of the line are looked back for among this many notes before each one; a note further
// back is reached only across a rest.
constexpr std::size_t lookBack = 32;

bool byStartThenHigher(const PartNote& a, const PartNote& b) {
    return a.start < b.start || (a.start == b.start && a.key > b.key);
}

// Whether a note starts before a note started earlier ends. `notes` in order of start.
bool soundTogether(const std::vector<PartNote>& notes) {
    std::int64_t latestEnd = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (i > 0 && notes[i].start < latestEnd) {
            return true;
        }
        latestEnd = i > 0 ? std::max(latestEnd, notes[i].end) : notes[i].end;
    }
    return false;
}

std::int64_t ticksOf(double quarters, std::int64_t quarterTicks) {
    return std::llround(quarters * static_cast<double>(quarterTicks));
}

// How each note stands out at its start, and its length, as the weights read them.
struct Standing {
    double loudness = 0.0; // tens of velocity above the loudest other note sounding, within +-3
    bool alone = false;    // no other note sounds
    double height = 0.0;   // octaves above the middle key of its onset
    int lengthCode = 0;    // half-octaves of length about a quarter note, 0 to 20
};

// `notes` in order of start. Each note's onset, and what sounds with it, are kept as counts,
// so that a part of many notes sounding at once takes no longer per note than any other.
std::vector<Standing> standings(const std::vector<PartNote>& notes, std::int64_t quarterTicks,
                                std::int64_t spread) {
    std::vector<Standing> out(notes.size());
    std::vector<double> keySums(notes.size() + 1, 0.0);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        keySums[i + 1] = keySums[i] + notes[i].key;
    }
    // What sounds just after an onset: its notes and those held into it, by velocity, and the
    // ends of those notes, the earliest first.
    std::array<int, 128> soundingByVelocity{};
    std::priority_queue<std::pair<std::int64_t, int>, std::vector<std::pair<std::int64_t, int>>,
                        std::greater<>>
        soundingEnds;
    const auto velocityOf = [](const PartNote& note) { return std::clamp(note.velocity, 0, 127); };
    std::size_t onsetFrom = 0, onsetTo = 0;
    for (std::size_t j = 0; j < notes.size(); ++j) {
        const PartNote& note = notes[j];
        while (notes[onsetFrom].start < note.start - spread) {
            ++onsetFrom;
        }
        for (; onsetTo < notes.size() && notes[onsetTo].start <= note.start + spread; ++onsetTo) {
            ++soundingByVelocity[static_cast<std::size_t>(velocityOf(notes[onsetTo]))];
            soundingEnds.emplace(notes[onsetTo].end, velocityOf(notes[onsetTo]));
        }
        const std::int64_t at = note.start + spread;
        while (!soundingEnds.empty() && soundingEnds.top().first <= at) {
            --soundingByVelocity[static_cast<std::size_t>(soundingEnds.top().second)];
            soundingEnds.pop();
        }
        // The others: what sounds, less the note itself while it sounds.
        const int own = note.end > at ? velocityOf(note) : -1;
        int loudest = -1;
        for (int velocity = 127; velocity >= 0 && loudest < 0; --velocity) {
            const int others =
                soundingByVelocity[static_cast<std::size_t>(velocity)] - (velocity == own ? 1 : 0);
            if (others > 0) {
                loudest = velocity;
            }
        }

        Standing& standing = out[j];
        standing.alone = loudest < 0;
        standing.loudness =
            standing.alone ? 0.0 : std::clamp((note.velocity - loudest) / 10.0, -3.0, 3.0);
        const double onsetKeys = keySums[onsetTo] - keySums[onsetFrom];
        standing.height = (note.key - onsetKeys / static_cast<double>(onsetTo - onsetFrom)) / 12.0;
        const double quarters =
            static_cast<double>(note.end - note.start) / static_cast<double>(quarterTicks);
        standing.lengthCode =
            std::clamp(static_cast<int>(std::lround(2.0 * std::log2(quarters))) + 10, 0, 20);
    }
    return out;
}

// The indices of the notes of the path that gains the most, in order. `notes` in order of
// start, at least one.
std::vector<std::size_t> bestPath(const std::vector<PartNote>& notes,
                                  const std::vector<double>& gain, std::int64_t quarterTicks,
                                  const TuneLineWeights& w) {
    const std::size_t count = notes.size();
    // best[j]: the most a path ending on note j gains; previous[j] its note before, or -1.
    std::vector<double> best(count);
    std::vector<std::ptrdiff_t> previous(count, -1);
    // Notes in order of end, to find the best path that has rested long enough before a note.
    std::vector<std::size_t> byEnd(count);
    std::iota(byEnd.begin(), byEnd.end(), std::size_t{0});
    std::sort(byEnd.begin(), byEnd.end(),
              [&notes](std::size_t a, std::size_t b) { return notes[a].end < notes[b].end; });
    const std::int64_t restGap = ticksOf(w.restGap, quarterTicks);
    // A note starting this soon after another, or sooner, never follows it in the line.
    const std::int64_t sameOnset = std::max<std::int64_t>(1, quarterTicks / 16);
    double rested = 0.0; // the best path ended a rest before the current note: none gains 0
    std::ptrdiff_t restedOn = -1;
    std::size_t ended = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const PartNote& note = notes[j];
        for (; ended < count && notes[byEnd[ended]].end <= note.start - restGap; ++ended) {
            const std::size_t i = byEnd[ended];
            if (best[i] > rested) {
                rested = best[i];
                restedOn = static_cast<std::ptrdiff_t>(i);
            }
        }
        double before = rested - w.phraseStart;
        std::ptrdiff_t from = restedOn;
        for (std::size_t i = j > lookBack ? j - lookBack : 0; i < j; ++i) {
            const PartNote& last = notes[i];
            if (last.start >= note.start - sameOnset) {
                continue;
            }
            double cost = w.phraseStart;
            // A silence no longer than the note before is a breath, not the end of the phrase,
            // as the phone list holds such a note through it.
            const std::int64_t silence = note.start - last.end;
            if (silence < restGap || silence <= last.end - last.start) {
                const int move = std::abs(note.key - last.key);
                cost = w.interval * std::max(0, move - 2) / 12.0;
                if (last.end > note.start) {
                    cost += w.cut * static_cast<double>(last.end - note.start) /
                            static_cast<double>(last.end - last.start);
                }
            }
            if (best[i] - cost > before) {
                before = best[i] - cost;
                from = static_cast<std::ptrdiff_t>(i);
            }
        }
        best[j] = before + gain[j];
        previous[j] = from;
    }
    std::vector<std::size_t> path;
    for (std::ptrdiff_t at = std::max_element(best.begin(), best.end()) - best.begin(); at >= 0;
         at = previous[static_cast<std::size_t>(at)]) {
        path.push_back(static_cast<std::size_t>(at));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// For each code (0 to 127) of `codes`: the log of how much likelier it is among the notes of
// the path than among the others, within +-limit; each note counts for its code and, less,
// for the `spread` codes either side.
std::array<double, 128> likelihoodRatios(const std::vector<int>& codes,
                                         const std::vector<bool>& inPath, int spread,
                                         double limit) {
    std::array<double, 128> in{}, out{};
    double inCount = 0.0, outCount = 0.0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::array<double, 128>& counts = inPath[i] ? in : out;
        for (int d = -spread; d <= spread; ++d) {
            const int at = codes[i] + d;
            if (at >= 0 && at < 128) {
                counts[static_cast<std::size_t>(at)] +=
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

} // namespace

std::vector<PartNote> tuneLine(std::vector<PartNote> notes, std::int64_t quarterTicks,
                               const TuneLineWeights& w) {
    std::vector<PartNote> byStart = notes;
    std::stable_sort(byStart.begin(), byStart.end(), byStartThenHigher);
    if (!soundTogether(byStart)) {
        return notes;
    }
    notes = std::move(byStart);
    const std::vector<Standing> standing =
        standings(notes, quarterTicks, ticksOf(w.onsetSpread, quarterTicks));
    std::vector<double> gain(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        gain[i] = w.loudness * standing[i].loudness + (standing[i].alone ? w.alone : 0.0) +
                  w.height * standing[i].height;
    }

    std::vector<double> first = gain;
    for (double& g : first) {
        g += w.firstBase;
    }
    std::vector<bool> inFirst(notes.size(), false);
    for (const std::size_t i : bestPath(notes, first, quarterTicks, w)) {
        inFirst[i] = true;
    }

    std::array<std::vector<int>, 3> codes;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        codes[0].push_back(std::clamp(notes[i].key, 0, 127));
        codes[1].push_back(std::clamp(notes[i].velocity, 0, 127));
        codes[2].push_back(standing[i].lengthCode);
    }
    const std::array<int, 3> spreads{2, 1, 1};
    const std::array<double, 3> weights{w.keyProfile, w.loudnessProfile, w.lengthProfile};
    for (double& g : gain) {
        g += w.secondBase;
    }
    for (std::size_t c = 0; c < codes.size(); ++c) {
        const std::array<double, 128> ratio =
            likelihoodRatios(codes[c], inFirst, spreads[c], w.profileLimit);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            gain[i] += weights[c] * ratio[static_cast<std::size_t>(codes[c][i])];
        }
    }

    std::vector<PartNote> line;
    for (const std::size_t i : bestPath(notes, gain, quarterTicks, w)) {
        line.push_back(notes[i]);
    }
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        line[i].end = std::min(line[i].end, line[i + 1].start);
    }
    return line;
}

} // namespace ringscribe
