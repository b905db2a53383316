// The tempo of a tune through time: the tick length from its start and each Set Tempo's from its
// tick, the one analysis of a song's tempo that playback, the lists and RTTTL all take.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ringscribe {

// A tick length that takes effect at a tick, as a Set Tempo event sets it.
struct TempoChange {
    std::int32_t tick = 0;
    double microsPerTick = 0.0;
    bool operator==(const TempoChange&) const = default;
};

// The tick length at every tick position: `initial` from the start, each change from its tick
// on. The changes of every track are kept in one list in tick order; changes at the same tick
// take effect in the order given, so the last one given wins. A change at a tick below 0 (a time
// past the largest tick count, wrapped) lies beyond any position and is left out, as is one
// without a length above 0. A stretch whose tick length is not above 0 has no length in time:
// the position stands still in it. Nothing here allocates after construction.
class TempoMap {
public:
    // No tick length anywhere: time never moves the position.
    TempoMap() = default;
    TempoMap(double initial, std::vector<TempoChange> changes);

    // The tick position `micros` microseconds after position `from`.
    double advance(double from, double micros) const noexcept;
    // The microseconds from position `from` to the later position `to`: 0 when `to` is not
    // later, infinity when a stretch without length lies between.
    double microsBetween(double from, double to) const noexcept;

    // The tick length in force at `tick`: that of the last change at or before it.
    double microsPerTickAt(double tick) const noexcept;

    // The same tempo with its ticks counted from `start`: from tick 0 the tick length in force
    // at `start`, then each later change at its tick less `start`. What a section's list, whose
    // times begin at its first bar, is timed by.
    TempoMap from(std::int64_t start) const;

    // One tick length and the tick it takes effect at; the first at tick 0.
    struct Stretch {
        std::int64_t tick = 0;
        double microsPerTick = 0.0;
    };
    // Every stretch in tick order, the initial one first: for measures of time of their own
    // (the phone's grid, see SongTiming.h).
    std::vector<Stretch> stretches() const;

    // Where a tick lies in a measure of the caller's (grid units, say), never falling as ticks
    // rise.
    using Measure = std::function<std::int64_t(std::int64_t tick)>;
    // The tick length that holds for the largest share of the span from `from` to `to`, both
    // and each share taken in `measure`: the earliest on a tie; nothing when no stretch holds
    // any of it.
    std::optional<double> dominantMicrosPerTick(std::int64_t from, std::int64_t to,
                                                const Measure& measure) const;

private:
    // The index in changes_ of the first change after `position`.
    std::size_t nextChangeAfter(double position) const noexcept;
    // The tick length before changes_[next].
    double lengthBefore(std::size_t next) const noexcept;

    double initial_ = 0.0;
    // In tick order, every tick at 0 or above.
    std::vector<TempoChange> changes_;
};

} // namespace ringscribe
