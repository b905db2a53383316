// Ticks to grid units and back: exact for a metrical division, through the tempo for SMPTE, and
// exact through the tempo map for a grid counted at one tempo.
#include "notelist/SongTiming.h"

#include "midi/Tempo.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ringscribe {

namespace {

// Rounds towards minus infinity, where / rounds towards zero. `divisor` is above 0.
std::int64_t floorDivide(std::int64_t dividend, std::int64_t divisor) {
    const std::int64_t quotient = dividend / divisor;
    return dividend % divisor < 0 ? quotient - 1 : quotient;
}

constexpr std::int32_t smpteBit = 0x8000;
constexpr double microsPerSecond = 1e6;
constexpr std::int64_t wholeMicrosPerSecond = 1000000;

// The tempo the grid counts by. A song read only up to a damaged end may have no tempo of its
// own before its first change: its notes are still counted, at the default tempo, as a phone
// would count them.
TempoMap countedTempo(const TempoMap& tempo, std::int32_t division) {
    const std::vector<TempoMap::Stretch> stretches = tempo.stretches();
    if (stretches.front().microsPerTick > 0.0) {
        return tempo;
    }
    std::vector<TempoChange> changes;
    for (auto stretch = stretches.begin() + 1; stretch != stretches.end(); ++stretch) {
        changes.push_back({static_cast<std::int32_t>(stretch->tick), stretch->microsPerTick});
    }
    return TempoMap(static_cast<double>(tempo::defaultMicrosPerQuarter) /
                        std::max<std::int32_t>(division, 1),
                    std::move(changes));
}

} // namespace

std::int64_t gridUnit(std::int64_t ticks, std::int32_t ticksPerQuarter) {
    // ticks * phoneQuarterUnits / ticksPerQuarter, plus a half, rounded down.
    return floorDivide(2 * phoneQuarterUnits * ticks + ticksPerQuarter,
                       std::int64_t{2} * ticksPerQuarter);
}

SongTiming::SongTiming(std::int32_t division, const TempoMap& tempo)
    : division_(division), tempo_(countedTempo(tempo, division)) {
    if ((division & smpteBit) != 0 && (division & 0xFF) != 0) {
        // The high byte is the frame rate negated, in two's complement: 0xE8 is 24 frames.
        const std::int64_t framesPerSecond = 256 - (division >> 8);
        ticksPerSecond_ = framesPerSecond * (division & 0xFF);
    } else {
        ticksPerQuarter_ = division;
    }
    for (const TempoMap::Stretch& stretch : tempo_.stretches()) {
        const std::int64_t quarter = microsPerQuarter(stretch.microsPerTick);
        if (stretches_.empty()) {
            stretches_.push_back({0, 0.0, quarter});
            continue;
        }
        const Stretch& before = stretches_.back();
        const double unit = before.unit + static_cast<double>(stretch.tick - before.tick) *
                                              (ticksPerSecond_ > 0 ? unitsPerTick(before) : 0.0);
        const std::int64_t scaledTime =
            before.scaledTime + (stretch.tick - before.tick) * before.microsPerQuarter;
        stretches_.push_back({stretch.tick, unit, quarter, scaledTime});
    }
}

SongTiming::SongTiming(std::int32_t division)
    : SongTiming(division, TempoMap(static_cast<double>(tempo::defaultMicrosPerQuarter) /
                                        std::max<std::int32_t>(division, 1),
                                    {})) {}

// The map's tick lengths were made from whole microseconds a quarter: rounding gives them back.
std::int64_t SongTiming::microsPerQuarter(double microsPerTick) const {
    return std::llround(microsPerTick * std::max<std::int32_t>(division_, 1));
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

std::int64_t SongTiming::scaledTimeAt(std::int64_t tick) const {
    if (ticksPerSecond_ > 0) {
        return tick * wholeMicrosPerSecond;
    }
    const Stretch& stretch = stretchAtTick(tick);
    return stretch.scaledTime + (tick - stretch.tick) * stretch.microsPerQuarter;
}

std::int64_t SongTiming::timeScale() const {
    return ticksPerSecond_ > 0 ? ticksPerSecond_ : ticksPerQuarter_;
}

std::int64_t SongTiming::unitAt(std::int64_t tick) const {
    if (countedAt_ > 0) {
        // time * 8 / countedAt_ units, a half rounding up. Below 2^62 for any tick of a file:
        // 2^33 ticks of 2^24 microseconds a quarter, times 16.
        const std::int64_t scale = timeScale() * countedAt_;
        return floorDivide(2 * phoneQuarterUnits * scaledTimeAt(tick) + scale, 2 * scale);
    }
    if (ticksPerQuarter_ > 0) {
        return gridUnit(tick, ticksPerQuarter_);
    }
    const Stretch& stretch = stretchAtTick(tick);
    return static_cast<std::int64_t>(std::floor(
        stretch.unit + static_cast<double>(tick - stretch.tick) * unitsPerTick(stretch) + 0.5));
}

std::int64_t SongTiming::tickAt(std::int64_t unit) const {
    if (countedAt_ > 0) {
        // The unit's time, times 8 and the time scale, against each stretch's, rounded down.
        const std::int64_t scaled = unit * countedAt_ * timeScale();
        if (ticksPerSecond_ > 0) {
            return floorDivide(scaled, phoneQuarterUnits * wholeMicrosPerSecond);
        }
        const auto after = std::upper_bound(stretches_.begin() + 1, stretches_.end(), scaled,
                                            [](std::int64_t value, const Stretch& s) {
                                                return value < phoneQuarterUnits * s.scaledTime;
                                            });
        const Stretch& stretch = *(after - 1);
        return stretch.tick +
               floorDivide(scaled - phoneQuarterUnits * stretch.scaledTime,
                           phoneQuarterUnits * std::max<std::int64_t>(stretch.microsPerQuarter, 1));
    }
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
    if (countedAt_ > 0) {
        return countedAt_;
    }
    const std::optional<double> dominant =
        tempo_.dominantMicrosPerTick(from, to, [this](std::int64_t tick) { return unitAt(tick); });
    if (dominant) {
        return microsPerQuarter(*dominant);
    }
    return stretchAtTick(tickAt(from)).microsPerQuarter;
}

SongTiming SongTiming::atTempo(std::int64_t microsPerQuarter) const {
    if (oneTempo() == microsPerQuarter) {
        return *this;
    }
    SongTiming counted = *this;
    counted.countedAt_ = microsPerQuarter;
    return counted;
}

std::optional<std::int64_t> SongTiming::oneTempo() const {
    if (countedAt_ > 0) {
        return countedAt_;
    }
    std::optional<std::int64_t> tempo;
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
        // A change followed by another at the same tick holds for no tick.
        if (i + 1 < stretches_.size() && stretches_[i + 1].tick == stretches_[i].tick) {
            continue;
        }
        if (tempo && *tempo != stretches_[i].microsPerQuarter) {
            return std::nullopt;
        }
        tempo = stretches_[i].microsPerQuarter;
    }
    return tempo;
}

} // namespace ringscribe
