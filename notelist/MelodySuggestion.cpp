// The melody suggestion: a score of what marks a part as the tune or as an accompaniment.
#include "notelist/MelodySuggestion.h"

#include "notelist/GeneralMidi.h"
#include "notelist/ListedNotes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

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
constexpr int coverageSlices = 32;
constexpr std::size_t gapKinds = 16;
constexpr double evenRhythmFree = 0.6;
constexpr double registerSpan = 12.0;
constexpr double lowKeyFree = 52.0; // E3
constexpr double lowKeyFull = 40.0; // E2
// Two parts double each other when at least this share of the starts of the longer line fall
// on a start of the other with the same key or one a whole number of octaves away.
constexpr double doublingShare = 0.9;

double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// The middle key of keys counted per key; for an even count, halfway between the two middle
// keys. 0 without keys.
double medianOf(const std::array<std::int32_t, 128>& perKey, std::int32_t count) {
    if (count == 0) {
        return 0.0;
    }
    // The keys at zero-based positions (count - 1) / 2 and count / 2 in key order.
    const std::int32_t lower = (count - 1) / 2;
    const std::int32_t upper = count / 2;
    std::optional<int> lowerKey;
    std::int32_t seen = 0;
    for (int key = 0; key < 128; ++key) {
        seen += perKey[static_cast<std::size_t>(key)];
        if (!lowerKey && seen > lower) {
            lowerKey = key;
        }
        if (seen > upper) {
            return (*lowerKey + key) / 2.0;
        }
    }
    return 0.0;
}

struct LineNote {
    std::int32_t tick;
    int key;
};

// A part's measures, with what scoring the parts against each other needs besides.
struct MeasuredPart {
    MelodyMeasures measures;
    std::vector<LineNote> line; // the highest note at each start tick, in time order
    // The share of the song's coverageSlices equal slices in which the part sounds.
    double coverage = 0.0;
};

// One walk over the part's notes, which come in time order, in a song that ends at `songEnd`
// (its start is tick 0). `expectedNotes` only reserves room. A length below zero (a note longer
// than the tick counter's range, wrapped) sounds for no time here.
MeasuredPart measurePart(const TMidiTrack& track, int channel, std::int64_t songEnd,
                         std::int32_t expectedNotes = 0) {
    MeasuredPart part;
    part.line.reserve(static_cast<std::size_t>(std::max(expectedNotes, std::int32_t{0})));
    MelodyMeasures& measures = part.measures;
    std::array<std::int32_t, 128> perKey{};
    std::array<std::int32_t, 128> perLineKey{};
    std::array<bool, coverageSlices> sounds{};
    const double slicesPerTick = songEnd > 0 ? coverageSlices / static_cast<double>(songEnd) : 0.0;
    const auto sliceOf = [&](std::int64_t tick) {
        return std::clamp(static_cast<int>(static_cast<double>(tick) * slicesPerTick), 0,
                          coverageSlices - 1);
    };
    std::int64_t soundingTicks = 0; // the sum of the notes' lengths
    std::int64_t coveredTicks = 0;  // the ticks in which at least one sounds
    std::int64_t coveredUpTo = 0;
    ListedNotes notes(track, channel);
    while (const std::optional<ListedNote> note = notes.next()) {
        const std::int64_t start = note->time;
        const std::int64_t end = start + std::max(note->duration, std::int32_t{0});
        if (measures.noteCount++ == 0) {
            coveredUpTo = start;
        }
        ++perKey[note->key & 0x7F];
        soundingTicks += end - start;
        const std::int64_t from = std::max(start, coveredUpTo);
        if (end > from) {
            coveredTicks += end - from;
            coveredUpTo = end;
        }
        for (int slice = sliceOf(start); slice <= sliceOf(std::max(start, end - 1)); ++slice) {
            sounds[static_cast<std::size_t>(slice)] = true;
        }
        // Chords arrive together: keep the highest note of each start.
        if (!part.line.empty() && part.line.back().tick == note->time) {
            part.line.back().key = std::max(part.line.back().key, int{note->key});
        } else {
            part.line.push_back({note->time, note->key});
        }
    }
    if (measures.noteCount == 0) {
        return part;
    }
    part.coverage =
        static_cast<double>(std::count(sounds.begin(), sounds.end(), true)) / coverageSlices;
    measures.voices = coveredTicks == 0
                          ? 1.0
                          : static_cast<double>(soundingTicks) / static_cast<double>(coveredTicks);
    measures.distinctKeys =
        static_cast<int>(std::count_if(perKey.begin(), perKey.end(), [](auto n) { return n > 0; }));
    measures.commonKeyShare = static_cast<double>(*std::max_element(perKey.begin(), perKey.end())) /
                              static_cast<double>(measures.noteCount);

    for (const LineNote& note : part.line) {
        ++perLineKey[static_cast<std::size_t>(note.key)];
    }
    measures.medianKey = medianOf(perLineKey, static_cast<std::int32_t>(part.line.size()));

    const std::size_t moves = part.line.size() - 1;
    if (moves > 0) {
        // The gaps met and how often, the first gapKinds different ones: a line of more
        // different gaps is far from even, whichever of them is the most common.
        std::array<std::pair<std::int32_t, std::size_t>, gapKinds> gaps{};
        std::size_t gapsMet = 0;
        std::array<std::int32_t, 4> kinds{}; // steps, small leaps, repeats, large leaps
        for (std::size_t index = 1; index < part.line.size(); ++index) {
            const int move = std::abs(part.line[index].key - part.line[index - 1].key);
            if (move == 0) {
                ++kinds[2];
            } else if (move <= 2) {
                ++kinds[0];
            } else if (move <= 5) {
                ++kinds[1];
            } else if (move > 7) {
                ++kinds[3];
            }
            const std::int32_t gap = part.line[index].tick - part.line[index - 1].tick;
            const auto met = std::find_if(gaps.begin(), gaps.begin() + gapsMet,
                                          [gap](const auto& kind) { return kind.first == gap; });
            if (met != gaps.begin() + gapsMet) {
                ++met->second;
            } else if (gapsMet < gapKinds) {
                gaps[gapsMet++] = {gap, 1};
            }
        }
        const auto share = [&](std::size_t count) {
            return static_cast<double>(count) / static_cast<double>(moves);
        };
        measures.stepShare = share(static_cast<std::size_t>(kinds[0]));
        measures.smallLeapShare = share(static_cast<std::size_t>(kinds[1]));
        measures.repeatShare = share(static_cast<std::size_t>(kinds[2]));
        measures.largeLeapShare = share(static_cast<std::size_t>(kinds[3]));
        std::size_t commonGap = 0;
        for (std::size_t kind = 0; kind < gapsMet; ++kind) {
            commonGap = std::max(commonGap, gaps[kind].second);
        }
        measures.evenRhythmShare = share(commonGap);
    }
    return part;
}

// The General MIDI program whose name the part shows, if any.
std::optional<int> programOf(const Part& part) {
    for (int program = 0; program < 128; ++program) {
        if (generalMidiProgramName(program) == part.instrumentName) {
            return program;
        }
    }
    return std::nullopt;
}

// How often an instrument plays the tune: 1 usually, 0.5 may, 0 almost never.
double instrumentAffinity(int program) {
    switch (program) {
    case 21: // accordion
    case 22: // harmonica
    case 41: // viola
    case 57: // trombone
    case 60: // French horn
    case 53: // voice oohs
    case 54: // synth voice
        return 0.75;
    case 40:  // violin
    case 56:  // trumpet
    case 59:  // muted trumpet
    case 109: // bagpipe
    case 110: // fiddle
    case 111: // shanai
        return 1.0;
    case 28: // muted guitar
    case 31: // guitar harmonics
    case 14: // tubular bells
    case 44: // tremolo strings
    case 45: // pizzicato strings
    case 46: // harp
    case 48: // string ensembles
    case 49:
    case 50:
    case 51:
    case 67: // baritone sax
    case 70: // bassoon
        return 0.25;
    case 43: // contrabass
    case 47: // timpani
    case 55: // orchestra hit
    case 58: // tuba
    case 87: // bass and lead
        return 0.0;
    default:
        break;
    }
    switch (program / 8) {
    case 4:  // bass
    case 11: // synth pad
    case 12: // synth effects
    case 14: // percussive
    case 15: // sound effects
        return 0.0;
    case 8:  // reed
    case 9:  // pipe
    case 10: // synth lead
        return 1.0;
    default: // pianos, chromatic percussion, organs, guitars, ensembles, brass, ethnic
        return 0.5;
    }
}

// What the track name says: 1 for a word of a tune, -1 for one of an accompaniment, 0 for
// neither (or both). A word counts when a word of the name begins with it, so "Melody 2" and
// "Arpeggio" count but "Harp" and "Contrabass" do not.
double nameAffinity(std::string_view name) {
    static constexpr std::array<std::string_view, 9> tuneWords = {
        "melod", "lead", "vocal", "voice", "tune", "solo", "theme", "main", "sing"};
    static constexpr std::array<std::string_view, 11> accompanimentWords = {
        "bass", "drum",   "perc",    "pad",    "chord", "rhythm",
        "arp",  "harmon", "backing", "accomp", "kick"};
    bool tune = false;
    bool accompaniment = false;
    std::size_t at = 0;
    while (at < name.size()) {
        const auto isLetter = [&](std::size_t i) {
            return std::isalpha(static_cast<unsigned char>(name[i])) != 0;
        };
        if (!isLetter(at)) {
            ++at;
            continue;
        }
        std::string word;
        for (; at < name.size() && isLetter(at); ++at) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(name[at])));
        }
        const auto begins = [&](std::string_view start) { return word.starts_with(start); };
        tune = tune || std::any_of(tuneWords.begin(), tuneWords.end(), begins);
        accompaniment = accompaniment ||
                        std::any_of(accompanimentWords.begin(), accompanimentWords.end(), begins);
    }
    return (tune ? 1.0 : 0.0) - (accompaniment ? 1.0 : 0.0);
}

// Whether two lines double each other: most starts shared, with the same pitch class.
bool doubles(const std::vector<LineNote>& a, const std::vector<LineNote>& b) {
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

// What scoring one part needs to know of the others.
struct SongContext {
    std::int32_t busiestNoteCount = 0;
    // Of this part: 0.5 at the average median key of the other pitched parts, rising to 1 at
    // registerSpan semitones above it and falling to 0 as far below. 1 for the only part.
    double height = 1.0;
};

double scoreOf(const MeasuredPart& part, const Part& listed, const SongContext& song) {
    const MelodyMeasures& m = part.measures;
    const double variety = clamp01((m.distinctKeys - 1.0) / (fullVarietyKeys - 1.0));
    const double noDominant = clamp01((0.75 - m.commonKeyShare) / 0.5);
    const double motion =
        clamp01((m.stepShare + 0.25 * m.smallLeapShare - m.largeLeapShare) / fullStepShare);
    const double notes = clamp01(static_cast<double>(m.noteCount) /
                                 std::max<double>(fullNoteCount, song.busiestNoteCount / 4.0));
    const std::optional<int> program = programOf(listed);
    const double instrument = program ? instrumentAffinity(*program) : 0.5;

    const double chords = clamp01((m.voices - 1.0) / 1.5);
    const double even = clamp01((m.evenRhythmShare - evenRhythmFree) / (1.0 - evenRhythmFree));
    const double low = clamp01((lowKeyFree - m.medianKey) / (lowKeyFree - lowKeyFull));

    const double points =
        weights.keyVariety * variety + weights.noDominantKey * noDominant +
        weights.stepwiseMotion * motion + weights.highRegister * song.height +
        weights.enoughNotes * notes + weights.coverage * part.coverage +
        weights.tuneInstrument * instrument + weights.tuneName * nameAffinity(listed.trackName) -
        weights.extraVoices * chords - weights.evenRhythm * even - weights.lowRegister * low;
    return std::clamp(points, 0.0, 100.0);
}

// The tick of a track's last event: the events come in time order.
std::int64_t lastTick(const TMidiTrack& track) {
    return track.EventCount() == 0 ? 0 : track.EventAt(track.EventCount() - 1)->time;
}

} // namespace

MelodyMeasures measureMelody(const TMidiTrack& track, int channel) {
    return measurePart(track, channel, lastTick(track)).measures;
}

MelodyScores scoreMelodyParts(TrackList tracks, std::span<const Part> parts) {
    MelodyScores result;
    result.scores.assign(parts.size(), 0.0);
    std::vector<std::size_t> pitched;
    std::vector<MeasuredPart> measured(parts.size());
    // The song runs from tick 0 to the last event of any track.
    std::int64_t songEnd = 0;
    for (const TMidiTrack* track : tracks) {
        songEnd = std::max(songEnd, lastTick(*track));
    }
    SongContext song;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        if (part.channel == percussionChannel) {
            continue;
        }
        measured[index] = measurePart(*tracks[static_cast<std::size_t>(part.track)], part.channel,
                                      songEnd, part.noteCount);
        const MelodyMeasures& m = measured[index].measures;
        if (m.noteCount == 0) {
            continue;
        }
        pitched.push_back(index);
        song.busiestNoteCount = std::max(song.busiestNoteCount, m.noteCount);
    }

    double keySum = 0.0;
    for (const std::size_t index : pitched) {
        keySum += measured[index].measures.medianKey;
    }
    for (const std::size_t index : pitched) {
        const double key = measured[index].measures.medianKey;
        SongContext context = song;
        if (pitched.size() > 1) {
            const double others = (keySum - key) / (static_cast<double>(pitched.size()) - 1.0);
            context.height = clamp01(0.5 + (key - others) / (2.0 * registerSpan));
        }
        result.scores[index] = scoreOf(measured[index], parts[index], context);
    }

    // Parts doubling each other share the highest score among them, so that a doubled tune
    // loses nothing to its copy and the copy is no rival.
    std::vector<std::size_t> group(parts.size());
    std::iota(group.begin(), group.end(), std::size_t{0});
    for (std::size_t a = 0; a < pitched.size(); ++a) {
        for (std::size_t b = a + 1; b < pitched.size(); ++b) {
            if (group[pitched[b]] == pitched[b] &&
                doubles(measured[pitched[a]].line, measured[pitched[b]].line)) {
                group[pitched[b]] = group[pitched[a]];
            }
        }
    }
    std::vector<double> groupScore(parts.size(), 0.0);
    for (const std::size_t index : pitched) {
        groupScore[group[index]] = std::max(groupScore[group[index]], result.scores[index]);
    }
    for (const std::size_t index : pitched) {
        result.scores[index] = groupScore[group[index]];
    }

    for (const std::size_t index : pitched) {
        const auto earlier = [&] {
            const Part& other = parts[*result.suggestion];
            return std::tie(parts[index].track, parts[index].channel) <
                   std::tie(other.track, other.channel);
        };
        const double score = result.scores[index];
        if (!result.suggestion || score > result.scores[*result.suggestion] ||
            (score == result.scores[*result.suggestion] && earlier())) {
            result.suggestion = index;
        }
    }
    if (result.suggestion) {
        double rival = -1.0;
        for (const std::size_t index : pitched) {
            if (group[index] != group[*result.suggestion]) {
                rival = std::max(rival, result.scores[index]);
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
