// Where a part plays in its song: its notes over the song's length and the time of its first
// note, as the melody chooser shows them beside each part.
#pragma once

#include "midi/PartId.h"
#include "midi/SmfReader.h"
#include "midi/TempoMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ringscribe {

// The keys of a part that sound within one stretch of the song.
struct KeySpan {
    std::uint8_t lowest = 0;
    std::uint8_t highest = 0;
    bool operator==(const KeySpan&) const = default;
};

// A part drawn over its song: the song cut into columns of equal ticks, each with the keys of
// the part that sound in it (nothing where the part is silent), and the tick of its first note
// (nothing for a part without notes).
struct PartPlace {
    std::vector<std::optional<KeySpan>> columns;
    std::optional<std::int64_t> firstTick;
};

// The places of the parts of one song. Costs only the song's length and tempo when made; each
// place walks the notes of its part's track. `song` must outlive it.
class SongPlaces {
public:
    explicit SongPlaces(const SmfContents& song);

    // The listed notes of `part` over `columnCount` columns; a note sounds in every column its
    // ticks reach, the tick that ends it excluded. A track the song does not have has no notes.
    PartPlace placeOf(const PartId& part, int columnCount) const;
    // The seconds from the start of the song to `tick`, at the tempo the song plays at; infinity
    // where a tempo without length lies before it.
    double secondsAt(std::int64_t tick) const;

private:
    const SmfContents& song_;
    // The last tick of any track.
    std::int64_t songEnd_ = 0;
    TempoMap tempo_;
};

// A time as minutes and seconds, "m:ss", the fraction of a second dropped: 61.9 is "1:01"; "-"
// for a time never reached.
std::string minutesAndSeconds(double seconds);

} // namespace ringscribe
