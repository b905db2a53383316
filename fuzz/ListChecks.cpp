// Every list and text the program writes of a read file, with the properties each must have:
// the standard and the phone list, their text export, the parts and the suggestion, RTTTL and
// the ring tones.
#include "fuzz/ListChecks.h"

#include "fuzz/FuzzCheck.h"
#include "midi/StatusBytes.h"
#include "notelist/GeneralMidi.h"
#include "notelist/ListedNotes.h"
#include "notelist/ListedPart.h"
#include "notelist/LoadedSong.h"
#include "notelist/MelodySuggestion.h"
#include "notelist/NoteGrid.h"
#include "notelist/NoteList.h"
#include "notelist/NoteName.h"
#include "notelist/PartLists.h"
#include "notelist/Parts.h"
#include "notelist/PhoneLengths.h"
#include "notelist/RingTones.h"
#include "notelist/Rtttl.h"
#include "notelist/Sections.h"
#include "notelist/TextExport.h"
#include "platform/vcl/StringGrid.h"
#include "tests/notelist/IMelodyReader.h"
#include "tests/notelist/RtttlReader.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ringscribe::fuzz {

namespace {

// RTTTL may take 100 000 entries of a few bytes of silence: the first tracks and parts show
// all it does.
constexpr std::size_t checkedTracks = 8;
constexpr std::size_t checkedParts = 8;
constexpr std::size_t rtttlChecked = 2;

// The length texts the phone list can write, taken from its own rule rather than written out
// here: every length it gives a note, and every pause, of 1 to 64 grid units. At 8 ticks a
// quarter one tick is one unit.
const std::set<std::string>& phoneLengthTexts() {
    static const std::set<std::string> texts = [] {
        std::set<std::string> found;
        for (std::int64_t units = 1; units <= 2 * phoneWholeNoteUnits; ++units) {
            TMidiTrack track;
            track.AddEvent(0x90, 60, 100, static_cast<std::int32_t>(units));
            track.AddEvent(0x80, 60, 64, static_cast<std::int32_t>(units));
            for (const ListEntry& entry :
                 listNotes(track, SongTiming(8), ListLengths::phone).entries) {
                found.insert(lengthText(entry));
            }
        }
        return found;
    }();
    return texts;
}

// Times wrap at 32 bits, as a file's tick counts do; a track whose times wrap has its start
// ticks wrap with them.
bool timesNeverFall(const TMidiTrack& track) {
    for (std::int32_t i = 1; i < track.EventCount(); ++i) {
        if (track.EventAt(i)->time < track.EventAt(i - 1)->time) {
            return false;
        }
    }
    return true;
}

// The names of MIDI's keys 0 to 127: a tone moved by octaves must stay one of them.
const std::set<std::string>& keyNames() {
    static const std::set<std::string> names = [] {
        std::set<std::string> found;
        for (int key = 0; key <= 127; ++key) {
            found.insert(NoteName(key));
        }
        return found;
    }();
    return names;
}

// Playback follows the entry whose start lies last before the position: just after each
// entry's start, that entry or a later one of the same start, and none that starts later.
void checkSoundingEntry(const NoteList& list) {
    const auto& entries = list.entries;
    if (entries.empty()) {
        require(soundingEntry(list, 0) == 0, "an empty list follows no entry");
        return;
    }
    require(soundingEntry(list, entries.front().startTick) == 1,
            "the first entry sounds while none has begun");
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const std::int64_t position = entries[index].startTick + 1;
        const int sounding = soundingEntry(list, position);
        require(sounding >= static_cast<int>(index) + 1 &&
                    sounding <= static_cast<int>(entries.size()),
                "an entry sounds once it has begun");
        require(entries[static_cast<std::size_t>(sounding) - 1].startTick < position &&
                    (static_cast<std::size_t>(sounding) == entries.size() ||
                     entries[static_cast<std::size_t>(sounding)].startTick >= position),
                "no entry that starts later sounds");
    }
}

// The grid and the text export write the rows `noteListRows` gives every list: the first list
// of an input shows them as well as all the others would, at a fraction of the time.
void checkGridAndExport(const NoteList& list, const std::vector<NoteListRow>& rows) {
    vcl::TStringGrid grid;
    prepareNoteGrid(grid);
    writeNoteRows(grid, list);
    const int entries = static_cast<int>(list.entries.size());
    require(grid.RowCount() >= noteGridRows, "the list keeps at least 16 rows");
    require(grid.RowCount() == std::max(noteGridRows, entries + 1),
            "the list has a row for each entry");
    require(grid.cell(0, 0) == "Nr.", "the header stays");
    for (int row = 1; row < grid.RowCount(); ++row) {
        const auto index = static_cast<std::size_t>(row - 1);
        if (index >= rows.size()) {
            require(grid.cell(0, row).empty() && grid.cell(1, row).empty() &&
                        grid.cell(2, row).empty(),
                    "the rows after the list are empty");
            continue;
        }
        require(grid.cell(0, row) == rows[index].number && grid.cell(1, row) == rows[index].tone &&
                    grid.cell(2, row) == rows[index].length,
                "the grid shows the list's rows");
    }

    std::ostringstream text;
    writeNoteListText(text, "fuzz.mid", list);
    const std::string exported = text.str();
    std::size_t lines = 0;
    for (std::size_t at = exported.find('\n'); at != std::string::npos;
         at = exported.find('\n', at + 1)) {
        require(at > 0 && exported[at - 1] == '\r', "every line of the export ends in CR LF");
        ++lines;
    }
    require(!exported.empty() && exported.back() == '\n', "the export ends with a line end");
    require(lines == 7 + static_cast<std::size_t>(grid.RowCount() - 1),
            "the export has the heading and a line for each row");
}

// One list: its rows, its numbering, its limit and its start ticks; for the first list of an
// input, its grid and its text export too. Returns the tones of its entries.
std::vector<std::string> checkList(const TMidiTrack& track, std::int32_t ticksPerQuarter,
                                   ListLengths lengths, ChannelFilter channel, bool& gridShown) {
    const NoteList list = listNotes(track, SongTiming(ticksPerQuarter), lengths, channel);
    const std::vector<NoteListRow> rows = noteListRows(list);
    const int entries = static_cast<int>(list.entries.size());
    require(entries <= maxEntries, "the list holds at most 999 entries");
    require(list.cut == (entries == maxEntries), "the list is cut exactly when it is full");
    require(static_cast<int>(rows.size()) == std::max(noteGridRows - 1, entries),
            "the list has a row for each entry and at least 15");
    std::vector<std::string> tones;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (static_cast<int>(row) >= entries) {
            require(rows[row].number.empty() && rows[row].tone.empty() && rows[row].length.empty(),
                    "the rows after the list are empty");
            continue;
        }
        require(rows[row].number == entryNumberText(static_cast<int>(row) + 1),
                "entries are numbered from 1");
        require(!rows[row].tone.empty(), "an entry has a tone or a pause");
        tones.push_back(rows[row].tone);
        if (lengths == ListLengths::phone && ticksPerQuarter > 0) {
            require(phoneLengthTexts().contains(rows[row].length),
                    "every phone length is one the phone offers");
        }
    }
    for (const std::string& tone : tones) {
        require(tone == "p" || keyNames().contains(tone), "every tone is one of MIDI's keys");
    }
    if (timesNeverFall(track)) {
        require(std::is_sorted(list.entries.begin(), list.entries.end(),
                               [](const ListEntry& a, const ListEntry& b) {
                                   return a.startTick < b.startTick;
                               }),
                "start ticks never fall");
        checkSoundingEntry(list);
    }
    if (!gridShown) {
        gridShown = true;
        checkGridAndExport(list, rows);
    }
    return tones;
}

// The user is told how many notes were moved, and nothing when none was.
void checkMovedNotesText(const std::string& text, int movedNotes) {
    require(movedNotes >= 0, "a count of moved notes is never negative");
    if (movedNotes == 0) {
        return;
    }
    require(text.starts_with(std::to_string(movedNotes) + (movedNotes == 1 ? " note " : " notes ")),
            "the moved notes' text counts them");
}

// A few bytes can ask for a line of 100 000 pauses, which takes RTTTL a hundred times as long
// as a tune: such lines are written for a sample of inputs only, so that the limit is still
// reached.
constexpr std::int64_t longLineWholeNotes = 2000;
constexpr std::uint32_t longLineSample = 32;

bool isLongLine(const TMidiTrack& track, std::int32_t ticksPerQuarter) {
    return ticksPerQuarter > 0 && static_cast<std::uint32_t>(track.totalTicks()) /
                                          (4 * static_cast<std::int64_t>(ticksPerQuarter)) >
                                      longLineWholeNotes;
}

// RTTTL, when the part has it, is one line of the format's grammar.
void checkRtttl(const LoadedSong& song, const PartId& part, std::uint32_t hash) {
    const TMidiTrack& track = *tracksOf(song.contents())[static_cast<std::size_t>(part.track)];
    if (isLongLine(track, song.contents().ticksPerQuarter) && hash % longLineSample != 0) {
        return;
    }
    RtttlTune tune;
    try {
        tune = partRtttl(listPart(song, part, ListLengths::phone));
    } catch (const ERtttlError&) {
        return;
    }
    require(tune.text.find_first_of("\r\n") == std::string::npos, "RTTTL is one line");
    checkMovedNotesText(rtttlMovedNotesText(tune.movedNotes), tune.movedNotes);
    try {
        const test::RtttlRead read = test::readRtttl(tune.text);
        require(!read.entries.empty(), "RTTTL holds the tune's entries");
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s\n", error.what());
        require(false, "RTTTL follows the grammar");
    }
}

// The ring tones, when the part has them: iMelody of the format's grammar with the phone list's
// entries, a MIDI file our reader reads as one track, and scores in time order.
void checkRingTones(const LoadedSong& song, const PartId& part) {
    const ListedPart listed = listPart(song, part, ListLengths::phone);
    RingTone<std::string> text;
    RingTone<std::string> midi;
    try {
        text = partIMelody(listed);
        midi = partMidiRingTone(listed, RingToneProgram::part);
    } catch (const ERingToneError&) {
        return;
    }
    checkMovedNotesText(iMelodyMovedNotesText(text.movedNotes), text.movedNotes);
    checkMovedNotesText(midiRingToneMovedNotesText(midi.movedNotes), midi.movedNotes);
    try {
        require(test::readIMelody(text.contents).notes.size() == listed.list().entries.size(),
                "iMelody holds the phone list's entries");
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s\n", error.what());
        require(false, "iMelody follows the grammar");
    }
    SmfContents tone;
    decodeSmfBytes(std::span(reinterpret_cast<const std::uint8_t*>(midi.contents.data()),
                             midi.contents.size()),
                   tone);
    require(tone.format == TFileFormat::single && tone.tracks.size() == 1,
            "the MIDI ring tone is a format 0 file of one track");
    for (const AudioOf what : {AudioOf::part, AudioOf::song, AudioOf::list}) {
        SoundScore score;
        try {
            score = partAudioScore(listed, what).contents;
        } catch (const ERingToneError&) {
            continue;
        }
        require(std::is_sorted(score.messages.begin(), score.messages.end(),
                               [](const ScoreMessage& a, const ScoreMessage& b) {
                                   return a.micros < b.micros;
                               }),
                "a score's messages come in time order");
    }
}

// The bars of a part, chosen by the input's hash, where its times do not wrap: the listed notes
// start inside the section's ticks.
void checkSection(const LoadedSong& song, const Part& part, std::uint32_t hash) {
    const TMidiTrack& track = *tracksOf(song.contents())[static_cast<std::size_t>(part.id.track)];
    if (!timesNeverFall(track)) {
        return;
    }
    const auto fromBar = static_cast<std::int32_t>(1 + (hash >> 8) % 6);
    const std::optional<std::int32_t> toBar =
        (hash >> 11) % 4 == 0
            ? std::nullopt
            : std::optional(fromBar + static_cast<std::int32_t>((hash >> 13) % 4));
    const Section section = makeSection(fromBar, toBar);
    const TickRange range = song.barLines().rangeOf(section);
    require(range.start == song.barLines().startOf(fromBar) && range.start <= range.end,
            "a section's ticks begin at its first bar");
    for (const ListLengths lengths : {ListLengths::standard, ListLengths::phone}) {
        try {
            const ListedPart listed = listPart(song, part.id, lengths, section);
            require(listed.start() == range.start, "a section's list counts from its first bar");
            for (const ListEntry& entry : listed.list().entries) {
                require(entry.startTick >= range.start, "a section lists no entry before it");
            }
        } catch (const ESectionError&) {
        }
    }
}

// A part lists exactly the notes of its channel in its track.
void checkPart(const Part& part, const TMidiTrack& track, const SmfContents& contents,
               bool& gridShown) {
    require(part.id.channel && *part.id.channel >= 1 && *part.id.channel <= status::channelCount,
            "a part has a channel of 1 to 16");
    const int channel = *part.id.channel;
    require(part.noteCount > 0 && part.lowestKey <= part.highestKey, "a part has notes");
    require(part.trackName == track.titleText(), "a part carries its track's name");
    const std::vector<const TMidiEvent*> notes = partNotes(track, channel);
    require(static_cast<std::int32_t>(notes.size()) == part.noteCount,
            "a part counts the notes of its channel");
    for (const TMidiEvent* note : notes) {
        require(status::channelNumberOf(note->status) == channel,
                "a part's notes are its channel's");
        require(note->data1 >= part.lowestKey && note->data1 <= part.highestKey,
                "a part's notes lie in its range");
    }
    const std::vector<std::string> tones =
        checkList(track, contents.ticksPerQuarter, ListLengths::standard, channel, gridShown);
    std::vector<std::string> listed;
    std::copy_if(tones.begin(), tones.end(), std::back_inserter(listed),
                 [](const std::string& tone) { return tone != "p"; });
    require(listed.size() == notes.size() ||
                (tones.size() == maxEntries && listed.size() < notes.size()),
            "a part's list holds its channel's notes, all of them unless it is full");
    for (std::size_t i = 0; i < listed.size(); ++i) {
        require(listed[i] == NoteName(notes[i]->data1),
                "a part's list holds its channel's notes in order");
    }
    checkList(track, contents.ticksPerQuarter, ListLengths::phone, channel, gridShown);
}

} // namespace

void checkLists(const SmfContents& contents, std::uint32_t hash) {
    const std::vector<const TMidiTrack*> tracks = tracksOf(contents);
    // Named after the first track, so that the tune names take the file's own bytes.
    const std::string path = (tracks.empty() ? std::string() : tracks[0]->titleText()) + ".mid";
    const std::string name = rtttlName(path);
    require(!name.empty() && name.size() <= 10 &&
                std::all_of(name.begin(), name.end(),
                            [](char c) {
                                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                       (c >= 'A' && c <= 'Z');
                            }),
            "a tune's name is 1 to 10 ASCII letters and digits");
    const LoadedSong loaded(path, contents);
    bool gridShown = false;
    for (std::size_t index = 0; index < std::min(tracks.size(), checkedTracks); ++index) {
        for (const ListLengths lengths : {ListLengths::standard, ListLengths::phone}) {
            checkList(*tracks[index], contents.ticksPerQuarter, lengths, std::nullopt, gridShown);
        }
        if (index < rtttlChecked) {
            checkRtttl(loaded, {static_cast<std::int32_t>(index), std::nullopt}, hash);
        }
    }

    const SongParts& song = loaded.parts();
    const std::vector<Part>& parts = song.parts;
    for (std::size_t index = 0; index < std::min(parts.size(), checkedParts); ++index) {
        const Part& part = parts[index];
        require(part.id.track >= 0 && static_cast<std::size_t>(part.id.track) < tracks.size(),
                "a part lies in a track of the file");
        const TMidiTrack& track = *tracks[static_cast<std::size_t>(part.id.track)];
        checkPart(part, track, contents, gridShown);
        if (index < rtttlChecked) {
            checkRtttl(loaded, part.id, hash);
            checkRingTones(loaded, part.id);
            if (index == 0) {
                checkSection(loaded, part, hash);
            }
        }
    }
    require(song.scores.size() == parts.size(), "every part has a score");
    for (std::size_t index = 0; index < parts.size(); ++index) {
        require(song.scores[index] >= 0.0 && song.scores[index] <= 100.0,
                "a score lies between 0 and 100");
    }
    const std::optional<std::size_t> suggestion = song.suggestion;
    const bool anyTune = std::any_of(parts.begin(), parts.end(), [](const Part& part) {
        return part.id.channel != percussionChannel;
    });
    require(suggestion.has_value() == anyTune, "a tune is suggested when a part is no percussion");
    if (suggestion) {
        require(*suggestion < parts.size() && parts[*suggestion].id.channel != percussionChannel,
                "the suggestion is a part of the file, not percussion");
    }
}

} // namespace ringscribe::fuzz
