// What the melody suggestion measures of one part's notes, alone and for comparing it with the
// other parts of its song.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/StatusBytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ringscribe {

// What the suggestion measures of one part's listed notes on its own. The line of a part is its
// highest note at each start tick, as a listener follows the top of a chord. A note on the key
// and start of another of the part's notes is counted once: a tune stored twice in unison on
// one channel is one line, not chords.
struct MelodyMeasures {
    std::int32_t noteCount = 0;
    // The middle key of the line in key order; for an even count, halfway between the two
    // middle keys. 0 without notes.
    double medianKey = 0.0;
    // How many of the part's notes sound on average while any of them sounds: the sum of their
    // lengths over the ticks during which at least one sounds. 1 for a line of single notes,
    // 3 for block chords of three; a slight legato overlap adds little. 1 without sounding time.
    double voices = 1.0;
    // The same with each note cut at the part's next later start: chords count in full, a
    // legato overlap of one note into the next not at all. 1 for a line of single notes.
    double struckVoices = 1.0;
    int distinctKeys = 0;        // different keys among all the notes
    double commonKeyShare = 0.0; // the share of the notes on the part's most common key
    // Of the moves from one note of the line to the next: the share that are steps (1 or 2
    // semitones), small leaps (3 to 5), and leaps of more than 7.
    double stepShare = 0.0;
    double smallLeapShare = 0.0;
    double largeLeapShare = 0.0;
    // The share of the line's notes on the key of the note riffPeriod notes before, for the
    // period of 2 to maxRiffPeriod notes that gives the most: near 1 for a riff, an arpeggio or
    // an ostinato going round, lower for a tune. 0 with too few notes.
    double riffShare = 0.0;
    // Against the other pitched parts of the song, at each start of the line (see SongSlices):
    // how far, in octaves, the line lies above the average key of the other parts sounding
    // with it (below zero when under it), and the share of the line's notes that no other
    // part sounds with. 0 and 1 for the only part.
    double heightWithOthers = 0.0;
    double aloneShare = 1.0;
    // The share of the song's sounding time (its height slices in which any pitched part
    // sounds) in which the part's line sounds: a finer coverage, low for an intro or a fill.
    double presence = 0.0;
    // The line's span in octaves: from the key a tenth of its notes lie below to the key a
    // tenth lie above. A sung line keeps within a voice's reach.
    double span = 0.0;
    // The notes that sound at all (a note-on of velocity 0 that a later note-off closed is
    // silent), and the cue notes among them: notes of at most cueTicks at a velocity of at
    // most cueVelocity, which a karaoke file keeps to drive its display.
    std::int32_t soundingNotes = 0;
    std::int32_t cueNotes = 0;
};

// The longest pattern, in notes, that riffShare looks for.
inline constexpr int maxRiffPeriod = 8;
// The length and velocity at or below which a note is a cue (see MelodyMeasures).
inline constexpr std::int32_t cueTicks = 8;
inline constexpr int cueVelocity = 10;

// The counts a part's measures are made from (see measuresOf), small so that scoring a song of
// a million parts keeps one for each part in little room.
struct MeasureCounts {
    std::int32_t noteCount = 0;
    std::int32_t commonKeyNotes = 0; // the notes on the part's most common key
    std::int32_t lineNotes = 0;      // the notes of the line: one for each start tick
    // Of the moves from one note of the line to the next.
    std::int32_t steps = 0;
    std::int32_t smallLeaps = 0;
    std::int32_t largeLeaps = 0;
    std::int32_t riffNotes = 0;     // the line's notes on the key riffPeriod notes before
    std::int32_t soundingNotes = 0; // see MelodyMeasures
    std::int32_t cueNotes = 0;
    std::int32_t accompaniedNotes = 0; // the line's notes that other parts sound with
    float heightAboveOthers = 0.0F;    // over those notes, the sum of their height in semitones
    float presence = 0.0F;             // see MelodyMeasures; set on the second walk
    float voices = 1.0F;
    float struckVoices = 1.0F;
    std::int16_t middleKeySum = 0; // the two middle keys of the line added: twice the median
    std::uint8_t distinctKeys = 0;
    std::uint8_t coveredSlices = 0; // of the song's coverageSlices, those in which the part sounds
    std::uint8_t riffPeriod = 0;
    std::uint8_t span = 0; // the line's span in semitones, see MelodyMeasures
    // Of the line's notes, the longest held: from its start to its end or the next start of the
    // line, whichever comes first, in ticks.
    std::int64_t longestHeld = 0;
};

// The measures the counts give.
MelodyMeasures measuresOf(const MeasureCounts& counts);

// The share of the song's coverageSlices slices in which the part sounds.
double coverageOf(const MeasureCounts& counts);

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

// What sounds when in a song, for measuring each part's line against the parts sounding with
// it: the song cut into heightSlices slices of equal length, and in each the number of parts
// whose line sounds and the sum of those lines' keys. Each part counts once in a slice, with
// the key of its first line note to sound there. Filled by the first walk over the parts
// (countTrackLines), read by the second (measureTrack).
class SongSlices {
public:
    // The slices of a song that runs from tick 0 to `songEnd`.
    explicit SongSlices(std::int64_t songEnd);

    std::int64_t songEnd() const noexcept { return songEnd_; }
    // The slice of a tick, clamped to the song, so that no tick, however far out, overflows.
    int sliceOf(std::int64_t tick) const;
    // Counts a part's line sounding with `key` over slices `first` to `last`.
    void add(int first, int last, int key);
    // Makes the counts of every slice readable; add must not follow.
    void settle();
    // The slices in which any part sounds; 0 before settle.
    std::int32_t soundingSlices() const noexcept { return soundingSlices_; }
    // The parts sounding in a slice and the sum of their keys.
    std::int32_t partsIn(int slice) const { return parts_[static_cast<std::size_t>(slice)]; }
    double keySumIn(int slice) const { return keySums_[static_cast<std::size_t>(slice)]; }

    static constexpr int heightSlices = 1024;

private:
    std::int64_t songEnd_;
    double slicesPerTick_;
    // Before settle, the change at each slice from the slice before; after it, the counts.
    std::vector<std::int32_t> parts_;
    std::vector<double> keySums_;
    std::int32_t soundingSlices_ = 0;
};

// The first walk over a song's parts: counts the lines of the channels (1 to 16, channel c at
// index c - 1) asked for into the song's slices, in one walk over the track. Takes the notes
// ListedNotes takes.
void countTrackLines(const TMidiTrack& track,
                     const std::array<bool, status::channelCount>& channels, SongSlices& slices);

// The second walk: measures the parts of the channels asked for, in one walk over the track, as
// parts of a song whose every part's line the slices count, settled: a format 0 file holds every
// part in one track. Takes the notes ListedNotes takes, and hands each part asked for to
// `measured` with its channel, in channel order; the part lives only during that call, so that
// a track of many parts costs no copies of their openings.
void measureTrack(const TMidiTrack& track, const std::array<bool, status::channelCount>& channels,
                  const SongSlices& slices,
                  const std::function<void(int channel, const MeasuredPart& part)>& measured);

// The measures of the listed notes of one channel (1 to 16) of a track, as the only part of its
// song.
MelodyMeasures measureMelody(const TMidiTrack& track, int channel);

} // namespace ringscribe
