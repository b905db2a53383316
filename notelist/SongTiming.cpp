// Ticks to grid units and back: exact for a metrical division, through the tempo for SMPTE.
#include "notelist/SongTiming.h"

#include "midi/Tempo.h"

#include <algorithm>
#include <cmath>

namespace ringscribe {

namespace {

// Rounds towards minus infinity, where / rounds towards zero. `divisor` is above 0.
std::int64_t floorDivide(std::int64_t dividend, std::int64_t divisor) {
    const std::int64_t quotient = dividend / divisor;
    return dividend % divisor < 0 ? quotient - 1 : quotient;
}

constexpr std::int32_t smpteBit = 0x8000;
constexpr double microsPerSecond = 1e6;

} // namespace

std::int64_t gridUnit(std::int64_t ticks, std::int32_t ticksPerQuarter) {
    // ticks * phoneQuarterUnits / ticksPerQuarter, plus a half, rounded down.
    return floorDivide(2 * phoneQuarterUnits * ticks + ticksPerQuarter,
                       std::int64_t{2} * ticksPerQuarter);
}

SongTiming::SongTiming(std::int32_t division, std::vector<TempoChange> changes) {
    if ((division & smpteBit) != 0 && (division & 0xFF) != 0) {
        // The high byte is the frame rate negated, in two's complement: 0xE8 is 24 frames.
        const std::int64_t framesPerSecond = 256 - (division >> 8);
        ticksPerSecond_ = framesPerSecond * (division & 0xFF);
    } else {
        ticksPerQuarter_ = division;
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    stretches_.push_back({0, 0.0, tempo::defaultMicrosPerQuarter});
    for (const TempoChange& change : changes) {
        const std::int64_t microsPerQuarter =
            std::llround(change.microsPerTick * std::max<std::int32_t>(division, 1));
        if (microsPerQuarter <= 0 || change.tick < 0) {
            continue;
        }
        const Stretch& before = stretches_.back();
        const double unit = before.unit + static_cast<double>(change.tick - before.tick) *
                                              (ticksPerSecond_ > 0 ? unitsPerTick(before) : 0.0);
        stretches_.push_back({change.tick, unit, microsPerQuarter});
    }
}

double SongTiming::unitsPerTick(const Stretch& stretch) const {
    // A second holds 1e6 / microsPerQuarter quarter notes of 8 units each.
    return static_cast<double>(phoneQuarterUnits) * microsPerSecond /
           (static_cast<double>(stretch.microsPerQuarter) * static_cast<double>(ticksPerSecond_));
}

const SongTiming::Stretch& SongTiming::stretchAtTick(std::int64_t tick) const {
    const auto after =
        std::upper_bound(stretches_.begin() + 1, stretches_.end(), tick,
                         [](std::int64_t value, const Stretch& s) { return value < s.tick; });
    return *(after - 1);
}

std::int64_t SongTiming::unitAt(std::int64_t tick) const {
    if (ticksPerQuarter_ > 0) {
        return gridUnit(tick, ticksPerQuarter_);
    }
    const Stretch& stretch = stretchAtTick(tick);
    return static_cast<std::int64_t>(std::floor(
        stretch.unit + static_cast<double>(tick - stretch.tick) * unitsPerTick(stretch) + 0.5));
}

std::int64_t SongTiming::tickAt(std::int64_t unit) const {
    if (ticksPerQuarter_ > 0) {
        return unit * ticksPerQuarter_ / phoneQuarterUnits;
    }
    // The last stretch that begins at or before the unit.
    auto after =
        std::upper_bound(stretches_.begin() + 1, stretches_.end(), static_cast<double>(unit),
                         [](double value, const Stretch& s) { return value < s.unit; });
    const Stretch& stretch = *(after - 1);
    return stretch.tick +
           std::llround((static_cast<double>(unit) - stretch.unit) / unitsPerTick(stretch));
}

std::int64_t SongTiming::dominantMicrosPerQuarter(std::int64_t from, std::int64_t to) const {
    std::int64_t best = stretchAtTick(tickAt(from)).microsPerQuarter;
    std::int64_t bestShare = 0;
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
        const std::int64_t begin = std::max(from, unitAt(stretches_[i].tick));
        const std::int64_t end =
            i + 1 < stretches_.size() ? std::min(to, unitAt(stretches_[i + 1].tick)) : to;
        if (end - begin > bestShare) {
            best = stretches_[i].microsPerQuarter;
            bestShare = end - begin;
        }
    }
    return best;
}

} // namespace ringscribe
