// Which part of a file a listener would call the tune: the suggestion the melody chooser
// opens with.
#pragma once

#include "notelist/Parts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ringscribe {

// What the suggestion weighs of one part's listed notes.
struct MelodyMeasures {
    std::int32_t noteCount = 0;
    // The middle key of the notes in key order; for an even count, halfway between the two
    // middle keys. 0 without notes.
    double medianKey = 0.0;
    // How many of the part's notes sound on average while any of them sounds: the sum of their
    // lengths over the ticks during which at least one sounds. 1 for a line of single notes,
    // 3 for block chords of three; a slight legato overlap adds little. 1 without sounding time.
    double voices = 1.0;
};

MelodyMeasures measureMelody(const TMidiTrack& track, int channel);

// The suggestion's score of a part, in semitones: its median key, plus an octave for each
// doubling of its notes, less two octaves for each voice it sounds on average beyond one.
double melodyScore(const MelodyMeasures& measures);

// The index in `parts` of the part to suggest as the tune: of the parts not on the percussion
// channel, the one of highest melodyScore; on equal scores the lower track, then the lower
// channel. Nothing when every part is percussion. `parts` are parts of `tracks` (listParts).
std::optional<std::size_t> suggestMelody(TrackList tracks, std::span<const Part> parts);

} // namespace ringscribe
