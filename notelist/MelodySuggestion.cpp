// The melody suggestion: a score of what marks a part as the tune or as an accompaniment.
#include "notelist/MelodySuggestion.h"

#include "midi/StatusBytes.h"
#include "notelist/GeneralMidi.h"
#include "notelist/NoteName.h"
#include "notelist/TuneHints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace ringscribe {

namespace {

// Two parts double each other when at least this share of the starts of the longer line fall
// on a start of the other with the same key or one a whole number of octaves away, within the
// first lineOpeningNotes starts of each.
constexpr double doublingShare = 0.9;

// Whether two lines double each other, judged on their openings: most starts shared, with
// the same pitch class.
bool doubles(std::span<const OpeningNote> a, std::span<const OpeningNote> b) {
    const std::size_t longer = std::max(a.size(), b.size());
    const std::size_t shorter = std::min(a.size(), b.size());
    if (longer == 0 || static_cast<double>(shorter) < doublingShare * static_cast<double>(longer)) {
        return false;
    }
    std::size_t matches = 0;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i].tick < b[j].tick) {
            ++i;
        } else if (b[j].tick < a[i].tick) {
            ++j;
        } else {
            matches += (a[i].key - b[j].key) % 12 == 0 ? 1 : 0;
            ++i;
            ++j;
        }
    }
    return static_cast<double>(matches) >= doublingShare * static_cast<double>(longer);
}

// A start of a line as the doubling check matches it: its tick and pitch class.
std::int64_t startKey(const OpeningNote& note) {
    return static_cast<std::int64_t>(note.tick) * 12 + pitchClassOf(note.key);
}

// How many of the first starts of a line of `count` starts must hold one that a line doubling
// it shares: no more than a tenth of its starts go unmatched. One more than that bound, so that
// rounding never loses a candidate.
std::size_t telltaleStarts(std::size_t count) {
    const auto unmatched =
        count - static_cast<std::size_t>(std::floor(doublingShare * static_cast<double>(count)));
    return std::min(count, unmatched + 2);
}

// The openings of lines, one after the other in one list: a song of a million parts keeps only
// the notes its openings hold, not a list of room for 256 notes per part.
class LineOpenings {
public:
    void reserve(std::size_t lines) { ends_.reserve(lines); }
    void add(std::span<const OpeningNote> opening) {
        notes_.insert(notes_.end(), opening.begin(), opening.end());
        ends_.push_back(notes_.size());
    }
    std::size_t size() const noexcept { return ends_.size(); }
    std::span<const OpeningNote> operator[](std::size_t line) const noexcept {
        const std::size_t begin = line == 0 ? 0 : ends_[line - 1];
        return std::span<const OpeningNote>(notes_).subspan(begin, ends_[line] - begin);
    }

private:
    std::vector<OpeningNote> notes_;
    std::vector<std::size_t> ends_; // where each line's notes end in notes_
};

// The most lines with other openings that one line is compared with for doubling, and the most
// entries of the start lists it looks through for them: a song of thousands of parts that all
// start alike costs that much per part, not a comparison with every other part.
constexpr std::size_t maxDoublingComparisons = 64;
constexpr std::size_t maxDoublingLookups = 4 * maxDoublingComparisons;
// The most different openings of one hash that are kept to group lines by.
constexpr std::size_t maxOpeningsPerHash = 8;

// A hash of a line's opening as the doubling check matches it.
std::uint64_t openingHash(std::span<const OpeningNote> notes) {
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (const OpeningNote& note : notes) {
        hash = (hash ^ static_cast<std::uint64_t>(startKey(note))) * 1099511628211ULL;
    }
    return hash;
}

bool sameOpening(std::span<const OpeningNote> a, std::span<const OpeningNote> b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const OpeningNote& x, const OpeningNote& y) { return startKey(x) == startKey(y); });
}

// Groups the lines that double each other: each line joins the group of the first earlier line
// it doubles. Lines of the same opening double each other without a comparison: each joins the
// first line of its opening, and only that first line is compared with others. Only lines that
// share a start with one of a line's first telltaleStarts are compared with it, at most
// maxDoublingComparisons of them, and a line already grouped is not compared again, so that a
// song of many parts costs about as many comparisons as it has parts.
std::vector<std::size_t> doublingGroups(const LineOpenings& lines) {
    std::vector<std::size_t> group(lines.size());
    std::iota(group.begin(), group.end(), std::size_t{0});
    std::vector<std::size_t> firstOfOpening(lines.size());
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byOpening;
    // The lines that start alike, in line order, and how many of them lie behind every line
    // compared so far.
    struct Sharing {
        std::vector<std::size_t> lines;
        std::size_t passed = 0;
    };
    std::unordered_map<std::int64_t, Sharing> byStart;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const std::span<const OpeningNote> notes = lines[line];
        std::vector<std::size_t>& firsts = byOpening[openingHash(notes)];
        const auto same = std::find_if(firsts.begin(), firsts.end(), [&](std::size_t first) {
            return sameOpening(lines[first], notes);
        });
        firstOfOpening[line] = same == firsts.end() ? line : *same;
        if (same != firsts.end()) {
            continue;
        }
        // Different openings of one hash are rare; a file made to collide keeps only the first
        // few, so that finding a line's opening stays short.
        if (firsts.size() < maxOpeningsPerHash) {
            firsts.push_back(line);
        }
        for (std::size_t i = 0; i < telltaleStarts(notes.size()); ++i) {
            std::vector<std::size_t>& sharing = byStart[startKey(notes[i])].lines;
            if (sharing.empty() || sharing.back() != line) {
                sharing.push_back(line);
            }
        }
    }
    byOpening = {};
    std::vector<std::size_t> comparedWith(lines.size(), lines.size());
    for (std::size_t a = 0; a < lines.size(); ++a) {
        if (firstOfOpening[a] != a) {
            group[a] = group[firstOfOpening[a]];
            continue;
        }
        std::size_t compared = 0;
        std::size_t lookups = 0;
        for (const OpeningNote& note : lines[a]) {
            const auto found = byStart.find(startKey(note));
            if (found == byStart.end()) {
                continue;
            }
            // Lines up to this one, and lines grouped already at the front, are passed for
            // good: no later line compares with them.
            Sharing& sharing = found->second;
            while (sharing.passed < sharing.lines.size() &&
                   (sharing.lines[sharing.passed] <= a ||
                    group[sharing.lines[sharing.passed]] != sharing.lines[sharing.passed])) {
                ++sharing.passed;
            }
            for (std::size_t at = sharing.passed;
                 at < sharing.lines.size() && compared < maxDoublingComparisons &&
                 lookups < maxDoublingLookups;
                 ++at, ++lookups) {
                const std::size_t b = sharing.lines[at];
                if (group[b] != b || comparedWith[b] == a) {
                    continue;
                }
                comparedWith[b] = a;
                ++compared;
                if (doubles(lines[a], lines[b])) {
                    group[b] = group[a];
                }
            }
        }
    }
    return group;
}

// The parts that are not percussion and have notes, in track order, each with its counts and
// its line's opening: only these are scored and compared.
struct MeasuredSong {
    std::vector<std::size_t> pitched; // indexes of parts
    std::vector<MeasureCounts> counts;
    LineOpenings lines;
};

// Measures every pitched part of `parts` against the others: two walks over each track that
// holds some, the first counting the lines into the song's slices, the second measuring each
// against them.
MeasuredSong measureSong(TrackList tracks, std::span<const Part> parts) {
    MeasuredSong song;
    song.pitched.reserve(parts.size());
    song.counts.reserve(parts.size());
    song.lines.reserve(parts.size());
    // The song runs from tick 0 to the last event of any track.
    std::int64_t songEnd = 0;
    for (const TMidiTrack* track : tracks) {
        songEnd = std::max<std::int64_t>(songEnd, track->totalTicks());
    }
    SongSlices slices(songEnd);
    // Each track is measured once per walk, for all its parts together. The parts come in track
    // order from listParts, so an order of their own is made only for parts given otherwise.
    std::vector<std::size_t> byTrack;
    if (!std::is_sorted(parts.begin(), parts.end(),
                        [](const Part& a, const Part& b) { return a.id.track < b.id.track; })) {
        byTrack.resize(parts.size());
        std::iota(byTrack.begin(), byTrack.end(), std::size_t{0});
        std::stable_sort(byTrack.begin(), byTrack.end(), [&parts](std::size_t a, std::size_t b) {
            return parts[a].id.track < parts[b].id.track;
        });
    }
    const auto partAt = [&byTrack](std::size_t position) {
        return byTrack.empty() ? position : byTrack[position];
    };
    // What the walk over one track gives each channel, kept until its parts take it in their
    // own order.
    std::array<MeasureCounts, status::channelCount> channelCounts;
    std::array<std::vector<OpeningNote>, status::channelCount> channelOpenings;
    std::vector<std::size_t> trackParts;
    for (const bool counting : {true, false}) {
        for (std::size_t first = 0; first < parts.size();) {
            const std::int32_t track = parts[partAt(first)].id.track;
            std::array<bool, status::channelCount> channels{};
            trackParts.clear();
            for (; first < parts.size() && parts[partAt(first)].id.track == track; ++first) {
                const std::size_t index = partAt(first);
                if (parts[index].id.channel != percussionChannel) {
                    channels[static_cast<std::size_t>(*parts[index].id.channel - 1)] = true;
                    trackParts.push_back(index);
                }
            }
            if (trackParts.empty() || track < 0 ||
                static_cast<std::size_t>(track) >= tracks.size()) {
                continue;
            }
            if (counting) {
                countTrackLines(*tracks[static_cast<std::size_t>(track)], channels, slices);
                continue;
            }
            measureTrack(*tracks[static_cast<std::size_t>(track)], channels, slices,
                         [&](int channel, const MeasuredPart& part) {
                             const auto at = static_cast<std::size_t>(channel - 1);
                             channelCounts[at] = part.counts;
                             channelOpenings[at].assign(
                                 part.opening.notes.begin(),
                                 part.opening.notes.begin() +
                                     static_cast<std::ptrdiff_t>(part.opening.count));
                         });
            for (const std::size_t index : trackParts) {
                const auto at = static_cast<std::size_t>(*parts[index].id.channel - 1);
                if (channelCounts[at].noteCount > 0) {
                    song.pitched.push_back(index);
                    song.counts.push_back(channelCounts[at]);
                    song.lines.add(channelOpenings[at]);
                }
            }
        }
        if (counting) {
            slices.settle();
        }
    }
    return song;
}

// What bars a part by its own measures, in a song whose busiest pitched part holds `busiest`
// notes.
TuneBar barOf(const MelodyMeasures& m, std::int32_t busiest) {
    if (m.soundingNotes == 0) {
        return TuneBar::silent;
    }
    if (10 * std::int64_t{m.cueNotes} >= 9 * std::int64_t{m.noteCount}) {
        return TuneBar::cue;
    }
    if (m.noteCount < fewestTuneNotes || 10 * std::int64_t{m.noteCount} < busiest) {
        return TuneBar::fewNotes;
    }
    return TuneBar::none;
}

// The lyrics' fit within which the parts they fall on count as equally sung (copies of one
// line), to be told apart by their scores.
constexpr double sungFitTie = 0.05;

// Scores the parts, with the reasons of each part when `explain`.
MelodyReasons scoreSong(TrackList tracks, std::span<const Part> parts, const SuggestionHints& hints,
                        bool explain) {
    MelodyReasons result;
    MelodyScores& scores = result.scores;
    scores.scores.assign(parts.size(), 0.0);
    if (explain) {
        result.parts.resize(parts.size());
        for (std::size_t index = 0; index < parts.size(); ++index) {
            result.parts[index].doublingGroup = index;
            if (parts[index].id.channel == percussionChannel) {
                result.parts[index].bar = TuneBar::percussion;
            }
        }
        for (const SungMatch& match : hints.sung) {
            result.parts[match.part].lyricFit = match.fit;
        }
    }
    MeasuredSong song = measureSong(tracks, parts);
    const std::size_t lines = song.pitched.size();
    std::int32_t busiest = 0;
    for (const MeasureCounts& part : song.counts) {
        busiest = std::max(busiest, part.noteCount);
    }
    // Each line's own score and bar. The parts of a track share its name, which may run to
    // megabytes: it is read once for them all.
    std::vector<double> ownScore(lines, 0.0);
    std::vector<TuneBar> bars(lines, TuneBar::none);
    std::vector<std::int32_t> notes(lines, 0);
    std::vector<std::int64_t> longestHeld(lines, 0);
    std::optional<std::string_view> readName;
    double nameScore = 0.0;
    for (std::size_t line = 0; line < lines; ++line) {
        const Part& part = parts[song.pitched[line]];
        if (!readName || part.trackName.data() != readName->data() ||
            part.trackName.size() != readName->size()) {
            readName = part.trackName;
            nameScore = nameAffinity(part.trackName);
        }
        const MelodyMeasures measures = measuresOf(song.counts[line]);
        TermContext context;
        context.coverage = coverageOf(song.counts[line]);
        const std::optional<int> program = programOfName(part.instrumentName);
        context.instrument = program ? instrumentAffinity(*program) : 0.5;
        context.name = nameScore;
        const TuneTerms terms = tuneTermsOf(measures, context);
        double sum = tuneSumConstant();
        for (std::size_t term = 0; term < tuneTermCount; ++term) {
            sum += tunePointsOf(static_cast<TuneTerm>(term), terms[term]);
        }
        ownScore[line] = tuneScoreOf(sum);
        bars[line] = barOf(measures, busiest);
        notes[line] = measures.noteCount;
        longestHeld[line] = song.counts[line].longestHeld;
        if (explain) {
            TuneReasons& reasons = result.parts[song.pitched[line]];
            reasons.measures = measures;
            reasons.terms = terms;
            reasons.sum = sum;
            reasons.ownScore = ownScore[line];
        }
    }
    song.counts = {};
    const std::vector<std::size_t> group = doublingGroups(song.lines);
    song.lines = {};

    // The lines in the order they are offered as the suggestion: not barred first (while any
    // is not), then by the score of their doubling group, their notes (of parts doubling each
    // other, the one that carries the line all through rather than a copy that drops out), and
    // track and channel. A line whose phone list turns out empty is barred and passed over.
    const auto groupScores = [&] {
        const bool anyFree = std::find(bars.begin(), bars.end(), TuneBar::none) != bars.end();
        std::vector<double> shown(lines, 0.0);
        for (std::size_t line = 0; line < lines; ++line) {
            shown[line] = anyFree && bars[line] != TuneBar::none ? 0.0 : ownScore[line];
        }
        std::vector<double> best(lines, 0.0);
        for (std::size_t line = 0; line < lines; ++line) {
            best[group[line]] = std::max(best[group[line]], shown[line]);
        }
        for (std::size_t line = 0; line < lines; ++line) {
            shown[line] = best[group[line]];
        }
        return shown;
    };
    std::vector<double> shown = groupScores();
    std::vector<std::size_t> order(lines);
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto rank = [&](std::size_t line) {
        return std::tuple(bars[line] == TuneBar::none, shown[line], notes[line]);
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const PartId& first = parts[song.pitched[a]].id;
        const PartId& second = parts[song.pitched[b]].id;
        return rank(a) != rank(b)
                   ? rank(a) > rank(b)
                   : std::tie(first.track, first.channel) < std::tie(second.track, second.channel);
    });
    const auto passes = [&](std::size_t line) {
        if (bars[line] != TuneBar::none) {
            return false;
        }
        const bool surely =
            hints.surelyListedTicks > 0 && longestHeld[line] >= hints.surelyListedTicks;
        if (hints.listsEntries && !surely && !hints.listsEntries(song.pitched[line])) {
            bars[line] = TuneBar::noPhoneEntries;
            return false;
        }
        return true;
    };
    std::vector<std::size_t> lineOf(parts.size(), lines);
    for (std::size_t line = 0; line < lines; ++line) {
        lineOf[song.pitched[line]] = line;
    }
    std::optional<std::size_t> chosen;
    // The lyrics first: of the parts they fall on about as well as on the best that passes,
    // the one of the most notes.
    for (const SungMatch& match : hints.sung) {
        const std::size_t line = lineOf[match.part];
        if (line == lines || !passes(line)) {
            continue;
        }
        if (!chosen) {
            chosen = line;
            scores.sung = match.part;
        } else if (match.fit >= hints.sung.front().fit - sungFitTie &&
                   notes[line] > notes[*chosen]) {
            chosen = line;
            scores.sung = match.part;
        }
    }
    for (std::size_t at = 0; !chosen && at < order.size(); ++at) {
        if (passes(order[at])) {
            chosen = order[at];
        }
    }
    if (!chosen && !order.empty()) {
        chosen = order.front();
    }
    shown = groupScores();
    for (std::size_t line = 0; line < lines; ++line) {
        scores.scores[song.pitched[line]] = shown[line];
        if (explain) {
            TuneReasons& reasons = result.parts[song.pitched[line]];
            reasons.bar = bars[line];
            reasons.doublingGroup = song.pitched[group[line]];
        }
    }
    if (!chosen) {
        return result;
    }
    scores.suggestion = song.pitched[*chosen];
    double rival = -1.0;
    for (std::size_t line = 0; line < lines; ++line) {
        if (group[line] != group[*chosen]) {
            rival = std::max(rival, shown[line]);
        }
    }
    scores.confidence = scores.sung || rival < 0.0 || shown[*chosen] - rival >= sureMarginPoints
                            ? MelodyConfidence::sure
                            : MelodyConfidence::perhaps;
    return result;
}

} // namespace

MelodyScores scoreMelodyParts(TrackList tracks, std::span<const Part> parts,
                              const SuggestionHints& hints) {
    return scoreSong(tracks, parts, hints, false).scores;
}

std::optional<std::size_t> suggestMelody(TrackList tracks, std::span<const Part> parts) {
    return scoreMelodyParts(tracks, parts).suggestion;
}

MelodyReasons explainMelodyParts(TrackList tracks, std::span<const Part> parts,
                                 const SuggestionHints& hints) {
    return scoreSong(tracks, parts, hints, true);
}

} // namespace ringscribe
