// A song's times on the grid of 1/32 notes: ticks to grid units and back, for metrical and
// SMPTE divisions, over the song's tempo map or counted at one tempo, and the tempo that holds
// for the largest share of a stretch of the grid.
#pragma once

#include "midi/TempoMap.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ringscribe {

// The composer's shortest length, a 1/32 note, is the grid unit; a whole note is 32 units.
constexpr std::int64_t phoneWholeNoteUnits = 32;
constexpr std::int64_t phoneQuarterUnits = phoneWholeNoteUnits / 4;

// The grid unit nearest to a time of `ticks`, a half rounding up, in exact integer arithmetic:
// floor((16 * ticks + ticksPerQuarter) / (2 * ticksPerQuarter)), so for times below 0 too.
// `ticksPerQuarter` must be above 0.
std::int64_t gridUnit(std::int64_t ticks, std::int32_t ticksPerQuarter);

// The grid of a song. A division with its top bit clear counts ticks per quarter note; one with
// it set counts frames a second (the high byte, negated) and ticks a frame (the low byte), so a
// tick is a stretch of time and a quarter note lasts as long as the tempo in force says. An SMPTE
// division of 0 ticks a frame gives its ticks no time: it counts ticks per quarter note, as the
// standard list takes every division.
class SongTiming {
public:
    // `division` is the header's, as the reader keeps it (0 to 65535); `tempo` the song's tempo
    // map (see playbackTempo), its tick lengths the microseconds a quarter divided by `division`.
    // A map without a tick length at its start (a read ended before the file's tempo was set)
    // counts the default tempo until its first change.
    SongTiming(std::int32_t division, const TempoMap& tempo);
    // A song at 120 beats a minute throughout.
    explicit SongTiming(std::int32_t division);

    // The header's division the timing was made for.
    std::int32_t division() const { return division_; }

    // Whether the division counts ticks of time (SMPTE frames) rather than of a quarter note.
    bool countsTime() const { return ticksPerSecond_ > 0; }

    // Whether the song's ticks have a place on the grid: not for a division of 0.
    bool hasGrid() const { return ticksPerQuarter_ > 0 || ticksPerSecond_ > 0; }

    // The grid unit nearest to `tick`, a half rounding up. Needs a grid.
    std::int64_t unitAt(std::int64_t tick) const;
    // The tick at which grid unit `unit` begins. Needs a grid.
    std::int64_t tickAt(std::int64_t unit) const;

    // The microseconds a quarter note of the tempo that holds for the most grid units of
    // [from, to), the earliest on a tie; the tempo at `from` when the stretch is empty. The
    // tempo it is counted at for a timing of atTempo.
    std::int64_t dominantMicrosPerQuarter(std::int64_t from, std::int64_t to) const;

    // The same song with its grid counted at one tempo of `microsPerQuarter` (above 0): a tick
    // goes through the tempo map to its time, exactly in integers, and a grid unit lasts a 1/32
    // note at that tempo, so that a note lasts as long on the grid as it sounds. A phone plays
    // a list at one tempo; counted at the song's own tempo in each stretch, a song that speeds
    // up would last longer on the phone than in the file. The timing itself where that tempo
    // already holds throughout (see oneTempo), so that such a song keeps its grid to the unit.
    // tickAt then gives the song's tick at which a unit's time falls. Needs a grid.
    SongTiming atTempo(std::int64_t microsPerQuarter) const;

    // The tempo the grid counts throughout, in microseconds a quarter note: the one of atTempo,
    // or the song's when every stretch that lasts a tick has the same; nothing otherwise.
    std::optional<std::int64_t> oneTempo() const;

    // Whether the grid is counted at one tempo over a tempo map that changes (see atTempo).
    bool countedAtTempo() const { return countedAt_ > 0; }

    // The tempo map the song's ticks are timed by (from tick 0 of this timing).
    const TempoMap& tempo() const { return tempo_; }

private:
    // The microseconds a quarter note of a tick length of the map.
    std::int64_t microsPerQuarter(double microsPerTick) const;

    // A tempo from its tick on: where it begins on the grid (in units, unrounded for SMPTE),
    // and for a metrical division its time, in microseconds times the division (exact).
    struct Stretch {
        std::int64_t tick = 0;
        double unit = 0.0;
        std::int64_t microsPerQuarter = 0;
        std::int64_t scaledTime = 0;
    };
    // The last stretch that begins at or before `tick` (the first for ticks before it).
    const Stretch& stretchAtTick(std::int64_t tick) const;
    // Grid units a tick of `stretch` lasts, for an SMPTE division.
    double unitsPerTick(const Stretch& stretch) const;
    // The time of `tick` in microseconds times timeScale() (exact), and the divisor itself:
    // the division for a metrical one, ticks a second for SMPTE.
    std::int64_t scaledTimeAt(std::int64_t tick) const;
    std::int64_t timeScale() const;

    std::int32_t division_ = 0;
    std::int32_t ticksPerQuarter_ = 0; // metrical divisions
    std::int64_t ticksPerSecond_ = 0;  // SMPTE divisions
    TempoMap tempo_;
    std::vector<Stretch> stretches_; // tempo_'s, in tick order, the first from tick 0
    std::int64_t countedAt_ = 0;     // microseconds a quarter of atTempo; 0 for the song's own
};

} // namespace ringscribe
