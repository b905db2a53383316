// The tick lengths of a tune through time: the length from its start and each Set Tempo's from
// its tick, and the conversion of a stretch of time into ticks and back.
#pragma once

#include <cstdint>
#include <vector>

namespace ringscribe {

// A tick length that takes effect at a tick, as a Set Tempo event sets it.
struct TempoChange {
    std::int32_t tick = 0;
    double microsPerTick = 0.0;
    bool operator==(const TempoChange&) const = default;
};

// The tick length at every tick position: `initial` from the start, each change from its tick
// on. Changes at the same tick take effect in the order given, so the last one given wins. A
// stretch whose tick length is not above 0 has no length in time: the position stands still
// in it. Nothing here allocates after construction.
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

private:
    // The index in changes_ of the first change after `position`.
    std::size_t nextChangeAfter(double position) const noexcept;
    // The tick length before changes_[next].
    double lengthBefore(std::size_t next) const noexcept;

    double initial_ = 0.0;
    std::vector<TempoChange> changes_;
};

} // namespace ringscribe
