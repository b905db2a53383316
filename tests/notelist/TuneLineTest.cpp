// The tune's line inside a piano part: what the line finder takes, and the phone list and RTTTL
// made of it.
#include "notelist/TuneLine.h"

#include "midi/SmfReader.h"
#include "notelist/ListedPart.h"
#include "notelist/LoadedSong.h"
#include "notelist/NoteList.h"
#include "notelist/PhoneLengths.h"
#include "notelist/RingTones.h"
#include "notelist/Rtttl.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/notelist/NoteListOf.h"
#include "tests/notelist/RtttlReader.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ringscribe {
namespace {

using test::SmfBuilder;
using test::TrackBody;

// 96 ticks a quarter, bars of four quarters.
constexpr std::int64_t quarter = 96;
constexpr std::int64_t bar = 4 * quarter;

// A piano's left and right hand under a tune: a bass note a bar and a chord on every beat,
// G1 C2 E2, so that the chord's top lies under the tune.
std::vector<PartNote> accompaniment(int bars, int velocity) {
    std::vector<PartNote> notes;
    for (int b = 0; b < bars; ++b) {
        notes.push_back({b * bar, (b + 1) * bar, 48, velocity});
        for (int beat = 0; beat < 4; ++beat) {
            const std::int64_t start = b * bar + beat * quarter;
            for (const int key : {55, 60, 64}) {
                notes.push_back({start, start + quarter, key, velocity});
            }
        }
    }
    return notes;
}

// Notes one after the other from the start of `firstBar`, each a key and a length in eighths.
std::vector<PartNote> phrase(int firstBar, const std::vector<std::pair<int, int>>& notes,
                             int velocity) {
    std::vector<PartNote> out;
    std::int64_t at = firstBar * bar;
    for (const auto& [key, eighths] : notes) {
        out.push_back({at, at + eighths * quarter / 2, key, velocity});
        at += eighths * quarter / 2;
    }
    return out;
}

std::vector<PartNote> joined(std::vector<PartNote> a, const std::vector<PartNote>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A tune that sings in bars 1 and 3 and rests in bars 2 and 4, over four bars of accompaniment.
std::vector<PartNote> restingTune(int velocity) {
    return joined(phrase(0, {{67, 2}, {69, 1}, {71, 1}, {72, 2}, {71, 1}, {69, 1}}, velocity),
                  phrase(2, {{71, 1}, {72, 1}, {74, 2}, {72, 2}, {67, 2}}, velocity));
}

// A tune through four bars, and a counter line of half notes above it, softer than the tune
// where the part plays with expression.
std::vector<PartNote> movingTune(int velocity) {
    return phrase(0,
                  {{67, 2},
                   {69, 1},
                   {71, 1},
                   {72, 2},
                   {71, 1},
                   {69, 1},
                   {67, 3},
                   {65, 1},
                   {64, 2},
                   {65, 2},
                   {67, 2},
                   {69, 1},
                   {71, 1},
                   {72, 4},
                   {71, 2},
                   {69, 2},
                   {67, 4}},
                  velocity);
}

std::vector<PartNote> counterLine(int velocity) {
    std::vector<PartNote> notes;
    const int keys[] = {79, 81, 79, 77, 76, 77, 79, 84};
    for (std::int64_t i = 0; i < 8; ++i) {
        notes.push_back({i * 2 * quarter, (i + 1) * 2 * quarter, keys[i], velocity});
    }
    return notes;
}

std::vector<std::pair<std::int64_t, int>> startsAndKeys(const std::vector<PartNote>& notes) {
    std::vector<std::pair<std::int64_t, int>> out;
    for (const PartNote& note : notes) {
        out.emplace_back(note.start, note.key);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// With expression: the tune louder than the rest. Without: every note at one velocity, so that
// only register, steps and rhythm tell the tune.
struct Playing {
    const char* name;
    int tune;
    int others;
    bool expressive;
};
constexpr Playing withExpression{"with expression", 100, 60, true};
constexpr Playing withoutExpression{"without expression", 80, 80, false};

// The piano plays on where the tune rests; played softer than the tune, it is left out there.
// (Where every note is alike, the chords' top in a rest bar is as much a voice as the tune, and
// the line may take it.)
TEST(TuneLine, RestsWhereTheTuneRests) {
    const std::vector<PartNote> tune = restingTune(withExpression.tune);
    const std::vector<PartNote> line =
        tuneLine(joined(accompaniment(4, withExpression.others), tune), quarter);
    EXPECT_EQ(startsAndKeys(line), startsAndKeys(tune));
}

TEST(TuneLine, LeavesOutACounterLineAboveTheTune) {
    for (const Playing& playing : {withExpression, withoutExpression}) {
        SCOPED_TRACE(playing.name);
        const std::vector<PartNote> tune = movingTune(playing.tune);
        const std::vector<PartNote> line = tuneLine(
            joined(joined(accompaniment(4, playing.others), counterLine(playing.others)), tune),
            quarter);
        ASSERT_FALSE(line.empty());
        const auto tuneNotes = startsAndKeys(tune);
        for (const PartNote& note : line) {
            EXPECT_TRUE(std::binary_search(tuneNotes.begin(), tuneNotes.end(),
                                           std::make_pair(note.start, note.key)))
                << "not the tune: " << note.key << " at " << note.start;
        }
        // Alike in loudness, the tune's notes under the counter line's longest ones may go too.
        if (playing.expressive) {
            EXPECT_EQ(startsAndKeys(line), tuneNotes);
        }
    }
}

// An instrument answers each of the tune's phrases an octave above it, in the bars where the
// tune rests, as loud as the tune: the answer lies outside the tune's register, and the line
// rests there instead of jumping to it.
TEST(TuneLine, RestsThroughAnAnswerAboveTheTunesRegister) {
    const std::vector<PartNote> tune = restingTune(100);
    const std::vector<PartNote> answer =
        joined(phrase(1, {{86, 2}, {88, 2}, {91, 2}, {88, 2}}, 100),
               phrase(3, {{91, 2}, {88, 2}, {86, 4}}, 100));
    const std::vector<PartNote> line =
        tuneLine(joined(joined(accompaniment(4, 60), answer), tune), quarter);
    EXPECT_EQ(startsAndKeys(line), startsAndKeys(tune));
}

// A sung line that slurs each note into the next: the line keeps every note, in order, each
// ending where the next begins.
TEST(TuneLine, EachNoteEndsWhereTheNextBegins) {
    std::vector<PartNote> tune = movingTune(100);
    for (PartNote& note : tune) {
        note.end += quarter / 8;
    }
    const std::vector<PartNote> line = tuneLine(joined(tune, accompaniment(4, 60)), quarter);
    ASSERT_EQ(startsAndKeys(line), startsAndKeys(tune));
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        EXPECT_EQ(line[i].end, line[i + 1].start) << "note " << i;
    }
    EXPECT_EQ(line.back().end, tune.back().end);
}

// Where no two notes sound together the line is the notes as they are, in the order given:
// notes that touch, gaps, repeated keys, any order.
TEST(TuneLine, APartOfOneVoiceIsItsOwnLine) {
    EXPECT_TRUE(tuneLine({}, quarter).empty());
    std::mt19937 random(20250301);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<PartNote> notes;
        std::int64_t at = 0;
        for (int i = static_cast<int>(random() % 40); i >= 0; --i) {
            at += random() % 3 == 0 ? 0 : static_cast<std::int64_t>(random() % 200);
            const std::int64_t length = 1 + static_cast<std::int64_t>(random() % 300);
            notes.push_back({at, at + length, static_cast<int>(random() % 128),
                             1 + static_cast<int>(random() % 127)});
            at += length;
        }
        std::shuffle(notes.begin(), notes.end(), random);
        EXPECT_EQ(tuneLine(notes, 1 + random() % 960), notes);
    }
}

// A part's notes as one track of a file of 96 ticks a quarter, each note-on with its velocity.
class PianoPart : public testing::Test {
protected:
    const TMidiTrack& load(const std::vector<PartNote>& notes) {
        song = contentsOf(notes);
        return *song.tracks.at(0);
    }

    static SmfContents contentsOf(const std::vector<PartNote>& notes) {
        std::vector<std::tuple<std::int64_t, bool, int, int>> events; // tick, on, key, velocity
        for (const PartNote& note : notes) {
            events.emplace_back(note.start, true, note.key, note.velocity);
            events.emplace_back(note.end, false, note.key, 0);
        }
        // At one tick, note-offs first.
        std::sort(events.begin(), events.end());
        TrackBody body;
        std::int64_t now = 0;
        for (const auto& [tick, on, key, velocity] : events) {
            const auto delta = static_cast<std::uint32_t>(tick - now);
            if (on) {
                body.noteOn(delta, 0, key, velocity);
            } else {
                body.noteOff(delta, 0, key);
            }
            now = tick;
        }
        SmfContents contents;
        decodeSmfBytes(SmfBuilder().header(0, 1, quarter).track(body.endOfTrack()).bytes(),
                       contents);
        return contents;
    }

    static std::vector<std::string> phoneList(const TMidiTrack& track, NoteList* list = nullptr) {
        const NoteList listed = listNotes(track, SongTiming(quarter), ListLengths::phone);
        if (list) {
            *list = listed;
        }
        return test::entryTexts(listed);
    }

    SmfContents song;
};

// The tune and its rests in the phone's lengths: the last note of the first phrase is held up
// to its rest, which is a whole note (where the highest notes gave the chords' E2), and the
// last note keeps its own length.
const std::vector<std::string> restingTuneList{"G2 (1/4)", "A2 (1/8)", "B2 (1/8)", "C3 (1/4)",
                                               "B2 (1/8)", "A2 (1/8)", "p (1/1)",  "B2 (1/8)",
                                               "C3 (1/8)", "D3 (1/4)", "C3 (1/4)", "G2 (1/4)"};

TEST_F(PianoPart, ThePhoneListFollowsTheTune) {
    EXPECT_EQ(phoneList(load(joined(accompaniment(4, 60), restingTune(100)))), restingTuneList);
}

// The whole-line octave move takes the line found: a tune two octaves and a fifth lower, its
// lowest note below the phone's octave 0, is raised by one octave as a whole.
TEST_F(PianoPart, TheLineFoundMovesByWholeOctaves) {
    std::vector<PartNote> notes = joined(accompaniment(4, 60), restingTune(100));
    for (PartNote& note : notes) {
        note.key -= 36;
    }
    std::vector<std::string> lower;
    for (const std::string& entry : restingTuneList) {
        // Two octaves lower in the names: "G2 (1/4)" is "G0 (1/4)".
        std::string moved = entry;
        const auto octave = moved.find_first_of("0123456789");
        if (moved[0] != 'p') {
            moved[octave] = static_cast<char>(moved[octave] - 2);
        }
        lower.push_back(moved);
    }
    EXPECT_EQ(phoneList(load(notes)), lower);
}

// The limit of 999 entries: a long piano part is cut, its list the same as far as it goes.
TEST_F(PianoPart, ALongPartStopsAtTheLimit) {
    std::vector<PartNote> notes;
    for (int copy = 0; copy < 100; ++copy) {
        for (PartNote note : joined(accompaniment(4, 60), restingTune(100))) {
            note.start += copy * 4 * bar;
            note.end += copy * 4 * bar;
            notes.push_back(note);
        }
    }
    NoteList list;
    const std::vector<std::string> entries = phoneList(load(notes), &list);
    EXPECT_TRUE(list.cut);
    ASSERT_EQ(entries.size(), 999u);
    EXPECT_TRUE(std::equal(restingTuneList.begin(), restingTuneList.end(), entries.begin()));
}

// RTTTL plays the same line: the tune's notes, a pause where it rests.
TEST_F(PianoPart, RtttlTakesTheSameLine) {
    const TMidiTrack& track = load(joined(accompaniment(4, 60), restingTune(100)));
    const test::RtttlRead read =
        test::readRtttl(rtttlOfTrack("piano", track, SongTiming(quarter)).text);
    std::vector<std::string> notes;
    for (const test::RtttlEntry& entry : read.entries) {
        notes.push_back(entry.note);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"g", "a", "b", "c", "b", "a", "p", "b", "c", "d",
                                               "c", "g"}));
}

// The ring tones take the same line: those of the piano part are those of its tune alone.
TEST_F(PianoPart, RingTonesTakeTheSameLine) {
    const SmfContents piano = contentsOf(joined(accompaniment(4, 60), restingTune(100)));
    const SmfContents tune = contentsOf(restingTune(100));
    const LoadedSong pianoSong("song.mid", piano), tuneSong("song.mid", tune);
    const ListedPart fromPiano = listPart(pianoSong, {0, std::nullopt}, ListLengths::phone);
    const ListedPart fromTune = listPart(tuneSong, {0, std::nullopt}, ListLengths::phone);
    ASSERT_EQ(test::entryTexts(fromTune.list()), restingTuneList);
    EXPECT_EQ(partIMelody(fromPiano).contents, partIMelody(fromTune).contents);
    EXPECT_EQ(partMidiRingTone(fromPiano).contents, partMidiRingTone(fromTune).contents);
}

} // namespace
} // namespace ringscribe
