// The tune's line inside a part of several voices: which of the part's notes carry the tune.
#pragma once

#include <cstdint>
#include <vector>

namespace ringscribe {

// A note of a part as the line finder sees it. Times in ticks.
struct PartNote {
    std::int64_t start = 0;
    std::int64_t end = 0; // above start
    int key = 0;
    int velocity = 0; // of its note-on, 1 to 127

    bool operator==(const PartNote&) const = default;
};

// What the line finder weighs. Times in quarter notes; the rest are points a line gains or
// loses, set by cross-validation on piano reductions (bench/tune-line/).
struct TuneLineWeights {
    // Notes whose starts lie this close start together: one onset, as a played chord.
    double onsetSpread = 0.375;

    // What a note gains the first line that takes it: a base, and how it stands out among the
    // notes sounding at its start, as a tune does over its accompaniment.
    double firstBase = 1.25;
    double loudness = 0.75; // per 10 of velocity above the loudest other note sounding then
    double alone = 0.75;    // when no other note sounds then
    double height = 0.75;   // per octave above the middle key of its onset

    // What a line pays to go on from one note to the next: a tune moves by steps and seldom
    // cuts its own notes short.
    double interval = 4.0;    // per octave of the move beyond a whole tone
    double cut = 3.75;        // per share of the note before that the next one cuts off
    double restGap = 0.5;     // a silence this long, and longer than the note before, ends a
                              // phrase: the next one may start anywhere
    double phraseStart = 1.0; // for starting a phrase

    // The second line: the first one shows the song's tune, its register, its loudness and its
    // lengths, and each note gains by how much likelier its key, velocity and length are among
    // the notes of the first line than among the others (a log ratio, within +-profileLimit).
    double secondBase = 0.75;
    double keyProfile = 1.0;
    double loudnessProfile = 1.5;
    double lengthProfile = 1.25;
    double profileLimit = 2.0;
    // A tune keeps to its register: a note lying more than registerMargin semitones above the
    // middle key of the first line loses this per octave beyond, as a counter line above the tune.
    double aboveRegister = 16.0;
    double registerMargin = 6.0;
};

// The notes of the tune among `notes` (a part's notes in any order). A part in which no two
// notes sound together is its own line: all its notes as they are, in the order given.
// Otherwise the line is one voice in order of start, each note ending by the next one's start:
// 1. Each note gains by how it stands out at its start (see the weights); the line is the
//    series of notes, one after the other, that gains the most after paying for its moves and
//    its phrases: the voice that follows the tune through the part's other voices. Between
//    phrases the line rests, and a phrase takes whichever voice is most like the tune, so the
//    line rests where the tune rests and leaves out a counter line above it.
// 2. That line is found again with each note's gains from how much it resembles the first
//    line's notes: the song's tune in register, loudness and lengths.
// `quarterTicks` is the length of a quarter note in ticks, above 0. Takes time in proportion
// to the notes.
std::vector<PartNote> tuneLine(std::vector<PartNote> notes, std::int64_t quarterTicks,
                               const TuneLineWeights& weights = {});

} // namespace ringscribe
