// The note list as a value: which entry sounds at a playback position, for either rule.
#include "notelist/NoteList.h"

#include "midi/SmfReader.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/notelist/NoteListOf.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <string>

namespace ringscribe {
namespace {

using test::SmfBuilder;
using test::TrackBody;

// A tune at 500 ticks a quarter: a leading pause to tick 250, C2 250-500, a pause, the chord
// E2+G2 1000-1500, and A2 from tick 1530, off the phone's grid. Listed as p, C2, p, E2, G2, p,
// A2; with phone lengths as C2, p, G2, A2, without the leading pause, the chord's top note
// alone, and A2 on the grid from tick 1500.
NoteList followedTune(ListLengths lengths) {
    TrackBody body;
    body.noteOn(250, 0, 60).noteOff(250, 0, 60);
    body.noteOn(500, 0, 64).noteOn(0, 0, 67).noteOff(500, 0, 64).noteOff(0, 0, 67);
    body.noteOn(30, 0, 69).noteOff(500, 0, 69);
    SmfContents song;
    decodeSmfBytes(SmfBuilder().header(0, 1, 500).track(body.endOfTrack()).bytes(), song);
    return listNotes(*song.tracks.at(0), SongTiming(song.ticksPerQuarter), lengths);
}

struct FollowCase : test::NamedCase {
    ListLengths lengths;
    std::int32_t position; // ticks
    int entry;
};

class SoundingEntryTest : public testing::TestWithParam<FollowCase> {};

TEST_P(SoundingEntryTest, IsTheLastEntryBegunBeforeThePosition) {
    EXPECT_EQ(soundingEntry(followedTune(GetParam().lengths), GetParam().position),
              GetParam().entry);
}

constexpr ListLengths standard = ListLengths::standard;
constexpr ListLengths phone = ListLengths::phone;

INSTANTIATE_TEST_SUITE_P(Cases, SoundingEntryTest,
                         testing::Values(
                             // An entry sounds once the position has passed its start, as its
                             // note-on has then been played.
                             FollowCase{"TheLeadingPauseFromTheStart", standard, 1, 1},
                             FollowCase{"TheLeadingPauseUpToTheNotesStart", standard, 250, 1},
                             FollowCase{"TheNoteOnceItsStartIsPassed", standard, 251, 2},
                             FollowCase{"APauseBetweenNotes", standard, 600, 3},
                             FollowCase{"AChordSelectsItsLastNote", standard, 1001, 5},
                             FollowCase{"TheShortPauseAfterTheChord", standard, 1520, 6},
                             FollowCase{"TheLastNote", standard, 1531, 7},
                             FollowCase{"PhoneLengthsFirstTheFirstNote", phone, 251, 1},
                             FollowCase{"PhoneLengthsThePauseAfterIt", phone, 501, 2},
                             FollowCase{"PhoneLengthsTheChordsTopNote", phone, 1001, 3},
                             // The grid start of A2 lies before its start in the file.
                             FollowCase{"PhoneLengthsTheGridStartOfANote", phone, 1501, 4}),
                         test::CaseName());

TEST(SoundingEntryTest, NoneInAnEmptyList) {
    EXPECT_EQ(soundingEntry(NoteList{}, 1000), 0);
}

// Playback stops after the standard list's last note, whichever list is shown.
TEST(NoteListTest, BothRulesGiveTheStandardListsLastNote) {
    EXPECT_EQ(followedTune(standard).lastNoteTime, 1530);
    EXPECT_EQ(followedTune(phone).lastNoteTime, 1530);
    EXPECT_FALSE(followedTune(standard).cut);
}

// The phone list of a one-track file, as "tone (length)" entries.
std::vector<std::string> phoneListOf(const TrackBody& body, std::uint16_t division) {
    SmfContents song;
    decodeSmfBytes(SmfBuilder().header(0, 1, division).track(body).bytes(), song);
    return test::entryTexts(listNotes(
        *song.tracks.at(0), SongTiming(song.ticksPerQuarter, playbackTempo(song)), phone));
}

// 25 frames a second of 40 ticks: 1000 ticks a second, so a quarter note lasts 500 ticks at
// 120 beats a minute (no tempo), 1000 at 60, and 250 at 240 from tick 1000 on. The list plays
// at 240, which holds for most of the tune: the second at 60 lasts a whole note there.
TEST(NoteListTest, SmpteTicksGetTheirLengthsFromTheTempoInForce) {
    constexpr std::uint16_t smpte = 0xE728;
    TrackBody plain;
    plain.noteOn(0, 0, 60).noteOff(500, 0, 60).noteOn(0, 0, 62).noteOff(250, 0, 62);
    EXPECT_EQ(phoneListOf(plain.endOfTrack(), smpte),
              (std::vector<std::string>{"C2 (1/4)", "D2 (1/8)"}));
    TrackBody changing;
    changing.tempo(0, 1000000).noteOn(0, 0, 60).noteOff(1000, 0, 60).tempo(0, 250000);
    changing.noteOn(0, 0, 62).noteOff(250, 0, 62).noteOn(500, 0, 64).noteOff(250, 0, 64);
    EXPECT_EQ(phoneListOf(changing.endOfTrack(), smpte),
              (std::vector<std::string>{"C2 (1/1)", "D2 (1/4)", "p (1/2)", "E2 (1/4)"}));
}

// 25 frames a second of no ticks: the ticks have no time, and the division counts ticks per
// quarter note, as the standard list takes it.
TEST(NoteListTest, SmpteDivisionWithoutTicksAFrameCountsTicksPerQuarter) {
    EXPECT_EQ(phoneListOf(TrackBody().noteOn(0, 0, 60).noteOff(0xE700, 0, 60).endOfTrack(), 0xE700),
              std::vector<std::string>{"C2 (1/4)"});
}

// A note held past the largest tick count: its length wraps in 32 bits, and still counts.
TEST(NoteListTest, NoteLongerThanTwoToTheThirtyFirstTicksIsKept) {
    TrackBody body;
    body.noteOn(0, 0, 62).noteOff(96, 0, 62).noteOn(0, 0, 60);
    for (int i = 0; i < 8; ++i) {
        body.text(0x0FFFFFFF, 1, "x");
    }
    body.noteOff(200, 0, 60);
    EXPECT_EQ(phoneListOf(body.endOfTrack(), 96),
              (std::vector<std::string>{"D2 (1/4)", "C2 (1/1)"}));
}

} // namespace
} // namespace ringscribe
