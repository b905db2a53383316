// What the melody suggestion measures of one part's notes, alone and for comparing it with the
// other parts of its song.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/StatusBytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ringscribe {

// What the suggestion measures of one part's listed notes on its own. The line of a part is its
// highest note at each start tick, as a listener follows the top of a chord.
struct MelodyMeasures {
    std::int32_t noteCount = 0;
    // The middle key of the line in key order; for an even count, halfway between the two
    // middle keys. 0 without notes.
    double medianKey = 0.0;
    // How many of the part's notes sound on average while any of them sounds: the sum of their
    // lengths over the ticks during which at least one sounds. 1 for a line of single notes,
    // 3 for block chords of three; a slight legato overlap adds little. 1 without sounding time.
    double voices = 1.0;
    int distinctKeys = 0;        // different keys among all the notes
    double commonKeyShare = 0.0; // the share of the notes on the part's most common key
    // Of the moves from one note of the line to the next: the share that are steps (1 or 2
    // semitones), small leaps (3 to 5), repeats of the key, and leaps of more than 7.
    double stepShare = 0.0;
    double smallLeapShare = 0.0;
    double repeatShare = 0.0;
    double largeLeapShare = 0.0;
    // The share of the gaps between successive starts of the line equal to the most common gap:
    // 1 for a stream of equal notes. 1 with fewer than two starts.
    double evenRhythmShare = 1.0;
};

// The counts a part's measures are made from (see measuresOf): 48 bytes where its measures take
// 80, so that scoring a song of a million parts keeps one for each part in little room.
struct MeasureCounts {
    std::int32_t noteCount = 0;
    std::int32_t commonKeyNotes = 0; // the notes on the part's most common key
    std::int32_t lineNotes = 0;      // the notes of the line: one for each start tick
    // Of the moves from one note of the line to the next.
    std::int32_t steps = 0;
    std::int32_t smallLeaps = 0;
    std::int32_t repeats = 0;
    std::int32_t largeLeaps = 0;
    std::int32_t commonGaps = 0; // the gaps between starts equal to the most common gap
    double voices = 1.0;
    std::int16_t middleKeySum = 0; // the two middle keys of the line added: twice the median
    std::uint8_t distinctKeys = 0;
    std::uint8_t coveredSlices = 0; // of the song's coverageSlices, those in which the part sounds
};

// The measures the counts give.
MelodyMeasures measuresOf(const MeasureCounts& counts);

// The share of the song's coverageSlices slices in which the part sounds.
double coverageOf(const MeasureCounts& counts);

// The measures of the listed notes of one channel (1 to 16) of a track.
MelodyMeasures measureMelody(const TMidiTrack& track, int channel);

// The slices of equal length a song is cut into to see how much of it a part covers.
inline constexpr int coverageSlices = 32;
// The starts of each line that parts are compared on for doubling each other.
inline constexpr std::size_t lineOpeningNotes = 256;

// One note of a line's opening: its start and key.
struct OpeningNote {
    std::int32_t tick;
    int key;
};

// The opening of a part's line: its first lineOpeningNotes notes. Only the first `count` are
// set: clearing the rest would cost 2 KB for every part.
struct LineOpening {
    std::array<OpeningNote, lineOpeningNotes> notes;
    std::size_t count = 0;
};

// A part's counts, with what comparing it with the other parts takes besides.
struct MeasuredPart {
    MeasureCounts counts;
    LineOpening opening;
};

// Measures the parts of the channels (1 to 16, channel c at index c - 1) asked for, in one walk
// over the track, as parts of a song from tick 0 to `songEnd`: a format 0 file holds every part
// in one track. Takes the notes ListedNotes takes, and hands each part asked for to `measured`
// with its channel, in channel order; the part lives only during that call, so that a track of
// many parts costs no copies of their openings.
void measureTrack(const TMidiTrack& track, const std::array<bool, status::channelCount>& channels,
                  std::int64_t songEnd,
                  const std::function<void(int channel, const MeasuredPart& part)>& measured);

} // namespace ringscribe
