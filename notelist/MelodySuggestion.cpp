// The melody suggestion: a score of register, note count and polyphony for each part.
#include "notelist/MelodySuggestion.h"

#include "notelist/GeneralMidi.h"
#include "notelist/ListedNotes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace ringscribe {

namespace {

// A tune is carried by one voice high enough to be heard above the accompaniment, and it is
// busy: that is what sets it apart from the bass (low), block chords and pads (several voices)
// and a sparse counter-melody (few notes). Doubling the notes counts as much as an octave
// higher, so a bass line two octaves below the tune needs four times its notes to outscore it.
// Each voice beyond one costs two octaves, so block chords of three lose four octaves and need
// sixteen times the notes of a single line in their register to outscore it. Percussion never
// counts: its keys name drums, not pitches.
constexpr double semitonesPerDoubling = 12.0;
constexpr double semitonesPerExtraVoice = 24.0;

double median(std::vector<int> keys) {
    if (keys.empty()) {
        return 0.0;
    }
    std::sort(keys.begin(), keys.end());
    const std::size_t middle = keys.size() / 2;
    if (keys.size() % 2 == 1) {
        return keys[middle];
    }
    return (keys[middle - 1] + keys[middle]) / 2.0;
}

// The sum of the notes' lengths over the length of their union, in ticks. A length below zero
// (a note longer than the tick counter's range, wrapped) sounds for no time here.
double averageVoices(std::vector<std::pair<std::int64_t, std::int64_t>> spans) {
    std::sort(spans.begin(), spans.end());
    std::int64_t sounding = 0;
    std::int64_t covered = 0;
    std::int64_t coveredUpTo = std::numeric_limits<std::int64_t>::min();
    for (const auto& [start, end] : spans) {
        sounding += end - start;
        const std::int64_t from = std::max(start, coveredUpTo);
        if (end > from) {
            covered += end - from;
            coveredUpTo = end;
        }
    }
    return covered == 0 ? 1.0 : static_cast<double>(sounding) / static_cast<double>(covered);
}

} // namespace

MelodyMeasures measureMelody(const TMidiTrack& track, int channel) {
    const auto notes = partNotes(track, channel);
    std::vector<int> keys;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (const TMidiEvent* note : notes) {
        keys.push_back(note->data1);
        const std::int64_t start = note->time;
        spans.emplace_back(start, start + std::max(note->duration, std::int32_t{0}));
    }
    return {static_cast<std::int32_t>(notes.size()), median(std::move(keys)),
            averageVoices(std::move(spans))};
}

double melodyScore(const MelodyMeasures& measures) {
    if (measures.noteCount == 0) {
        return -std::numeric_limits<double>::infinity();
    }
    return measures.medianKey + semitonesPerDoubling * std::log2(measures.noteCount) -
           semitonesPerExtraVoice * (measures.voices - 1.0);
}

std::optional<std::size_t> suggestMelody(TrackList tracks, std::span<const Part> parts) {
    std::optional<std::size_t> best;
    double bestScore = 0.0;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        if (part.id.channel == percussionChannel) {
            continue;
        }
        const double score = melodyScore(
            measureMelody(*tracks[static_cast<std::size_t>(part.id.track)], *part.id.channel));
        const auto earlier = [&] {
            const PartId& other = parts[*best].id;
            return std::tie(part.id.track, part.id.channel) < std::tie(other.track, other.channel);
        };
        if (!best || score > bestScore || (score == bestScore && earlier())) {
            best = index;
            bestScore = score;
        }
    }
    return best;
}

} // namespace ringscribe
