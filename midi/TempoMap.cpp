// The tempo map: walking the stretches between tempo changes.
#include "midi/TempoMap.h"

#include <algorithm>
#include <limits>

namespace ringscribe {

// Filters and orders the changes once; the lookups below are binary searches that rely on this
// order and never check it again.
TempoMap::TempoMap(double initial, std::vector<TempoChange> changes)
    : initial_(initial), changes_(std::move(changes)) {
    // The negated comparison drops a NaN length along with zero and negative ones, so afterwards
    // only initial_ can lack a length.
    std::erase_if(changes_, [](const TempoChange& change) {
        return change.tick < 0 || !(change.microsPerTick > 0.0);
    });
    // Must be stable: changes at one tick keep their given order, which lets the last one win.
    std::stable_sort(changes_.begin(), changes_.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
}

// A change exactly at `position` counts as already in force: with changes at ticks 0, 480 and 480,
// position 480 gives 3, and lengthBefore(3) is the second 480's length.
std::size_t TempoMap::nextChangeAfter(double position) const noexcept {
    const auto next =
        std::upper_bound(changes_.begin(), changes_.end(), position,
                         [](double at, const TempoChange& change) { return at < change.tick; });
    return static_cast<std::size_t>(next - changes_.begin());
}

double TempoMap::lengthBefore(std::size_t next) const noexcept {
    return next == 0 ? initial_ : changes_[next - 1].microsPerTick;
}

// Within one stretch the position moves by micros ÷ tick length, as a single tempo has it; a
// stretch is left only once the time has reached its end.
double TempoMap::advance(double from, double micros) const noexcept {
    double position = from;
    double left = micros;
    for (std::size_t next = nextChangeAfter(from);; ++next) {
        const double length = lengthBefore(next);
        if (length <= 0.0) {
            return position;
        }
        if (next < changes_.size()) {
            const double boundary = changes_[next].tick;
            const double span = (boundary - position) * length;
            // Time that just reaches the boundary crosses it, so changes sharing a tick are passed
            // with a span of 0. With 1000 a tick, then 500 from tick 100, advance(0, 150000) uses
            // 100000 to reach tick 100 and ends at 200.
            if (left >= span) {
                position = boundary;
                left -= span;
                continue;
            }
        }
        return position + left / length;
    }
}

double TempoMap::microsBetween(double from, double to) const noexcept {
    double micros = 0.0;
    double position = from;
    for (std::size_t next = nextChangeAfter(from); position < to; ++next) {
        const double length = lengthBefore(next);
        if (length <= 0.0) {
            return std::numeric_limits<double>::infinity();
        }
        // After the last change the stretch runs to `to`, which ends the loop.
        const double end = next < changes_.size() ? std::min<double>(changes_[next].tick, to) : to;
        micros += (end - position) * length;
        position = end;
    }
    return micros;
}

double TempoMap::microsPerTickAt(double tick) const noexcept {
    return lengthBefore(nextChangeAfter(tick));
}

TempoMap TempoMap::from(std::int64_t start) const {
    std::vector<TempoChange> later;
    // A change exactly at `start` is not copied, as its length becomes the new initial one.
    for (std::size_t next = nextChangeAfter(static_cast<double>(start)); next < changes_.size();
         ++next) {
        later.push_back(
            {static_cast<std::int32_t>(changes_[next].tick - start), changes_[next].microsPerTick});
    }
    return TempoMap(microsPerTickAt(static_cast<double>(start)), std::move(later));
}

std::vector<TempoMap::Stretch> TempoMap::stretches() const {
    // A change at tick 0 leaves the initial stretch in the list with no ticks of its own.
    std::vector<Stretch> all{{0, initial_}};
    for (const TempoChange& change : changes_) {
        all.push_back({change.tick, change.microsPerTick});
    }
    return all;
}

std::optional<double> TempoMap::dominantMicrosPerTick(std::int64_t from, std::int64_t to,
                                                      const Measure& measure) const {
    std::optional<double> best;
    std::int64_t bestShare = 0;
    // One stretch more than there are changes: stretch 0 is the initial one, stretch `index`
    // begins at changes_[index - 1].
    for (std::size_t index = 0; index <= changes_.size(); ++index) {
        const std::int64_t stretchStart = index == 0 ? 0 : changes_[index - 1].tick;
        const std::int64_t begin = std::max(from, measure(stretchStart));
        const std::int64_t end =
            index < changes_.size() ? std::min(to, measure(changes_[index].tick)) : to;
        // Strictly greater, so a tie keeps the earlier stretch, and one outside the span, whose
        // difference is 0 or negative, never counts.
        if (end - begin > bestShare) {
            best = lengthBefore(index);
            bestShare = end - begin;
        }
    }
    return best;
}

} // namespace ringscribe
