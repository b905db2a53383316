// The melody suggestion: a score of what marks a part as the tune or as an accompaniment.
#include "notelist/MelodySuggestion.h"

#include "midi/StatusBytes.h"
#include "notelist/GeneralMidi.h"
#include "notelist/ListedNotes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <numeric>
#include <optional>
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
// on a start of the other with the same key or one a whole number of octaves away, within the
// first doublingNotes starts of each.
constexpr double doublingShare = 0.9;
constexpr std::size_t doublingNotes = 256;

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

// The opening of a part's line: its first doublingNotes notes, by which parts are compared
// for doubling.
struct LineOpening {
    std::array<LineNote, doublingNotes> notes{};
    std::size_t count = 0;
};

// A part's measures, with what scoring the parts against each other needs besides.
struct MeasuredPart {
    MelodyMeasures measures;
    LineOpening opening;
    // The share of the song's coverageSlices equal slices in which the part sounds.
    double coverage = 0.0;
};

// What the line's notes give, taken one at a time in time order.
class LineMeasures {
public:
    void take(const LineNote& note, LineOpening& opening) {
        if (opening.count < doublingNotes) {
            opening.notes[opening.count++] = note;
        }
        ++perKey_[static_cast<std::size_t>(note.key)];
        if (count_++ > 0) {
            const int move = std::abs(note.key - previous_.key);
            ++moves_[move == 0   ? repeat
                     : move <= 2 ? step
                     : move <= 5 ? smallLeap
                     : move <= 7 ? fifth
                                 : largeLeap];
            countGap(std::int64_t{note.tick} - previous_.tick);
        }
        previous_ = note;
    }

    void fill(MelodyMeasures& measures) const {
        measures.medianKey = medianOf(perKey_, count_);
        if (count_ < 2) {
            return;
        }
        const auto share = [&](std::int32_t n) {
            return static_cast<double>(n) / static_cast<double>(count_ - 1);
        };
        measures.stepShare = share(moves_[step]);
        measures.smallLeapShare = share(moves_[smallLeap]);
        measures.repeatShare = share(moves_[repeat]);
        measures.largeLeapShare = share(moves_[largeLeap]);
        std::int32_t commonGap = 0;
        for (std::size_t kind = 0; kind < gapsMet_; ++kind) {
            commonGap = std::max(commonGap, gaps_[kind].second);
        }
        measures.evenRhythmShare = share(commonGap);
    }

private:
    enum Move : std::size_t { repeat, step, smallLeap, fifth, largeLeap };

    // Counts the first gapKinds different gaps only: a line of more different gaps is far from
    // even, whichever of them is the most common.
    void countGap(std::int64_t gap) {
        const auto end = gaps_.begin() + static_cast<std::ptrdiff_t>(gapsMet_);
        const auto met =
            std::find_if(gaps_.begin(), end, [gap](const auto& kind) { return kind.first == gap; });
        if (met != end) {
            ++met->second;
        } else if (gapsMet_ < gapKinds) {
            gaps_[gapsMet_++] = {gap, 1};
        }
    }

    std::array<std::int32_t, 128> perKey_{};
    std::int32_t count_ = 0;
    LineNote previous_{};
    std::array<std::int32_t, 5> moves_{};
    std::array<std::pair<std::int64_t, std::int32_t>, gapKinds> gaps_{};
    std::size_t gapsMet_ = 0;
};

// Measures one part from its notes, taken one at a time in time order, in a song that ends at
// `songEnd` (its start is tick 0). Nothing is kept per note, so that a long song costs no more
// memory. A length below zero (a note longer than the tick counter's range, wrapped) sounds for
// no time here.
class PartWalk {
public:
    explicit PartWalk(std::int64_t songEnd)
        : slicesPerTick_(songEnd > 0 ? coverageSlices / static_cast<double>(songEnd) : 0.0) {}

    void take(std::int32_t time, std::int32_t duration, int key) {
        const std::int64_t start = time;
        const std::int64_t end = start + std::max(duration, std::int32_t{0});
        if (part_.measures.noteCount++ == 0) {
            coveredUpTo_ = start;
        }
        ++perKey_[static_cast<std::size_t>(key)];
        soundingTicks_ += end - start;
        const std::int64_t from = std::max(start, coveredUpTo_);
        if (end > from) {
            coveredTicks_ += end - from;
            coveredUpTo_ = end;
        }
        for (int slice = sliceOf(start); slice <= sliceOf(std::max(start, end - 1)); ++slice) {
            sounds_[static_cast<std::size_t>(slice)] = true;
        }
        if (latest_ && latest_->tick == time) {
            latest_->key = std::max(latest_->key, key);
            return;
        }
        if (latest_) {
            line_.take(*latest_, part_.opening);
        }
        latest_ = LineNote{time, key};
    }

    MeasuredPart finish() {
        MelodyMeasures& measures = part_.measures;
        if (!latest_) {
            return part_;
        }
        line_.take(*latest_, part_.opening);
        line_.fill(measures);
        part_.coverage =
            static_cast<double>(std::count(sounds_.begin(), sounds_.end(), true)) / coverageSlices;
        measures.voices = coveredTicks_ == 0 ? 1.0
                                             : static_cast<double>(soundingTicks_) /
                                                   static_cast<double>(coveredTicks_);
        measures.distinctKeys = static_cast<int>(
            std::count_if(perKey_.begin(), perKey_.end(), [](auto n) { return n > 0; }));
        measures.commonKeyShare =
            static_cast<double>(*std::max_element(perKey_.begin(), perKey_.end())) /
            static_cast<double>(measures.noteCount);
        return part_;
    }

private:
    // Clamped before the conversion, so that no tick, however far out, overflows it.
    int sliceOf(std::int64_t tick) const {
        return static_cast<int>(
            std::clamp(static_cast<double>(tick) * slicesPerTick_, 0.0, coverageSlices - 1.0));
    }

    double slicesPerTick_;
    MeasuredPart part_;
    std::array<std::int32_t, 128> perKey_{};
    std::array<bool, coverageSlices> sounds_{};
    std::int64_t soundingTicks_ = 0; // the sum of the notes' lengths
    std::int64_t coveredTicks_ = 0;  // the ticks in which at least one sounds
    std::int64_t coveredUpTo_ = 0;
    LineMeasures line_;
    // The line's note of the latest start, which a later note of the same start (a chord) may
    // still raise.
    std::optional<LineNote> latest_;
};

// Measures the parts of the channels (1 to 16) asked for, in one walk over the track: a
// format 0 file holds every part in one track. Takes the notes ListedNotes takes.
std::array<std::optional<MeasuredPart>, 16>
measureTrack(const TMidiTrack& track, const std::array<bool, 16>& channels, std::int64_t songEnd) {
    std::array<std::optional<PartWalk>, 16> walks;
    for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        if (channels[channel]) {
            walks[channel].emplace(songEnd);
        }
    }
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (!ListedNotes::lists(event)) {
            continue;
        }
        std::optional<PartWalk>& walk =
            walks[static_cast<std::size_t>(status::channelOf(event.status))];
        if (walk) {
            walk->take(event.time, event.duration, event.data1 & 0x7F);
        }
    }
    std::array<std::optional<MeasuredPart>, 16> measured;
    for (std::size_t channel = 0; channel < walks.size(); ++channel) {
        if (walks[channel]) {
            measured[channel] = walks[channel]->finish();
        }
    }
    return measured;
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

// How often an instrument plays the tune: 1 usually, 0.5 may, 0 almost never, with steps
// between for single instruments that lean one way within their family (a viola or a horn
// plays inner parts more often than a violin or a trumpet; a harp or string ensemble mostly
// accompanies).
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

// Whether two lines double each other, judged on their openings: most starts shared, with
// the same pitch class.
bool doubles(const LineOpening& a, const LineOpening& b) {
    const std::size_t longer = std::max(a.count, b.count);
    const std::size_t shorter = std::min(a.count, b.count);
    if (longer == 0 || static_cast<double>(shorter) < doublingShare * static_cast<double>(longer)) {
        return false;
    }
    std::size_t matches = 0;
    for (std::size_t i = 0, j = 0; i < a.count && j < b.count;) {
        if (a.notes[i].tick < b.notes[j].tick) {
            ++i;
        } else if (b.notes[j].tick < a.notes[i].tick) {
            ++j;
        } else {
            matches += (a.notes[i].key - b.notes[j].key) % 12 == 0 ? 1 : 0;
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
    PartWalk walk(lastTick(track));
    ListedNotes notes(track, channel);
    while (const std::optional<ListedNote> note = notes.next()) {
        walk.take(note->time, note->duration, note->key & 0x7F);
    }
    return walk.finish().measures;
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
    for (std::size_t track = 0; track < tracks.size(); ++track) {
        std::array<bool, 16> channels{};
        bool any = false;
        for (const Part& part : parts) {
            if (static_cast<std::size_t>(part.track) == track &&
                part.channel != percussionChannel) {
                channels[static_cast<std::size_t>(part.channel - 1)] = true;
                any = true;
            }
        }
        if (!any) {
            continue;
        }
        auto ofChannels = measureTrack(*tracks[track], channels, songEnd);
        for (std::size_t index = 0; index < parts.size(); ++index) {
            const Part& part = parts[index];
            if (static_cast<std::size_t>(part.track) != track ||
                part.channel == percussionChannel) {
                continue;
            }
            measured[index] = *ofChannels[static_cast<std::size_t>(part.channel - 1)];
            const MelodyMeasures& m = measured[index].measures;
            if (m.noteCount > 0) {
                pitched.push_back(index);
                song.busiestNoteCount = std::max(song.busiestNoteCount, m.noteCount);
            }
        }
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
                doubles(measured[pitched[a]].opening, measured[pitched[b]].opening)) {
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
