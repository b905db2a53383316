// The measures of a part's notes: one walk that keeps nothing per note.
#include "notelist/MelodyMeasures.h"

#include "midi/StatusBytes.h"
#include "notelist/ListedNotes.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace ringscribe {

namespace {

// The different gaps between starts counted per line.
constexpr std::size_t gapKinds = 16;

// The two middle keys of keys counted per key added, for a median of half of it: for an odd
// count, the middle key twice. 0 without keys.
std::int16_t middleKeySumOf(const std::array<std::int32_t, 128>& perKey, std::int32_t count) {
    if (count == 0) {
        return 0;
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
            return static_cast<std::int16_t>(*lowerKey + key);
        }
    }
    return 0;
}

// What the line's notes give, taken one at a time in time order.
class LineMeasures {
public:
    void take(const OpeningNote& note, LineOpening& opening) {
        if (opening.count < lineOpeningNotes) {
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

    void fill(MeasureCounts& counts) const {
        counts.middleKeySum = middleKeySumOf(perKey_, count_);
        counts.lineNotes = count_;
        counts.steps = moves_[step];
        counts.smallLeaps = moves_[smallLeap];
        counts.repeats = moves_[repeat];
        counts.largeLeaps = moves_[largeLeap];
        for (std::size_t kind = 0; kind < gapsMet_; ++kind) {
            counts.commonGaps = std::max(counts.commonGaps, gaps_[kind].second);
        }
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
    OpeningNote previous_{};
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
        if (part_.counts.noteCount++ == 0) {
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
        latest_ = OpeningNote{time, key};
    }

    // Completes the part's counts; the part stays in the walk.
    const MeasuredPart& finish() {
        MeasureCounts& counts = part_.counts;
        if (!latest_) {
            return part_;
        }
        line_.take(*latest_, part_.opening);
        line_.fill(counts);
        counts.coveredSlices =
            static_cast<std::uint8_t>(std::count(sounds_.begin(), sounds_.end(), true));
        counts.voices = coveredTicks_ == 0 ? 1.0
                                           : static_cast<double>(soundingTicks_) /
                                                 static_cast<double>(coveredTicks_);
        counts.distinctKeys = static_cast<std::uint8_t>(
            std::count_if(perKey_.begin(), perKey_.end(), [](auto n) { return n > 0; }));
        counts.commonKeyNotes = *std::max_element(perKey_.begin(), perKey_.end());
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
    std::optional<OpeningNote> latest_;
};

} // namespace

MelodyMeasures measuresOf(const MeasureCounts& counts) {
    MelodyMeasures measures;
    measures.noteCount = counts.noteCount;
    measures.medianKey = counts.middleKeySum / 2.0;
    if (counts.noteCount == 0) {
        return measures;
    }
    measures.voices = counts.voices;
    measures.distinctKeys = counts.distinctKeys;
    measures.commonKeyShare =
        static_cast<double>(counts.commonKeyNotes) / static_cast<double>(counts.noteCount);
    if (counts.lineNotes < 2) {
        return measures;
    }
    const auto share = [&](std::int32_t n) {
        return static_cast<double>(n) / static_cast<double>(counts.lineNotes - 1);
    };
    measures.stepShare = share(counts.steps);
    measures.smallLeapShare = share(counts.smallLeaps);
    measures.repeatShare = share(counts.repeats);
    measures.largeLeapShare = share(counts.largeLeaps);
    measures.evenRhythmShare = share(counts.commonGaps);
    return measures;
}

double coverageOf(const MeasureCounts& counts) {
    return static_cast<double>(counts.coveredSlices) / coverageSlices;
}

MelodyMeasures measureMelody(const TMidiTrack& track, int channel) {
    PartWalk walk(track.totalTicks());
    ListedNotes notes(track, channel);
    while (const std::optional<ListedNote> note = notes.next()) {
        walk.take(note->time, note->duration, note->key & 0x7F);
    }
    return measuresOf(walk.finish().counts);
}

void measureTrack(const TMidiTrack& track, const std::array<bool, status::channelCount>& channels,
                  std::int64_t songEnd,
                  const std::function<void(int channel, const MeasuredPart& part)>& measured) {
    std::array<std::optional<PartWalk>, status::channelCount> walks;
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
    for (std::size_t channel = 0; channel < walks.size(); ++channel) {
        if (walks[channel]) {
            measured(static_cast<int>(channel) + 1, walks[channel]->finish());
        }
    }
}

} // namespace ringscribe
