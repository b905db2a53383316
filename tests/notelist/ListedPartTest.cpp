// Listing a part of a loaded song: one channel of a track as if the others were absent, its
// RTTTL, and the list as the phone plays it, every tick the song's.
#include "notelist/ListedPart.h"

#include "platform/vcl/Exceptions.h"
#include "tests/notelist/Arrangement.h"
#include "tests/notelist/NoteListOf.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

namespace ringscribe {
namespace {

using test::LoadedFile;
using test::SmfBuilder;
using test::TrackBody;
using test::trackOf;
using test::Voice;

// A melody on channel 3 over block chords on channel 1 that start before it and end after its
// last note, and a bass line on channel 2: mixed, every list is the chords'.
const Voice melody{3, {{96, 48, 76}, {192, 96, 79}, {336, 24, 81}, {384, 96, 72}}};
const Voice chords{1, {{0, 768, 60}, {0, 768, 64}, {0, 768, 67}}};
const Voice bass{2, {{0, 192, 36}, {192, 192, 43}, {480, 96, 36}}};

LoadedFile mixedSong() {
    return LoadedFile(
        SmfBuilder().header(0, 1, 96).track(trackOf("", {chords, melody, bass})).bytes());
}

struct LengthsCase : test::NamedCase {
    ListLengths lengths;
};

class ListedChannel : public testing::TestWithParam<LengthsCase> {
protected:
    NoteList listOf(const LoadedFile& file, ChannelFilter channel) const {
        return listPart(file.song(), {0, channel}, GetParam().lengths).list();
    }
};

TEST_P(ListedChannel, APartListsAsItsChannelAlone) {
    const LoadedFile mixed = mixedSong();
    for (const Voice& voice : {melody, chords, bass}) {
        const LoadedFile alone(SmfBuilder().header(0, 1, 96).track(trackOf("", {voice})).bytes());
        const NoteList part = listOf(mixed, voice.channel);
        EXPECT_EQ(test::entryTexts(part), test::entryTexts(listOf(alone, std::nullopt)))
            << "channel " << voice.channel;
        EXPECT_EQ(part.lastNoteTime, listOf(alone, std::nullopt).lastNoteTime);
    }
}

TEST_P(ListedChannel, WithoutAChannelTheWholeTrackIsListed) {
    const LoadedFile mixed = mixedSong();
    const std::vector<std::string> whole = test::entryTexts(listOf(mixed, std::nullopt));
    EXPECT_NE(whole, test::entryTexts(listOf(mixed, melody.channel)));
    // The whole track starts with the chords and the bass at tick 0, which the melody's part
    // leaves out: the standard list opens with the chord's C; the phone list follows the tune
    // through the chords held under it and opens with the melody's E.
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole.front(), GetParam().lengths == ListLengths::standard ? "C2 (1/0)" : "E3 (1/4)");
}

TEST_P(ListedChannel, AChannelWithoutNotesListsNothing) {
    const NoteList empty = listOf(mixedSong(), 10);
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(empty.lastNoteTime, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ListedChannel,
                         testing::Values(LengthsCase{"Standard", ListLengths::standard},
                                         LengthsCase{"Phone", ListLengths::phone}),
                         test::CaseName());

TEST(ListedPartTest, ATrackTheSongDoesNotHaveIsAListError) {
    const LoadedFile mixed = mixedSong();
    for (const std::int32_t track : {-1, 1}) {
        try {
            listPart(mixed.song(), {track, std::nullopt}, ListLengths::standard);
            ADD_FAILURE() << "listed track " << track;
        } catch (const vcl::EListError& error) {
            EXPECT_EQ(error.message(), "List index out of bounds (" + std::to_string(track) + ")");
        }
    }
}

TEST(ListedPartTest, APartsRtttlIsItsChannelsAloneNamedAfterTheFile) {
    const LoadedFile mixed = mixedSong();
    const LoadedFile alone(SmfBuilder().header(0, 1, 96).track(trackOf("", {melody})).bytes());
    const std::string part =
        partRtttl(listPart(mixed.song(), {0, melody.channel}, ListLengths::standard)).text;
    EXPECT_EQ(part, partRtttl(listPart(alone.song(), {0, std::nullopt}, ListLengths::phone)).text);
    EXPECT_EQ(part.rfind("song:", 0), 0u) << part;
    EXPECT_NE(part, partRtttl(listPart(mixed.song(), {0, std::nullopt}, ListLengths::phone)).text);
    EXPECT_THROW(partRtttl(listPart(mixed.song(), {0, 10}, ListLengths::phone)), ERtttlError);
}

// Four quarter notes a bar at 480 ticks a quarter, 60 beats a minute from the last beat of bar 2:
// the list of bars 2 to 3 plays in the song's ticks from bar 2's first note, at the tempo that
// holds for most of it, its entries followed at the song's ticks.
TEST(ListedPartTest, TheListOfASectionPlaysAtTheSongsTicks) {
    TrackBody body;
    for (int beat = 0; beat < 16; ++beat) {
        if (beat == 7) {
            body.tempo(0, 1000000);
        }
        body.noteOn(0, 0, 60 + beat).noteOff(480, 0, 60 + beat);
    }
    const LoadedFile file(SmfBuilder().header(0, 1, 480).track(body.endOfTrack()).bytes());
    const ListedPart listed =
        listPart(file.song(), {0, std::nullopt}, ListLengths::phone, makeSection(2, 3));
    ASSERT_EQ(listed.list().entries.size(), 8u);
    EXPECT_EQ(listed.list().entries.front().startTick, 1920);
    EXPECT_EQ(listed.list().lastNoteTime, 1920 + 7 * 480);
    EXPECT_EQ(soundingEntry(listed.list(), 1920 + 481), 2);

    const std::optional<ListSong> song = listSong(listed);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->firstTime, 1920);
    EXPECT_EQ(song->lastNoteTime, 1920 + 7 * 480);
    EXPECT_EQ(song->contents.bpm, 60);
    const TMidiTrack& notes = *song->contents.tracks.at(0);
    // The reset and the program at tick 0, then the first note at the section's start.
    ASSERT_GE(notes.EventCount(), 3);
    EXPECT_EQ(notes.EventAt(2)->time, 1920);
    EXPECT_EQ(notes.EventAt(2)->data1, 64);
}

TEST(OpeningPartTest, IsTheMelodyTrackWholeListedWithoutAskingWhereItLeavesNoChoice) {
    const TrackBody tuneTrack = TrackBody().noteOn(0, 0, 60).noteOff(96, 0, 60).endOfTrack();
    const TrackBody bassTrack = TrackBody().noteOn(0, 1, 36).noteOff(96, 1, 36).endOfTrack();
    const LoadedFile one(SmfBuilder().header(0, 1, 96).track(tuneTrack).bytes());
    EXPECT_EQ(openingPart(one.song()), (PartId{0, std::nullopt}));
    EXPECT_TRUE(leavesNoChoice(one.song(), *openingPart(one.song())));

    const LoadedFile two(
        SmfBuilder().header(1, 2, 96).track(TrackBody().endOfTrack()).track(tuneTrack).bytes());
    EXPECT_EQ(openingPart(two.song()), (PartId{1, std::nullopt}));
    EXPECT_TRUE(leavesNoChoice(two.song(), *openingPart(two.song())));

    // The tune lies in the first track: listing the second whole would pass it over.
    const LoadedFile firstOfTwo(
        SmfBuilder().header(1, 2, 96).track(tuneTrack).track(TrackBody().endOfTrack()).bytes());
    EXPECT_FALSE(leavesNoChoice(firstOfTwo.song(), *openingPart(firstOfTwo.song())));

    const LoadedFile silent(SmfBuilder()
                                .header(1, 2, 96)
                                .track(TrackBody().endOfTrack())
                                .track(TrackBody().endOfTrack())
                                .bytes());
    EXPECT_TRUE(leavesNoChoice(silent.song(), *openingPart(silent.song())));

    const LoadedFile mixed(
        SmfBuilder().header(0, 1, 96).track(trackOf("", {chords, bass})).bytes());
    EXPECT_FALSE(leavesNoChoice(mixed.song(), *openingPart(mixed.song())));

    const LoadedFile three(
        SmfBuilder().header(1, 3, 96).track(tuneTrack).track(bassTrack).track(tuneTrack).bytes());
    EXPECT_EQ(openingPart(three.song()), std::nullopt);
}

} // namespace
} // namespace ringscribe
