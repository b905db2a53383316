// Tests of converting a part: one channel of a track, in every list, as if the others were absent.
#include "notelist/NoteGrid.h"
#include "notelist/Rtttl.h"
#include "tests/notelist/Arrangement.h"
#include "tests/notelist/ConvertedGrid.h"

#include <gtest/gtest.h>

namespace ringscribe {
namespace {

using test::LoadedFile;
using test::SmfBuilder;
using test::trackOf;
using test::Voice;

struct NoMessages : vcl::MessageSink {
    void showMessage(const std::string& text) override { ADD_FAILURE() << text; }
    void showInformation(const std::string& text) override { ADD_FAILURE() << text; }
};

// Every row of the list, its three cells on one line, and the start of its last note.
struct Listing {
    std::vector<std::string> rows;
    std::int32_t lastNoteTime = -1;
    bool operator==(const Listing&) const = default;
};

Listing convert(const TMidiFile& file, ListLengths lengths, ChannelFilter channel) {
    NoMessages messages;
    vcl::TStringGrid grid;
    prepareNoteGrid(grid);
    Listing listing;
    test::convertIntoGrid(file.TrackAt(0), file.TicksPerQuarter(), grid, listing.lastNoteTime,
                          messages, lengths, channel);
    for (int row = 1; row < grid.RowCount(); ++row) {
        listing.rows.push_back(grid.cell(0, row) + grid.cell(1, row) + grid.cell(2, row));
    }
    return listing;
}

// A melody on channel 3 over block chords on channel 1 that start before it and end after its
// last note, and a bass line on channel 2: mixed, every list is the chords'.
const Voice melody{3, {{96, 48, 76}, {192, 96, 79}, {336, 24, 81}, {384, 96, 72}}};
const Voice chords{1, {{0, 768, 60}, {0, 768, 64}, {0, 768, 67}}};
const Voice bass{2, {{0, 192, 36}, {192, 192, 43}, {480, 96, 36}}};

class PartConversionTest : public ::testing::TestWithParam<ListLengths> {};

TEST_P(PartConversionTest, APartListsAsItsChannelAlone) {
    const LoadedFile mixed(
        SmfBuilder().header(0, 1, 96).track(trackOf("", {chords, melody, bass})).bytes());
    for (const Voice& voice : {melody, chords, bass}) {
        const LoadedFile alone(SmfBuilder().header(0, 1, 96).track(trackOf("", {voice})).bytes());
        EXPECT_EQ(convert(mixed.file(), GetParam(), voice.channel),
                  convert(alone.file(), GetParam(), std::nullopt))
            << "channel " << voice.channel;
    }
}

TEST_P(PartConversionTest, WithoutAChannelTheWholeTrackIsListed) {
    const LoadedFile mixed(
        SmfBuilder().header(0, 1, 96).track(trackOf("", {chords, melody, bass})).bytes());
    const Listing whole = convert(mixed.file(), GetParam(), std::nullopt);
    EXPECT_NE(whole, convert(mixed.file(), GetParam(), melody.channel));
    // The whole track starts with the chords and the bass at tick 0, which the melody's part
    // leaves out: the standard list opens with the chord's C; the phone list follows the tune
    // through the chords held under it and opens with the melody's E.
    EXPECT_EQ(whole.rows.front(),
              GetParam() == ListLengths::standard ? "001:  C2(1/0)" : "001:  E3(1/4)");
}

TEST_P(PartConversionTest, AChannelWithoutNotesListsNothing) {
    const LoadedFile mixed(
        SmfBuilder().header(0, 1, 96).track(trackOf("", {chords, melody, bass})).bytes());
    const Listing empty = convert(mixed.file(), GetParam(), 10);
    EXPECT_EQ(empty.rows, std::vector<std::string>(15, ""));
    EXPECT_EQ(empty.lastNoteTime, -1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PartConversionTest,
                         ::testing::Values(ListLengths::standard, ListLengths::phone),
                         [](const auto& info) {
                             return info.param == ListLengths::standard ? "standard" : "phone";
                         });

TEST(PartRtttlTest, APartsTextIsItsChannelsAlone) {
    const LoadedFile mixed(
        SmfBuilder().header(0, 1, 96).track(trackOf("", {chords, melody, bass})).bytes());
    const LoadedFile alone(SmfBuilder().header(0, 1, 96).track(trackOf("", {melody})).bytes());
    const RtttlTune part =
        rtttlOfTrack("tune", mixed.file().TrackAt(0), SongTiming(96), melody.channel);
    EXPECT_EQ(part.text, rtttlOfTrack("tune", alone.file().TrackAt(0), SongTiming(96)).text);
    EXPECT_NE(part.text, rtttlOfTrack("tune", mixed.file().TrackAt(0), SongTiming(96)).text);
    EXPECT_THROW(rtttlOfTrack("tune", mixed.file().TrackAt(0), SongTiming(96), 10), ERtttlError);
}

} // namespace
} // namespace ringscribe
