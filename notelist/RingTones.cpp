// The ring tones of a part: each takes the part's phone list, then writes or plays it.
#include "notelist/RingTones.h"

#include "midi/PartTrack.h"
#include "midi/SmfWriter.h"
#include "midi/StatusBytes.h"
#include "midi/Tempo.h"
#include "notelist/FileNames.h"
#include "notelist/ListedNotes.h"
#include "notelist/MidiRingTone.h"
#include "notelist/PartLists.h"
#include "notelist/Parts.h"

#include <algorithm>
#include <cmath>

namespace ringscribe {

namespace {

// The part's phone list and the tempo it plays at.
struct PhoneLine {
    NoteList list;
    std::int64_t microsPerQuarter = 0;
};

PhoneLine phoneLine(const ListedPart& listed) {
    if (!listed.timing().hasGrid()) {
        throw ERingToneError(ringToneWithoutDivisionText);
    }
    if (listed.lengths() != ListLengths::phone) {
        return phoneLine(
            listPart(listed.song(), listed.part(), ListLengths::phone, listed.section()));
    }
    PhoneLine line{listed.list()};
    if (std::none_of(line.list.entries.begin(), line.list.entries.end(),
                     [](const ListEntry& entry) { return entry.key.has_value(); })) {
        throw ERingToneError(partWithoutNotesText);
    }
    // A list with a note has a line, and so a tempo.
    line.microsPerQuarter = *listed.microsPerQuarter();
    return line;
}

// The program of the part's channel; a whole track plays on that of its first note's channel.
std::uint8_t programOfPart(const ListedPart& listed) {
    const PartId& part = listed.part();
    const TMidiTrack& track = *trackOf(listed.song().contents(), part);
    if (part.channel) {
        return partProgram(track, *part.channel);
    }
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (ListedNotes::lists(event)) {
            return partProgram(track, status::channelNumberOf(event.status));
        }
    }
    return 0;
}

// The line's tempo as the MIDI ring tone's one Set Tempo event holds it: a damaged file can
// give a line slower than the event's 3.6 beats a minute, which plays as slow as that instead.
std::int64_t midiMicrosPerQuarter(const PhoneLine& line) {
    return std::clamp<std::int64_t>(line.microsPerQuarter, 1, slowestSetTempo);
}

RingToneSong ringToneSongOf(const PhoneLine& line, std::uint8_t program) {
    // The line holds a note, so there is a song.
    return *ringToneSong(line.list, midiMicrosPerQuarter(line), program);
}

std::string movedNotesText(int movedNotes, const std::string& range) {
    return (movedNotes == 1 ? std::string("1 note was")
                            : std::to_string(movedNotes) + " notes were") +
           " moved by whole octaves into " + range;
}

} // namespace

RingTone<std::string> partIMelody(const ListedPart& listed) {
    const PhoneLine line = phoneLine(listed);
    IMelodyTune tune =
        writeIMelody(iMelodyName(listed.song().path()),
                     tempo::roundedBeatsPerMinute(line.microsPerQuarter), line.list.entries);
    return {std::move(tune.text), tune.movedNotes, line.list.cut};
}

RingTone<std::string> partMidiRingTone(const ListedPart& listed, RingToneProgram program) {
    const PhoneLine line = phoneLine(listed);
    const std::uint8_t chosen =
        program == RingToneProgram::part ? programOfPart(listed) : squareLeadProgram;
    const RingToneSong tone = ringToneSongOf(line, chosen);
    return {midiRingToneFile(tone, midiMicrosPerQuarter(line), baseNameOf(listed.song().path())),
            tone.movedNotes, line.list.cut};
}

RingTone<SoundScore> partAudioScore(const ListedPart& listed, AudioOf what) {
    const PhoneLine line = phoneLine(listed);
    if (what == AudioOf::list) {
        const RingToneSong tone = ringToneSongOf(line, squareLeadProgram);
        return {songScore(tone.song.contents, {0, tone.endTick}), tone.movedNotes, line.list.cut};
    }
    const LoadedSong& song = listed.song();
    ScoreSpan span{0, lastNoteEnd(song.contents())};
    if (listed.section()) {
        const TickRange range = song.barLines().rangeOf(*listed.section());
        span = {range.start, std::min(range.end, span.to)};
    }
    // Play stands still where a tick lasts no time; a rendering of it would never end.
    if (!std::isfinite(song.tempo().microsBetween(static_cast<double>(span.from),
                                                  static_cast<double>(span.to)))) {
        throw ERingToneError(soundWithoutTimeText);
    }
    return {songScore(song.contents(), span,
                      what == AudioOf::part ? std::optional(listed.part()) : std::nullopt)};
}

std::string iMelodyMovedNotesText(int movedNotes) {
    return movedNotesText(movedNotes, "octaves *0 to *8, which iMelody names");
}

std::string midiRingToneMovedNotesText(int movedNotes) {
    return movedNotesText(movedNotes, "MIDI's keys 0 to 127");
}

} // namespace ringscribe
