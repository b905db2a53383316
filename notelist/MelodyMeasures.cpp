// The measures of a part's notes: one walk that keeps nothing per note.
#include "notelist/MelodyMeasures.h"

#include "midi/StatusBytes.h"
#include "notelist/ListedNotes.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace ringscribe {

namespace {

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

// The lowest key with more than `below` of the keys counted per key at or below it.
int keyAbove(const std::array<std::int32_t, 128>& perKey, std::int32_t below) {
    std::int32_t seen = 0;
    for (int key = 0; key < 128; ++key) {
        seen += perKey[static_cast<std::size_t>(key)];
        if (seen > below) {
            return key;
        }
    }
    return 127;
}

// What the line's notes give, taken one at a time in time order.
class LineMeasures {
public:
    void take(const OpeningNote& note, LineOpening& opening) {
        if (opening.count < lineOpeningNotes) {
            opening.notes[opening.count++] = note;
        }
        ++perKey_[static_cast<std::size_t>(note.key)];
        if (count_ > 0) {
            const int move = std::abs(note.key - recentKeys_[0]);
            ++moves_[move == 0   ? repeat
                     : move <= 2 ? step
                     : move <= 5 ? smallLeap
                     : move <= 7 ? fifth
                                 : largeLeap];
        }
        // Every period at once, the unused period of one too, in a loop of fixed length the
        // compiler turns into a few vector compares: a period longer than the notes so far finds
        // noKey there.
        for (std::size_t back = 0; back < maxRiffPeriod; ++back) {
            periodMatches_[back] += recentKeys_[back] == note.key ? 1 : 0;
        }
        std::copy_backward(recentKeys_.begin(), recentKeys_.end() - 1, recentKeys_.end());
        recentKeys_[0] = note.key;
        ++count_;
    }

    void fill(MeasureCounts& counts) const {
        counts.middleKeySum = middleKeySumOf(perKey_, count_);
        counts.span = static_cast<std::uint8_t>(keyAbove(perKey_, count_ - count_ / 10 - 1) -
                                                keyAbove(perKey_, count_ / 10));
        counts.lineNotes = count_;
        counts.steps = moves_[step];
        counts.smallLeaps = moves_[smallLeap];
        counts.largeLeaps = moves_[largeLeap];
        // The period whose matches make the largest share of the notes it can be checked on.
        double best = -1.0;
        for (int period = 2; period <= maxRiffPeriod && period < count_; ++period) {
            const std::int32_t matches = periodMatches_[static_cast<std::size_t>(period - 1)];
            const double share = static_cast<double>(matches) / (count_ - period);
            if (share > best) {
                best = share;
                counts.riffNotes = matches;
                counts.riffPeriod = static_cast<std::uint8_t>(period);
            }
        }
    }

private:
    enum Move : std::size_t { repeat, step, smallLeap, fifth, largeLeap };

    std::array<std::int32_t, 128> perKey_{};
    std::int32_t count_ = 0;
    std::array<std::int32_t, 5> moves_{};
    static constexpr int noKey = -1;
    // The keys of the last maxRiffPeriod notes, the latest first (noKey before the first notes),
    // and for each period, at its index less one, the notes on the key that many notes before.
    std::array<int, maxRiffPeriod> recentKeys_ = [] {
        std::array<int, maxRiffPeriod> keys{};
        keys.fill(noKey);
        return keys;
    }();
    std::array<std::int32_t, maxRiffPeriod> periodMatches_{};
};

// Where a part's line lies in the song's height slices: each slice counted once for the part,
// with the key of its first line note to sound there. Both walks cover alike, so that the second
// knows which of the part's own keys the first counted in a slice.
class LineCover {
public:
    // What covering a line note's slices gave: the first slice newly covered (past `last` when
    // none), and the part's own key counted in the note's first slice.
    struct Covered {
        int from;
        int ownKey;
    };

    Covered cover(int first, int last, int key) {
        const int from = std::max(first, upTo_ + 1);
        const int ownKey = from == first ? key : addedKey_;
        if (from <= last) {
            addedKey_ = key;
            upTo_ = last;
            slices_ += last - from + 1;
        }
        return {from, ownKey};
    }
    std::int32_t slices() const noexcept { return slices_; }

private:
    int upTo_ = -1;
    int addedKey_ = 0;
    std::int32_t slices_ = 0;
};

// The first walk over a part: its line, the highest key of each start, counted into the song's
// slices, and nothing else.
class LineCount {
public:
    explicit LineCount(SongSlices& slices) : slices_(slices) {}

    void take(std::int32_t time, std::int32_t duration, int key) {
        const std::int64_t end = std::int64_t{time} + std::max(duration, std::int32_t{0});
        if (started_ && time == tick_) {
            if (key > key_) {
                key_ = key;
                end_ = end;
            }
            return;
        }
        finish();
        started_ = true;
        tick_ = time;
        key_ = key;
        end_ = end;
    }

    // Counts the line note of the latest start.
    void finish() {
        if (!started_) {
            return;
        }
        const int first = slices_.sliceOf(tick_);
        const int last = std::max(first, slices_.sliceOf(end_ - 1));
        const LineCover::Covered covered = cover_.cover(first, last, key_);
        if (covered.from <= last) {
            slices_.add(covered.from, last, key_);
        }
        started_ = false;
    }

private:
    SongSlices& slices_;
    LineCover cover_;
    bool started_ = false;
    std::int32_t tick_ = 0;
    int key_ = 0;
    std::int64_t end_ = 0;
};

// Measures one part from its notes, taken one at a time in time order, in a song of `slices`
// (its start is tick 0). Nothing is kept per note, so that a long song costs no more memory. A
// length below zero (a note longer than the tick counter's range, wrapped) sounds for no time
// here.
class PartWalk {
public:
    explicit PartWalk(const SongSlices& slices)
        : slices_(slices),
          slicesPerTick_(
              slices.songEnd() > 0 ? coverageSlices / static_cast<double>(slices.songEnd()) : 0.0) {
    }

    void take(std::int32_t time, std::int32_t duration, int key, int velocity) {
        if (latest_ && latest_->tick == time) {
            if (keysAtLatest_.test(static_cast<std::size_t>(key))) {
                return;
            }
        } else {
            keysAtLatest_.reset();
        }
        keysAtLatest_.set(static_cast<std::size_t>(key));
        const std::int64_t start = time;
        const std::int64_t end = start + std::max(duration, std::int32_t{0});
        MeasureCounts& counts = part_.counts;
        if (counts.noteCount++ == 0) {
            coveredUpTo_ = start;
        }
        if (velocity > 0) {
            ++counts.soundingNotes;
            if (duration <= cueTicks && velocity <= cueVelocity) {
                ++counts.cueNotes;
            }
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
        extendLine(time, key, end);
    }

    // Completes the part's counts; the part stays in the walk.
    const MeasuredPart& finish() {
        MeasureCounts& counts = part_.counts;
        if (!latest_) {
            return part_;
        }
        takeLineNote();
        closeStart(std::numeric_limits<std::int64_t>::max());
        line_.fill(counts);
        if (slices_.soundingSlices() > 0) {
            counts.presence =
                static_cast<float>(cover_.slices()) / static_cast<float>(slices_.soundingSlices());
        }
        counts.coveredSlices =
            static_cast<std::uint8_t>(std::count(sounds_.begin(), sounds_.end(), true));
        counts.struckVoices = struckCovered_ == 0
                                  ? 1.0F
                                  : static_cast<float>(static_cast<double>(struckSounding_) /
                                                       static_cast<double>(struckCovered_));
        counts.voices = coveredTicks_ == 0
                            ? 1.0F
                            : static_cast<float>(static_cast<double>(soundingTicks_) /
                                                 static_cast<double>(coveredTicks_));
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

    // Takes a note, ending at `end`, into the line: the highest key of each start.
    void extendLine(std::int32_t time, int key, std::int64_t end) {
        if (latest_ && latest_->tick == time) {
            endsAtLatest_.push_back(end);
            if (key > latest_->key) {
                latest_->key = key;
                latestEnd_ = end;
            }
            return;
        }
        if (latest_) {
            takeLineNote();
            closeStart(time);
        }
        latest_ = OpeningNote{time, key};
        latestEnd_ = end;
        endsAtLatest_.push_back(end);
    }

    // The notes of the latest start sound, cut at the start `next`, for struckVoices; the line's
    // note is held up to it.
    void closeStart(std::int64_t next) {
        part_.counts.longestHeld =
            std::max(part_.counts.longestHeld, std::min(latestEnd_, next) - latest_->tick);
        std::int64_t longest = latest_->tick;
        for (const std::int64_t end : endsAtLatest_) {
            const std::int64_t cut = std::min(end, next);
            struckSounding_ += cut - latest_->tick;
            longest = std::max(longest, cut);
        }
        struckCovered_ += longest - latest_->tick;
        endsAtLatest_.clear();
    }

    // The line note of the latest start is final: it joins the line and is measured against
    // the parts sounding in its first slice.
    void takeLineNote() {
        line_.take(*latest_, part_.opening);
        const int first = slices_.sliceOf(latest_->tick);
        const int last = std::max(first, slices_.sliceOf(latestEnd_ - 1));
        const int ownKey = cover_.cover(first, last, latest_->key).ownKey;
        const std::int32_t others = slices_.partsIn(first) - 1;
        if (others > 0) {
            MeasureCounts& counts = part_.counts;
            ++counts.accompaniedNotes;
            counts.heightAboveOthers +=
                static_cast<float>(latest_->key - (slices_.keySumIn(first) - ownKey) / others);
        }
    }

    const SongSlices& slices_;
    double slicesPerTick_;
    MeasuredPart part_;
    std::array<std::int32_t, 128> perKey_{};
    std::array<bool, coverageSlices> sounds_{};
    std::int64_t soundingTicks_ = 0; // the sum of the notes' lengths
    std::int64_t coveredTicks_ = 0;  // the ticks in which at least one sounds
    std::int64_t coveredUpTo_ = 0;
    LineMeasures line_;
    // The line's note of the latest start, which a later note of the same start (a chord) may
    // still raise, where it ends, and the keys started there so far.
    std::optional<OpeningNote> latest_;
    std::int64_t latestEnd_ = 0;
    std::bitset<128> keysAtLatest_;
    std::vector<std::int64_t> endsAtLatest_; // the ends of the notes of the latest start
    std::int64_t struckSounding_ = 0;        // see MelodyMeasures::struckVoices
    std::int64_t struckCovered_ = 0;
    LineCover cover_;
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
    measures.struckVoices = counts.struckVoices;
    measures.soundingNotes = counts.soundingNotes;
    measures.cueNotes = counts.cueNotes;
    if (counts.accompaniedNotes > 0) {
        measures.heightWithOthers =
            counts.heightAboveOthers / (12.0 * static_cast<double>(counts.accompaniedNotes));
    }
    measures.presence = counts.presence;
    measures.span = counts.span / 12.0;
    if (counts.lineNotes > 0) {
        measures.aloneShare = 1.0 - static_cast<double>(counts.accompaniedNotes) /
                                        static_cast<double>(counts.lineNotes);
    }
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
    measures.largeLeapShare = share(counts.largeLeaps);
    if (counts.riffPeriod > 0) {
        measures.riffShare = static_cast<double>(counts.riffNotes) /
                             static_cast<double>(counts.lineNotes - counts.riffPeriod);
    }
    return measures;
}

double coverageOf(const MeasureCounts& counts) {
    return static_cast<double>(counts.coveredSlices) / coverageSlices;
}

SongSlices::SongSlices(std::int64_t songEnd)
    : songEnd_(songEnd),
      slicesPerTick_(songEnd > 0 ? heightSlices / static_cast<double>(songEnd) : 0.0),
      parts_(heightSlices + 1, 0), keySums_(heightSlices + 1, 0.0) {}

int SongSlices::sliceOf(std::int64_t tick) const {
    return static_cast<int>(
        std::clamp(static_cast<double>(tick) * slicesPerTick_, 0.0, heightSlices - 1.0));
}

void SongSlices::add(int first, int last, int key) {
    parts_[static_cast<std::size_t>(first)] += 1;
    parts_[static_cast<std::size_t>(last) + 1] -= 1;
    keySums_[static_cast<std::size_t>(first)] += key;
    keySums_[static_cast<std::size_t>(last) + 1] -= key;
}

void SongSlices::settle() {
    std::partial_sum(parts_.begin(), parts_.end(), parts_.begin());
    soundingSlices_ = static_cast<std::int32_t>(
        std::count_if(parts_.begin(), parts_.end() - 1, [](std::int32_t n) { return n > 0; }));
    std::partial_sum(keySums_.begin(), keySums_.end(), keySums_.begin());
}

namespace {

// Calls `take` with each note of the channels asked for, in track order.
template <typename Walk, typename Take>
void walkTrack(const TMidiTrack& track,
               std::array<std::optional<Walk>, status::channelCount>& walks, Take take) {
    track.forEachEvent([&](const TMidiEvent& event) {
        // Half the events of a song are note-offs: passed over before the listing rule, which
        // takes no event without a length, is called.
        if (!event.hasNoteLength() || !ListedNotes::lists(event)) {
            return;
        }
        std::optional<Walk>& walk =
            walks[static_cast<std::size_t>(status::channelOf(event.status))];
        if (walk) {
            take(*walk, event);
        }
    });
}

} // namespace

void countTrackLines(const TMidiTrack& track,
                     const std::array<bool, status::channelCount>& channels, SongSlices& slices) {
    std::array<std::optional<LineCount>, status::channelCount> lines;
    for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        if (channels[channel]) {
            lines[channel].emplace(slices);
        }
    }
    walkTrack(track, lines, [](LineCount& line, const TMidiEvent& event) {
        line.take(event.time, event.duration, event.data1 & 0x7F);
    });
    for (std::optional<LineCount>& line : lines) {
        if (line) {
            line->finish();
        }
    }
}

void measureTrack(const TMidiTrack& track, const std::array<bool, status::channelCount>& channels,
                  const SongSlices& slices,
                  const std::function<void(int channel, const MeasuredPart& part)>& measured) {
    std::array<std::optional<PartWalk>, status::channelCount> walks;
    for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        if (channels[channel]) {
            walks[channel].emplace(slices);
        }
    }
    walkTrack(track, walks, [](PartWalk& walk, const TMidiEvent& event) {
        walk.take(event.time, event.duration, event.data1 & 0x7F, event.data2);
    });
    for (std::size_t channel = 0; channel < walks.size(); ++channel) {
        if (walks[channel]) {
            measured(static_cast<int>(channel) + 1, walks[channel]->finish());
        }
    }
}

MelodyMeasures measureMelody(const TMidiTrack& track, int channel) {
    std::array<bool, status::channelCount> channels{};
    channels[static_cast<std::size_t>(channel - 1)] = true;
    SongSlices slices(track.totalTicks());
    countTrackLines(track, channels, slices);
    slices.settle();
    MeasureCounts counts;
    measureTrack(track, channels, slices,
                 [&counts](int, const MeasuredPart& part) { counts = part.counts; });
    return measuresOf(counts);
}

} // namespace ringscribe
