// RTTTL (ring tone text transfer language): the one-voice line of a part as one line of text.
#pragma once

#include "midi/MidiTrack.h"
#include "notelist/ListedNotes.h"
#include "notelist/SongTiming.h"
#include "platform/vcl/Exceptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ringscribe {

// The octaves the format's first readers play, scientific pitch (key 60 is c4). The whole tune
// is moved by the whole octaves that put the most notes in them; a note still outside is
// written moved by whole octaves into them.
constexpr int rtttlLowestOctave = 4;
constexpr int rtttlHighestOctave = 7;

// The most notes and pauses a text holds. A few bytes of a file can ask for millions of whole
// notes of silence; far below that, a text is longer than any tune a device plays.
constexpr std::size_t rtttlMaxEntries = 100000;

// A track that has no RTTTL text, with the reason.
class ERtttlError : public vcl::Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* rtttlWithoutDivisionText =
    "The MIDI file counts no ticks per quarter note, so its notes have no lengths for RTTTL";
inline constexpr const char* rtttlWithoutNotesText = "The track has no notes for RTTTL";
// "The melody is too long for RTTTL: more than 100000 notes and pauses".
std::string rtttlTooLongText();

// A tune as RTTTL text, and how many of its notes were moved by octaves.
struct RtttlTune {
    std::string text;
    int movedNotes = 0;
};

// The tempos RTTTL players take, in beats a minute.
constexpr std::int64_t rtttlSlowestBeats = 25;
constexpr std::int64_t rtttlFastestBeats = 900;
// The only values the format's definition allows for b, slowest first: readers warn of others.
inline constexpr std::array<std::int64_t, 32> rtttlStandardBeats{
    25,  28,  31,  35,  40,  45,  50,  56,  63,  70,  80,  90,  100, 112, 125, 140,
    160, 180, 200, 225, 250, 285, 320, 355, 400, 450, 500, 565, 635, 715, 800, 900};
// The standard value nearest to `beatsPerMinute` (the slower of two as near).
std::int64_t nearestRtttlBeats(std::int64_t beatsPerMinute);
// "The tempo of 10 beats a minute is below the 25 that RTTTL players take, and the tune's notes
// are too short to write at a faster tempo".
std::string rtttlTempoText(std::int64_t beatsPerMinute);

// The tune's name for the MIDI file at `midiPath`: the file's name without folder and
// extension (see FileNames.h), only its ASCII letters and digits, at most 10 of them; "tune"
// when none is left.
std::string rtttlName(const std::string& midiPath);

// Writes `entries` (lengths 1/1 to 1/32, and 3/2 to 3/32 for the dotted 1. to 16.) as
// `NAME:d=D,o=O,b=B:NOTE,...` on one line, without a line end. D is the most frequent length
// without its dot (the shortest on a tie), O the most frequent octave of the notes as written
// (the lowest on a tie); an entry gives its length when it is not D, its octave when it is not
// O and then its dot (`4c#5.`); a pause has no octave. With no entries, D and O are the
// format's defaults, 4 and 6.
RtttlTune writeRtttl(const std::string& name, std::int64_t beatsPerMinute,
                     const std::vector<ListEntry>& entries);

// The RTTTL text of the track's one-voice line (see PhoneLengths.h), in RTTTL's lengths, the
// dotted ones included, at the tempo that holds for the largest share of the line (at half or
// double that tempo, lengths doubled or halved, when it lies outside the players' tempos),
// written as the nearest standard value. Its lengths are those of the part's grid (see
// partTiming): each note lasts at that one tempo as long as it sounds in the file.
// Throws ERtttlError without a grid, when the line has no note, when no tempo form fits, and
// when the text would hold more than rtttlMaxEntries entries. With a channel, the text is that
// of the track's part on it.
RtttlTune rtttlOfTrack(const std::string& name, const TMidiTrack& track, const SongTiming& timing,
                       ChannelFilter channel = std::nullopt);

// How the window and the converter report notes moved by octaves; empty when none was.
std::string rtttlMovedNotesText(int movedNotes);

} // namespace ringscribe
