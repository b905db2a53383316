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

// The points of the score. A tune is a single line that moves mostly by steps over many
// different keys, sits high among the parts and sounds through the song; an accompaniment
// repeats few keys in a steady figure, leaps by chord tones, sounds chords, or lies low. Each
// mark is measured from 0 (absent) to 1 (fully present) and weighed here; the marks of a tune
// add up to 100, those of an accompaniment are taken off, and the sum is held to 0 to 100.
struct Weights {
    // Different keys: 1 key gives nothing, fullVarietyKeys or more give all. A one-key effect
    // or a timpani roll gets nothing; an arpeggio of one chord, little.
    double keyVariety = 15.0;
    // No key dominating: all when the most common key holds at most a quarter of the notes,
    // nothing from three quarters on. A riff or funk figure around one root loses it.
    double noDominantKey = 10.0;
    // Moving by steps: the share of steps, with small leaps counting a quarter and leaps
    // beyond a fifth counting against, all from fullStepShare on. Arpeggios and Alberti
    // figures move by thirds and fifths, bass lines by fifths and octaves; tunes by steps.
    double stepwiseMotion = 25.0;
    // Register: half for a median key at the average of the other pitched parts', all from
    // registerSpan semitones above it, nothing from as far below. The tune is usually high,
    // but a descant or pad may lie above it, so this is one mark among many.
    double highRegister = 20.0;
    // Enough notes: all from a quarter of the busiest pitched part's notes (and at least
    // fullNoteCount). Saturating, so a busy figure gains nothing over a tune of fewer notes.
    double enoughNotes = 10.0;
    // Coverage: the share of the song's coverageSlices time slices in which the part sounds.
    double coverage = 10.0;
    // The General MIDI instrument: all for an instrument that usually plays the tune (lead
    // synths, reeds, pipes, solo strings and brass, voices), half for one that may (pianos,
    // organs, guitars), nothing for one that almost never does (bass, timpani, pads, effects).
    double tuneInstrument = 10.0;

    // The track name, in common words: these points for a word of a tune ("melody", "lead"),
    // as many off for a word of an accompaniment ("bass", "chord"). In format 0 every part has
    // the same name, which then changes nothing.
    double tuneName = 15.0;

    // Chords: taken off in full from 2.5 voices sounding on average, in proportion below.
    double extraVoices = 30.0;
    // A steady rhythm: taken off in full when every gap between starts is the same, nothing
    // while at most evenRhythmFree of them are. Figures and pads are even; tunes vary.
    double evenRhythm = 15.0;
    // A low register: taken off in full for a median key at lowKeyFull or below, nothing from
    // lowKeyFree on; bass lines lie there, tunes seldom.
    double lowRegister = 15.0;
};
constexpr Weights weights;

constexpr int fullVarietyKeys = 8;
constexpr double fullStepShare = 0.6;
constexpr std::int32_t fullNoteCount = 16;
constexpr double evenRhythmFree = 0.6;
constexpr double registerSpan = 12.0;
constexpr double lowKeyFree = 52.0; // E3
constexpr double lowKeyFull = 40.0; // E2
// Two parts double each other when at least this share of the starts of the longer line fall
// on a start of the other with the same key or one a whole number of octaves away, within the
// first lineOpeningNotes starts of each.
constexpr double doublingShare = 0.9;

double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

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

// Groups the lines that double each other: each line joins the group of the first earlier line
// it doubles. Only lines that share a start with one of a line's first telltaleStarts are
// compared with it, and a line already grouped is not compared again, so that a song of many
// parts costs about as many comparisons as it has parts.
std::vector<std::size_t> doublingGroups(const LineOpenings& lines) {
    std::vector<std::size_t> group(lines.size());
    std::iota(group.begin(), group.end(), std::size_t{0});
    std::unordered_map<std::int64_t, std::vector<std::size_t>> byStart;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const std::span<const OpeningNote> notes = lines[line];
        for (std::size_t i = 0; i < telltaleStarts(notes.size()); ++i) {
            std::vector<std::size_t>& sharing = byStart[startKey(notes[i])];
            if (sharing.empty() || sharing.back() != line) {
                sharing.push_back(line);
            }
        }
    }
    std::vector<std::size_t> comparedWith(lines.size(), lines.size());
    for (std::size_t a = 0; a < lines.size(); ++a) {
        for (const OpeningNote& note : lines[a]) {
            const auto found = byStart.find(startKey(note));
            if (found == byStart.end()) {
                continue;
            }
            // Lines grouped already, and lines compared in turn already, leave the list for
            // good: no later line compares with them.
            std::vector<std::size_t>& sharing = found->second;
            std::erase_if(sharing, [&](std::size_t b) {
                if (b <= a || group[b] != b) {
                    return true;
                }
                if (comparedWith[b] != a) {
                    comparedWith[b] = a;
                    if (doubles(lines[a], lines[b])) {
                        group[b] = group[a];
                        return true;
                    }
                }
                return false;
            });
        }
    }
    return group;
}

// What scoring one part needs to know of the others.
struct SongContext {
    std::int32_t busiestNoteCount = 0;
    // Of this part: 0.5 at the average median key of the other pitched parts, rising to 1 at
    // registerSpan semitones above it and falling to 0 as far below. 1 for the only part.
    double height = 1.0;
};

// `name` is the nameAffinity of the part's track name.
double scoreOf(const MelodyMeasures& m, double coverage, double name, const Part& listed,
               const SongContext& song) {
    const double variety = clamp01((m.distinctKeys - 1.0) / (fullVarietyKeys - 1.0));
    const double noDominant = clamp01((0.75 - m.commonKeyShare) / 0.5);
    const double motion =
        clamp01((m.stepShare + 0.25 * m.smallLeapShare - m.largeLeapShare) / fullStepShare);
    const double notes = clamp01(static_cast<double>(m.noteCount) /
                                 std::max<double>(fullNoteCount, song.busiestNoteCount / 4.0));
    const std::optional<int> program = programOfName(listed.instrumentName);
    const double instrument = program ? instrumentAffinity(*program) : 0.5;

    const double chords = clamp01((m.voices - 1.0) / 1.5);
    const double even = clamp01((m.evenRhythmShare - evenRhythmFree) / (1.0 - evenRhythmFree));
    const double low = clamp01((lowKeyFree - m.medianKey) / (lowKeyFree - lowKeyFull));

    const double points = weights.keyVariety * variety + weights.noDominantKey * noDominant +
                          weights.stepwiseMotion * motion + weights.highRegister * song.height +
                          weights.enoughNotes * notes + weights.coverage * coverage +
                          weights.tuneInstrument * instrument + weights.tuneName * name -
                          weights.extraVoices * chords - weights.evenRhythm * even -
                          weights.lowRegister * low;
    return std::clamp(points, 0.0, 100.0);
}

} // namespace

MelodyScores scoreMelodyParts(TrackList tracks, std::span<const Part> parts) {
    MelodyScores result;
    result.scores.assign(parts.size(), 0.0);
    // The parts with notes that are not percussion, in track order, each with its counts and
    // its line's opening: only these are scored and compared.
    std::vector<std::size_t> pitched;
    std::vector<MeasureCounts> counts;
    LineOpenings lines;
    pitched.reserve(parts.size());
    counts.reserve(parts.size());
    lines.reserve(parts.size());
    // The song runs from tick 0 to the last event of any track.
    std::int64_t songEnd = 0;
    for (const TMidiTrack* track : tracks) {
        songEnd = std::max<std::int64_t>(songEnd, track->totalTicks());
    }
    SongContext song;
    // Each track is measured once, for all its parts together. The parts come in track order
    // from listParts, so an order of their own is made only for parts given otherwise.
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
        if (trackParts.empty() || track < 0 || static_cast<std::size_t>(track) >= tracks.size()) {
            continue;
        }
        measureTrack(*tracks[static_cast<std::size_t>(track)], channels, songEnd,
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
                pitched.push_back(index);
                counts.push_back(channelCounts[at]);
                song.busiestNoteCount =
                    std::max(song.busiestNoteCount, channelCounts[at].noteCount);
                lines.add(channelOpenings[at]);
            }
        }
    }
    double keySum = 0.0;
    for (const MeasureCounts& part : counts) {
        keySum += measuresOf(part).medianKey;
    }
    // The parts of a track share its name, which may run to megabytes: it is read once for
    // them all.
    std::optional<std::string_view> readName;
    double nameScore = 0.0;
    for (std::size_t line = 0; line < pitched.size(); ++line) {
        const std::string_view name = parts[pitched[line]].trackName;
        if (!readName || name.data() != readName->data() || name.size() != readName->size()) {
            readName = name;
            nameScore = nameAffinity(name);
        }
        const MelodyMeasures measures = measuresOf(counts[line]);
        const double key = measures.medianKey;
        SongContext context = song;
        if (pitched.size() > 1) {
            const double others = (keySum - key) / (static_cast<double>(pitched.size()) - 1.0);
            context.height = clamp01(0.5 + (key - others) / (2.0 * registerSpan));
        }
        result.scores[pitched[line]] =
            scoreOf(measures, coverageOf(counts[line]), nameScore, parts[pitched[line]], context);
    }
    counts = {};

    // Parts doubling each other share the highest score among them, so that a doubled tune
    // loses nothing to its copy and the copy is no rival. Groups are counted in lines: the
    // group of a line is the first line of its group.
    const std::vector<std::size_t> group = doublingGroups(lines);
    lines = {};
    std::vector<double> groupScore(pitched.size(), 0.0);
    for (std::size_t line = 0; line < pitched.size(); ++line) {
        groupScore[group[line]] = std::max(groupScore[group[line]], result.scores[pitched[line]]);
    }
    for (std::size_t line = 0; line < pitched.size(); ++line) {
        result.scores[pitched[line]] = groupScore[group[line]];
    }

    std::optional<std::size_t> suggestedLine;
    for (std::size_t line = 0; line < pitched.size(); ++line) {
        const std::size_t index = pitched[line];
        const auto earlier = [&] {
            const Part& other = parts[*result.suggestion];
            return parts[index].id.track < other.id.track ||
                   (parts[index].id.track == other.id.track &&
                    parts[index].id.channel < other.id.channel);
        };
        const double score = result.scores[index];
        if (!result.suggestion || score > result.scores[*result.suggestion] ||
            (score == result.scores[*result.suggestion] && earlier())) {
            result.suggestion = index;
            suggestedLine = line;
        }
    }
    if (result.suggestion) {
        double rival = -1.0;
        for (std::size_t line = 0; line < pitched.size(); ++line) {
            if (group[line] != group[*suggestedLine]) {
                rival = std::max(rival, result.scores[pitched[line]]);
            }
        }
        result.confidence =
            rival < 0.0 || result.scores[*result.suggestion] - rival >= sureMarginPoints
                ? MelodyConfidence::sure
                : MelodyConfidence::perhaps;
    }
    return result;
}

std::optional<std::size_t> suggestMelody(TrackList tracks, std::span<const Part> parts) {
    return scoreMelodyParts(tracks, parts).suggestion;
}

} // namespace ringscribe
