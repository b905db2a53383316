// RTTTL (ring tone text transfer language): the phone-lengths list of a track as one line of text.
#pragma once

#include "midi/MidiTrack.h"
#include "notelist/ListedNotes.h"
#include "platform/vcl/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ringscribe {

// The octaves the format's first readers play, scientific pitch (key 60 is c4). A note outside
// them is written moved by whole octaves into them.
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

// The tune's name for the MIDI file at `midiPath`: the file's name without folder and
// extension (see FileNames.h), only its ASCII letters and digits, at most 10 of them; "tune"
// when none is left.
std::string rtttlName(const std::string& midiPath);

// The file's tempo in whole beats per minute, a half rounding up: the tempo it plays at.
// `microsPerTick` is the tick length the file plays at, `ticksPerQuarter` its division.
std::int64_t rtttlBeatsPerMinute(double microsPerTick, std::int32_t ticksPerQuarter);

// Writes `entries` (phone lengths: denominators 1 to 32) as `NAME:d=D,o=O,b=B:NOTE,...` on one
// line, without a line end. D is the most frequent length (the shortest on a tie), O the most
// frequent octave of the notes as written (the lowest on a tie); an entry gives its length when
// it is not D and its octave when it is not O; a pause has no octave. With no entries, D and O
// are the format's defaults, 4 and 6.
RtttlTune writeRtttl(const std::string& name, std::int64_t beatsPerMinute,
                     const std::vector<ListEntry>& entries);

// The RTTTL text of the track's phone-lengths list (see PhoneLengths.h), whose times count
// `ticksPerQuarter` ticks a quarter note. Throws ERtttlError without a division (there is no
// phone grid then), when the list has no note, and when it would hold more than
// rtttlMaxEntries entries. With a channel, the text is that of the track's part on it.
RtttlTune rtttlOfTrack(const std::string& name, const TMidiTrack& track,
                       std::int32_t ticksPerQuarter, std::int64_t beatsPerMinute,
                       ChannelFilter channel = std::nullopt);

// How the window and the converter report notes moved by octaves; empty when none was.
std::string rtttlMovedNotesText(int movedNotes);

} // namespace ringscribe
