// Melody tracks generated for the benchmarks.
#pragma once

#include "tests/midi/SmfBuilder.h"

#include <cstddef>
#include <random>

namespace ringscribe::bench {

// Appends notes and chords on a few channels, as melodies in files are, until the track body
// holds at least `minBytes`: note-offs are velocity-0 note-ons under running status, each
// closing a note.
inline void appendMelody(test::TrackBody& track, std::mt19937& random, std::size_t minBytes) {
    while (track.bytes().size() < minBytes) {
        const int channel = static_cast<int>(random() % 3);
        const int chord = 1 + static_cast<int>(random() % 3);
        const int key = 48 + static_cast<int>(random() % 36);
        for (int i = 0; i < chord; ++i) {
            track.noteOn(i == 0 ? random() % 200 : 0, channel, key + 4 * i);
        }
        for (int i = 0; i < chord; ++i) {
            track.noteOn(i == 0 ? 1 + random() % 500 : 0, channel, key + 4 * i, 0);
        }
    }
}

} // namespace ringscribe::bench
