// A section of bars of a song: where its bars begin, and the notes of a part inside it.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/PartId.h"
#include "midi/SmfReader.h"
#include "notelist/SongTiming.h"
#include "platform/vcl/Exceptions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ringscribe {

// A section that cannot be listed: its bars are out of order, or it holds no notes.
class ESectionError : public vcl::Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* sectionWithoutNotesText = "The section holds no notes.";

// The first and last bar of a section, counted from 1; without a last bar it runs to the end
// of the song.
struct Section {
    std::int32_t fromBar = 1;
    std::optional<std::int32_t> toBar;
    bool operator==(const Section&) const = default;
};

// A section of the first and last bar given. Throws ESectionError for bar 0 (or below) and
// for a first bar after the last.
Section makeSection(std::int32_t fromBar, std::optional<std::int32_t> toBar);

// "FROM-TO", or "FROM-" for the rest of the song, as the converter takes it. Throws
// ESectionError for any other text and as makeSection does.
Section parseSection(const std::string& text);

// "bars 17-32", "bars 17-" or "bar 5": how the status bar names a section.
std::string sectionText(const Section& section);

// The ticks of a section: from `start` up to `end`, that tick excluded.
struct TickRange {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// Where the bars of a song begin, from the time signatures of all its tracks. Bar 1 begins at
// tick 0; a signature takes effect at the first bar line at or after its tick, and until the
// first the bars are 4/4. A bar of n/d lasts n * 4 * ticksPerQuarter / d ticks, rounded down.
// Where the division counts ticks of time (SMPTE), bars are counted in quarter notes through
// the song's tempo, on the phone's grid, as its lists count their lengths.
class BarLines {
public:
    explicit BarLines(const SmfContents& song);

    // The tick at which `bar` (1 or above) begins.
    std::int64_t startOf(std::int64_t bar) const;
    // The ticks of a section; a section without a last bar ends past every tick of the song.
    TickRange rangeOf(const Section& section) const;
    // How many bars the song has: the bars that begin before its last note ends. 0 for a song
    // without notes.
    std::int64_t barCount() const;

private:
    // A bar line at which the bar length changes.
    struct Change {
        std::int64_t bar = 1;
        std::int64_t start = 0;
        std::int64_t length = 0;
    };
    // The tick where a place in the bars' measure lies, and back: ticks, or grid units for a
    // division of time.
    std::int64_t tickOf(std::int64_t place) const;
    std::int64_t placeOf(std::int64_t tick) const;

    // The song's grid where its division counts time; nothing where it counts quarter notes.
    std::optional<SongTiming> timeGrid_;
    // Never empty: the first change is bar 1's. In the bars' measure.
    std::vector<Change> changes_;
    std::int64_t songEnd_ = 0;
};

// The listed notes of a part that start in `range`, each cut at the range's end, their times
// counted from its start: a track of their own, which every listing rule lists as it lists a
// whole track. Throws ESectionError when no note starts in the range.
std::unique_ptr<TMidiTrack> sectionOfTrack(const TMidiTrack& track, ChannelFilter channel,
                                           const TickRange& range);

} // namespace ringscribe
