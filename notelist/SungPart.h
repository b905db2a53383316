// Which parts of a song its lyrics fall on: the sung tune of a karaoke file.
#pragma once

#include "notelist/Parts.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ringscribe {

// How well the lyrics fall on one part.
struct SungMatch {
    std::size_t part; // the index in the parts given
    // The harmonic mean of the share of the syllables that fall on a start of the part's notes
    // and the share of the part's starts, between the first syllable and the last, that carry
    // one: near 1 for the line that is sung, lower for a part that plays on the beats the
    // syllables also fall on, or that holds the sung line among many other notes.
    double fit;
};

// The fewest syllables a song must hold for its lyrics to name a part.
inline constexpr std::size_t fewestSyllables = 16;
// The fit from which the lyrics name a part.
inline constexpr double sungFit = 0.6;

// The parts that are not percussion and that the song's lyrics fall on with a fit of at least
// sungFit, best first. The syllables are the lyric events (meta type 5) of every track or, in a
// file with fewer than fewestSyllables of them, its text events (type 1) as karaoke files keep
// them, less those that begin with "@" (a karaoke file's title and other headers); several on
// one tick count once. A syllable falls on a note that starts within a 64th note (of
// `ticksPerQuarter`) of it. Nothing in a song of fewer than fewestSyllables syllables.
std::vector<SungMatch> sungParts(TrackList tracks, std::span<const Part> parts,
                                 std::int32_t ticksPerQuarter);

} // namespace ringscribe
