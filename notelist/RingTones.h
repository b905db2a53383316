// The ring tones of a part, or of a section of it: iMelody text, a one-voice MIDI file and the
// score of an audio ring tone, each from the same line as the phone list.
#pragma once

#include "midi/SoundScore.h"
#include "notelist/IMelody.h"
#include "notelist/ListedPart.h"
#include "platform/vcl/Exceptions.h"

#include <optional>
#include <string>

namespace ringscribe {

// A part that gives no ring tone, with the reason.
class ERingToneError : public vcl::Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* ringToneWithoutDivisionText =
    "The MIDI file counts no ticks per quarter note, so its notes have no lengths for a ring tone";

inline constexpr const char* soundWithoutTimeText =
    "The MIDI file gives its ticks no length in time, so it has no sound to render";

// What the one-voice MIDI ring tone plays on: the square lead the list plays on, or the
// program of the part (see partProgram).
enum class RingToneProgram { squareLead, part };

// What an audio ring tone renders: the part alone on its own instrument, the whole song (every
// part), or the phone list as the phone plays it (on the square lead).
enum class AudioOf { part, song, list };

// A ring tone made from the phone list, and what the user is told of how it was made.
template <typename Contents> struct RingTone {
    Contents contents;
    // Notes the format's keys could not hold, moved by whole octaves alone.
    int movedNotes = 0;
    // The phone list stopped at its 999th entry, and so did the ring tone.
    bool cut = false;
};

// Each ring tone is made from the phone list of the listed part (its part and its section, the
// whole song without one), whichever lengths `listed` itself gives. Every function here throws
// ESectionError when the section holds no notes of the part, and ERingToneError when the song
// has no grid (a division of 0) or the part no note.

// The iMelody text of the part's phone list (see IMelody.h), named after the song's file, its
// BEAT the list's tempo (see ListedPart::microsPerQuarter).
RingTone<std::string> partIMelody(const ListedPart& listed);

// The bytes of the one-voice MIDI ring tone of the part's phone list (see MidiRingTone.h), at
// the list's tempo, on `program`, its track named after the song's file.
RingTone<std::string> partMidiRingTone(const ListedPart& listed,
                                       RingToneProgram program = RingToneProgram::squareLead);

// What an audio ring tone of the part plays (see SoundScore.h): for `part` and `song`, the
// section (the whole song without one) up to where the song's last note ends, as Play plays it
// (ERingToneError with soundWithoutTimeText where the song's tempo gives its ticks no length,
// as a broken file's may); for `list`, the MIDI ring tone on the square lead from its first note
// to its last entry's end.
RingTone<SoundScore> partAudioScore(const ListedPart& listed, AudioOf what);

// What the user is told of notes moved alone: "3 notes were moved by whole octaves into octaves
// *0 to *8, which iMelody names", or "... into MIDI's keys 0 to 127".
std::string iMelodyMovedNotesText(int movedNotes);
std::string midiRingToneMovedNotesText(int movedNotes);

} // namespace ringscribe
