// iMelody: the phone list's line as the text that phones take over infrared, cable or a message.
#pragma once

#include "notelist/ListedNotes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ringscribe {

// The octaves the format names, *0 to *8: octave *0 holds A = 55 Hz, so key 60 is *3c and
// A 440 Hz (key 69) is *3a.
constexpr int iMelodyLowestOctave = 0;
constexpr int iMelodyHighestOctave = 8;

// The tempos the format's BEAT takes, in beats a minute.
constexpr std::int64_t iMelodySlowestBeats = 25;
constexpr std::int64_t iMelodyFastestBeats = 900;

// No line of the text is longer: a longer melody goes on in lines that begin with a space.
constexpr std::size_t iMelodyLineLength = 75;

// A melody as iMelody text, and how many of its notes were moved by octaves.
struct IMelodyTune {
    std::string text;
    int movedNotes = 0;
};

// The melody's NAME for the MIDI file at `midiPath`: the file's name without folder and
// extension (see FileNames.h), its printable ASCII characters only, without spaces at either
// end and short enough for its line; "tune" when none is left.
std::string iMelodyName(const std::string& midiPath);

// Writes `entries` (the composer's lengths: 1/1 to 1/32, and the dotted 3/4 to 3/64) as
// iMelody 1.2 of class 1.0, each line ended by CR LF, the last (END:IMELODY) too. BEAT is
// `beatsPerMinute` held within 25 to 900. Notes and rests are written as the format's grammar
// has them: an octave prefix (*0 to *8) before the first note and wherever the octave changes,
// a sharp before its letter (#c), the length 0 (a whole note) to 5 (1/32), a dot for a dotted
// length; a rest is r. A line outside the octaves is moved into them as RTTTL moves its tune
// (see OctavePlacement.h). The MELODY line breaks between notes.
// Throws std::invalid_argument for a length the format has not.
IMelodyTune writeIMelody(const std::string& name, std::int64_t beatsPerMinute,
                         const std::vector<ListEntry>& entries);

} // namespace ringscribe
