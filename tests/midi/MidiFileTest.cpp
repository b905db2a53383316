// Tests of reading a Standard MIDI File: header, tracks, tempo and errors.
#include "midi/MidiFile.h"

#include "platform/vcl/Exceptions.h"
#include "tests/TempFolder.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/support/NamedCase.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ringscribe {
namespace {

using test::Bytes;
using test::SmfBuilder;
using test::TrackBody;

class MidiFileTest : public testing::Test {
protected:
    void load(const SmfBuilder& file) { midiFile.LoadFromBytes(file.bytes()); }

    // Expects the load to fail with `message`.
    void loadFails(const SmfBuilder& file, const std::string& message) {
        try {
            load(file);
            ADD_FAILURE() << "no error";
        } catch (const vcl::EInOutError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }

    vcl::TComponent owner{nullptr};
    TMidiFile& midiFile = *new TMidiFile(&owner);
};

TEST_F(MidiFileTest, StartsEmpty) {
    EXPECT_EQ(midiFile.owner(), &owner);
    EXPECT_EQ(midiFile.Filename(), "");
    EXPECT_EQ(midiFile.NumberOfTracks(), 0);
    EXPECT_EQ(midiFile.TicksPerQuarter(), 0);
    EXPECT_EQ(midiFile.FileFormat(), TFileFormat::single);
    EXPECT_EQ(midiFile.Bpm(), 0);
    EXPECT_EQ(midiFile.microsPerTick(), 0.0);
    EXPECT_FALSE(midiFile.OnMidiEvent());
    EXPECT_THROW(midiFile.TrackAt(0), vcl::EListError);
}

TEST_F(MidiFileTest, ReadsAFormatZeroFile) {
    load(SmfBuilder().header(0, 1, 96).track(TrackBody().noteOn(0, 0, 60).noteOff(96, 0, 60)));
    EXPECT_EQ(midiFile.NumberOfTracks(), 1);
    EXPECT_EQ(midiFile.FileFormat(), TFileFormat::single);
    EXPECT_EQ(midiFile.TicksPerQuarter(), 96);
    const TMidiTrack& track = midiFile.TrackAt(0);
    ASSERT_EQ(track.EventCount(), 2);
    EXPECT_EQ(track.EventAt(0)->duration, 96);
    EXPECT_EQ(track.EventAt(1)->duration, -1);
}

TEST_F(MidiFileTest, TrackCountIsTheNumberOfTrackChunksRead) {
    load(SmfBuilder().header(1, 1, 96).track(TrackBody()).track(TrackBody()));
    EXPECT_EQ(midiFile.NumberOfTracks(), 2);
    load(SmfBuilder().header(1, 3, 96).track(TrackBody()).track(TrackBody()));
    EXPECT_EQ(midiFile.NumberOfTracks(), 2);
}

TEST_F(MidiFileTest, SkipsUnknownChunksIncludingWrongCase) {
    load(SmfBuilder()
             .header(1, 2, 96)
             .chunk("XFIH", {1, 2, 3, 0x4D, 0x54, 0x72, 0x6B})
             .track(TrackBody().text(0, 3, "first"))
             .chunk("mtrk", TrackBody().text(0, 3, "lower case").bytes())
             .track(TrackBody().text(0, 3, "second")));
    ASSERT_EQ(midiFile.NumberOfTracks(), 2);
    EXPECT_EQ(midiFile.TrackAt(0).titleText(), "first");
    EXPECT_EQ(midiFile.TrackAt(1).titleText(), "second");
}

TEST_F(MidiFileTest, TrackAtOutOfRangeIsAListError) {
    load(SmfBuilder().header(1, 2, 96).track(TrackBody()).track(TrackBody()));
    for (const int index : {-1, 2}) {
        try {
            midiFile.TrackAt(index);
            ADD_FAILURE() << "no error for " << index;
        } catch (const vcl::EListError& error) {
            EXPECT_EQ(error.message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}

TEST_F(MidiFileTest, EachLoadReplacesTheTracks) {
    load(SmfBuilder().header(1, 2, 96).track(TrackBody().text(0, 3, "a")).track(TrackBody()));
    load(SmfBuilder().header(0, 1, 96).track(TrackBody().text(0, 3, "b")));
    ASSERT_EQ(midiFile.NumberOfTracks(), 1);
    EXPECT_EQ(midiFile.TrackAt(0).titleText(), "b");
}

struct HeaderCase : test::NamedCase {
    Bytes body;
    TFileFormat format;
    std::int32_t tracksAnnounced;
    std::int32_t ticksPerQuarter;
};

class HeaderTest : public testing::TestWithParam<HeaderCase> {};

// The header is followed by a cut chunk, so the file fails and NumberOfTracks shows the
// announced count.
TEST_P(HeaderTest, DecodesFormatCountAndDivision) {
    vcl::TComponent owner(nullptr);
    auto& midiFile = *new TMidiFile(&owner);
    // A format other than 0 to 2 must leave the one before it in place.
    midiFile.LoadFromBytes(SmfBuilder().header(2, 0, 1).track(TrackBody()).bytes());
    const Bytes cut = SmfBuilder().chunk("MThd", GetParam().body).raw({'M'}).bytes();
    EXPECT_THROW(midiFile.LoadFromBytes(cut), vcl::EInOutError);
    EXPECT_EQ(midiFile.FileFormat(), GetParam().format);
    EXPECT_EQ(midiFile.NumberOfTracks(), GetParam().tracksAnnounced);
    EXPECT_EQ(midiFile.TicksPerQuarter(), GetParam().ticksPerQuarter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderTest,
    testing::Values(
        HeaderCase{"Format1", {0, 1, 0, 3, 0, 96}, TFileFormat::multi_synch, 3, 96},
        HeaderCase{"HighByteIgnored", {1, 1, 0, 1, 0, 96}, TFileFormat::multi_synch, 1, 96},
        HeaderCase{"Format0", {0, 0, 0, 1, 1, 0xE0}, TFileFormat::single, 1, 480},
        HeaderCase{
            "UnknownFormatKeepsPrevious", {0, 3, 0, 1, 0, 96}, TFileFormat::multi_asynch, 1, 96},
        HeaderCase{
            "DivisionTopBitIgnored", {0, 1, 0, 2, 0xE7, 0x28}, TFileFormat::multi_synch, 2, 59176},
        HeaderCase{"LargeTrackCount", {0, 1, 0xFF, 0xFF, 0, 1}, TFileFormat::multi_synch, 65535, 1},
        HeaderCase{
            "ExtraBytesIgnored", {0, 1, 0, 2, 0, 96, 9, 9, 9}, TFileFormat::multi_synch, 2, 96},
        HeaderCase{"ShortHeaderReadsZeros", {0, 1, 0}, TFileFormat::multi_synch, 0, 0},
        HeaderCase{"EmptyHeaderReadsZeros", {}, TFileFormat::single, 0, 0}),
    test::CaseName());

// What one decoded event should hold.
struct Expected {
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
    std::int32_t deltaTicks;
    std::int32_t time;
    std::string text;
};

struct TrackCase : test::NamedCase {
    Bytes body;
    std::vector<Expected> events;
};

class TrackDecodeTest : public testing::TestWithParam<TrackCase> {};

// Each body is followed by a second track, which must always be read: a body whose last
// event is cut loses that event only.
TEST_P(TrackDecodeTest, DecodesEvents) {
    vcl::TComponent owner(nullptr);
    auto& midiFile = *new TMidiFile(&owner);
    midiFile.LoadFromBytes(SmfBuilder()
                               .header(1, 2, 96)
                               .chunk("MTrk", GetParam().body)
                               .track(TrackBody().text(0, 3, "next"))
                               .bytes());
    ASSERT_EQ(midiFile.NumberOfTracks(), 2);
    EXPECT_EQ(midiFile.TrackAt(1).titleText(), "next");
    const TMidiTrack& track = midiFile.TrackAt(0);
    ASSERT_EQ(track.EventCount(), static_cast<std::int32_t>(GetParam().events.size()));
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        const TMidiEvent& event = *track.EventAt(i);
        const Expected& expected = GetParam().events[static_cast<std::size_t>(i)];
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(event.status, expected.status);
        EXPECT_EQ(event.data1, expected.data1);
        EXPECT_EQ(event.data2, expected.data2);
        EXPECT_EQ(event.deltaTicks, expected.deltaTicks);
        EXPECT_EQ(event.time, expected.time);
        EXPECT_EQ(track.textOf(event), expected.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackDecodeTest,
    testing::Values(
        TrackCase{"RunningStatus",
                  {0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00},
                  {{0x90, 0x3C, 0x64, 0, 0, ""}, {0x90, 0x3C, 0x00, 96, 96, ""}}},
        TrackCase{"ProgramChangeTakesOneDataByte",
                  {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64},
                  {{0xC0, 0x05, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 0, 0, ""}}},
        TrackCase{"ChannelPressureTakesOneDataByte",
                  {0x00, 0xD3, 0x40, 0x05, 0x51},
                  {{0xD3, 0x40, 0, 0, 0, ""}, {0xD3, 0x51, 0, 5, 5, ""}}},
        TrackCase{"PitchBendTakesTwo",
                  {0x00, 0xE1, 0x00, 0x40, 0x00, 0x80, 0x3C, 0x40},
                  {{0xE1, 0x00, 0x40, 0, 0, ""}, {0x80, 0x3C, 0x40, 0, 0, ""}}},
        TrackCase{"MetaText",
                  {0x00, 0xFF, 0x03, 0x05, 'T', 'u', 'n', 'e', '1'},
                  {{0xFF, 0x03, 0, 0, 0, "Tune1"}}},
        TrackCase{"MetaTextEndsAtZeroByte",
                  {0x00, 0xFF, 0x04, 0x04, 'a', 'b', 0x00, 'c', 0x00, 0x90, 0x3C, 0x64},
                  {{0xFF, 0x04, 0, 0, 0, "ab"}, {0x90, 0x3C, 0x64, 0, 0, ""}}},
        TrackCase{"KeySignatureHasEmptyText",
                  {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00, 0x10, 0x90, 0x3C, 0x64},
                  {{0xFF, 0x59, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 16, 16, ""}}},
        TrackCase{"RunningStatusAfterMetaIsMeta",
                  {0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x03, 0x02, 'h', 'i'},
                  {{0xFF, 0x01, 0, 0, 0, "x"}, {0xFF, 0x03, 0, 0, 0, "hi"}}},
        TrackCase{"SystemExclusiveIsSteppedOver",
                  {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0x90, 0x3C, 0x64},
                  {{0xF0, 0, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 0, 0, ""}}},
        TrackCase{"EscapedSystemExclusive",
                  {0x05, 0xF7, 0x01, 0xF8, 0x00, 0x01, 0x41},
                  {{0xF7, 0, 0, 5, 5, ""}, {0xF7, 0, 0, 0, 5, ""}}},
        TrackCase{"EventsAfterEndOfTrackAreRead",
                  {0x00, 0xFF, 0x2F, 0x00, 0x08, 0x90, 0x3C, 0x64},
                  {{0xFF, 0x2F, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 8, 8, ""}}},
        // System messages with the data bytes MIDI gives them, for an external port.
        TrackCase{"SystemMessagesAreKeptWithTheirDataBytes",
                  {0x00, 0xF8, 0x01, 0xF6, 0x02, 0xF1, 0x35, 0x00, 0xF2, 0x10, 0x02, 0x00, 0xF3,
                   0x07, 0x04, 0xFE, 0x00, 0xC0, 0x05},
                  {{0xF8, 0, 0, 0, 0, ""},
                   {0xF6, 0, 0, 1, 1, ""},
                   {0xF1, 0x35, 0, 2, 3, ""},
                   {0xF2, 0x10, 0x02, 0, 3, ""},
                   {0xF3, 0x07, 0, 0, 3, ""},
                   {0xFE, 0, 0, 4, 7, ""},
                   {0xC0, 0x05, 0, 0, 7, ""}}},
        TrackCase{"DataBeforeAnyStatusLeavesNoRecord",
                  {0x00, 0x3C, 0x00, 0x90, 0x3C, 0x64},
                  {{0x90, 0x3C, 0x64, 0x3C, 0x3C, ""}}},
        // A system message is no running status: every byte after it is a delta time.
        TrackCase{"RunningSystemStatusCarriesEveryDelta",
                  {0x00, 0xF8, 0x01, 0x00, 0x02, 0x00, 0x03, 0x90, 0x3C, 0x64},
                  {{0xF8, 0, 0, 0, 0, ""}, {0x90, 0x3C, 0x64, 6, 6, ""}}},
        TrackCase{"EmptyChunk", {}, {}}, TrackCase{"OneByteChunk", {0x00}, {}},
        TrackCase{"OnlyEventsWithoutRecords", {0x00, 0x00, 0x00, 0x3C, 0x05, 0x00}, {}},
        TrackCase{
            "SingleLeftoverByteIgnored", {0x00, 0xC0, 0x05, 0x00}, {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"VarQuantity7F", {0x7F, 0xC0, 0x05}, {{0xC0, 0x05, 0, 127, 127, ""}}},
        TrackCase{"VarQuantity8100", {0x81, 0x00, 0xC0, 0x05}, {{0xC0, 0x05, 0, 128, 128, ""}}},
        TrackCase{"VarQuantityFourBytes",
                  {0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 0x05},
                  {{0xC0, 0x05, 0, 268435455, 268435455, ""}}},
        TrackCase{"VarQuantityKeepsLow32Bits",
                  {0x81, 0x80, 0x80, 0x80, 0x80, 0x05, 0xC0, 0x05},
                  {{0xC0, 0x05, 0, 5, 5, ""}}},
        TrackCase{"CutDataBytesDropEvent",
                  {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C},
                  {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{
            "CutDeltaTimeDropsEvent", {0x00, 0xC0, 0x05, 0x81, 0x80}, {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"DeltaTimeWithoutEventBytes",
                  {0x00, 0xC0, 0x05, 0x81, 0x00},
                  {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"CutMetaPayloadDropsRestOfChunk",
                  {0x00, 0xC0, 0x05, 0x00, 0xFF, 0x03, 0x09, 'a', 'b', 0x00, 0x90, 0x3C, 0x64},
                  {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"CutMetaCount", {0x00, 0xFF, 0x03, 0x81}, {}},
        TrackCase{"CutMetaType", {0x00, 0xFF}, {}},
        TrackCase{"CutSystemExclusive",
                  {0x00, 0xC0, 0x05, 0x00, 0xF0, 0x7F, 0x01, 0x02},
                  {{0xC0, 0x05, 0, 0, 0, ""}}},
        TrackCase{"HugeMetaCount", {0x00, 0xFF, 0x03, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, {}}),
    test::CaseName());

TEST_F(MidiFileTest, SetTempoSetsBpmAndTickLength) {
    load(SmfBuilder().header(0, 1, 480).track(
        TrackBody().raw({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})));
    EXPECT_EQ(midiFile.Bpm(), 120);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 500000.0 / 480);
    load(SmfBuilder().header(0, 1, 480).track(TrackBody().tempo(0, 0x0F4240)));
    EXPECT_EQ(midiFile.Bpm(), 60);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 1000000.0 / 480);
}

TEST_F(MidiFileTest, TempoTakesItsPayloadBytesZerosIncluded) {
    load(SmfBuilder().header(0, 1, 100).track(TrackBody().tempo(0, 0x070000)));
    EXPECT_EQ(midiFile.Bpm(), 60000000 / 0x070000);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 0x070000 / 100.0);
}

TEST_F(MidiFileTest, LastTempoReadWins) {
    load(SmfBuilder()
             .header(1, 2, 96)
             .track(TrackBody().tempo(0, 500000).tempo(96, 400000))
             .track(TrackBody().tempo(0, 1000000)));
    EXPECT_EQ(midiFile.Bpm(), 60);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 1000000.0 / 96);
}

TEST_F(MidiFileTest, TempoThatWouldDivideByZeroChangesNothing) {
    load(SmfBuilder().header(0, 1, 96).track(
        TrackBody().tempo(0, 1000000).tempo(0, 0).meta(0, 0x51, {0x07, 0xA1}).meta(0, 0x51, {})));
    EXPECT_EQ(midiFile.Bpm(), 60);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 1000000.0 / 96);
}

TEST_F(MidiFileTest, TempoBeforeTheDivisionIsKnownChangesNothing) {
    load(SmfBuilder()
             .track(TrackBody().tempo(0, 1000000))
             .header(0, 1, 96)
             .track(TrackBody().tempo(0, 0)));
    EXPECT_EQ(midiFile.Bpm(), 120);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 500000.0 / 96);
}

TEST_F(MidiFileTest, FileWithoutTempoPlaysAtTheDefaultNotThePreviousTempo) {
    load(SmfBuilder().header(0, 1, 96).track(TrackBody().tempo(0, 1000000)));
    ASSERT_EQ(midiFile.Bpm(), 60);
    load(SmfBuilder().header(0, 1, 480).track(TrackBody().noteOn(0, 0, 60)));
    EXPECT_EQ(midiFile.Bpm(), 120);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 500000.0 / 480);
}

TEST_F(MidiFileTest, DefaultTempoWithDivisionZeroKeepsAFiniteTickLength) {
    load(SmfBuilder().header(0, 1, 0).track(TrackBody().noteOn(0, 0, 60)));
    EXPECT_EQ(midiFile.Bpm(), 120);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 500000.0);
}

TEST_F(MidiFileTest, FileCutInsideALaterTrackKeepsTheEarlierTracks) {
    load(SmfBuilder().header(0, 1, 96).track(TrackBody()));
    ASSERT_EQ(midiFile.NumberOfTracks(), 1);
    const Bytes secondTrack = TrackBody().noteOn(0, 0, 60).noteOff(96, 0, 60).bytes();
    loadFails(SmfBuilder()
                  .header(1, 5, 96)
                  .track(TrackBody().text(0, 3, "kept"))
                  .chunkWithLength("MTrk", 40, secondTrack),
              "Read beyond end of file");
    EXPECT_EQ(midiFile.NumberOfTracks(), 5);
    EXPECT_EQ(midiFile.TrackAt(0).titleText(), "kept");
    EXPECT_THROW(midiFile.TrackAt(1), vcl::EListError);
}

TEST_F(MidiFileTest, StrayBytesAfterTheLastChunkFail) {
    for (std::size_t stray = 1; stray <= 7; ++stray) {
        SmfBuilder file = SmfBuilder().header(0, 1, 96).track(TrackBody());
        for (std::size_t i = 0; i < stray; ++i) {
            file.raw({'M'});
        }
        SCOPED_TRACE(stray);
        loadFails(file, "Read beyond end of file");
        EXPECT_EQ(midiFile.TrackAt(0).EventCount(), 0);
    }
}

TEST_F(MidiFileTest, NoHeaderLeavesThePreviousTrackCountOnFailure) {
    load(SmfBuilder().header(1, 2, 96).track(TrackBody()).track(TrackBody()));
    loadFails(SmfBuilder().chunkWithLength("MTrk", 0xFFFFFFFF, {0x00, 0xF8}),
              "Read beyond end of file");
    EXPECT_EQ(midiFile.NumberOfTracks(), 2);
    EXPECT_THROW(midiFile.TrackAt(0), vcl::EListError);
}

// The window shows the reader's error: a file that is no MIDI file, or one without a track,
// says so instead of being refused for its track count.
TEST_F(MidiFileTest, FilesWithoutATrackAreRefusedWithTheirReason) {
    loadFails(SmfBuilder(), "Not a MIDI file.");
    loadFails(SmfBuilder().raw({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}), "Not a MIDI file.");
    loadFails(SmfBuilder().header(1, 2, 96), "The MIDI file holds no track.");
    EXPECT_THROW(midiFile.TrackAt(0), vcl::EListError);
}

class MidiFileOnDiskTest : public MidiFileTest {
protected:
    std::string write(const std::string& name, const Bytes& bytes) {
        return folder.writeFile(name, bytes);
    }

    void loadFileFails(const std::string& path, const std::string& message) {
        midiFile.setFilename(path);
        try {
            midiFile.LoadFile();
            ADD_FAILURE() << "no error";
        } catch (const vcl::EInOutError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }

    test::TempFolder folder;
    const std::filesystem::path dir = folder.path();
};

TEST_F(MidiFileOnDiskTest, LoadsTheFileNamedByFilename) {
    Bytes bytes = SmfBuilder().header(1, 2, 120).track(TrackBody().tempo(0, 600000)).bytes();
    // Larger than one read block, so the file is read in pieces.
    TrackBody notes;
    for (int i = 0; i < 20000; ++i) {
        notes.noteOn(0, 0, 60).noteOff(10, 0, 60);
    }
    const Bytes second = SmfBuilder().track(notes).bytes();
    bytes.insert(bytes.end(), second.begin(), second.end());
    const std::string path = write("tune.mid", bytes);
    midiFile.setFilename(path);
    EXPECT_EQ(midiFile.NumberOfTracks(), 0);
    midiFile.LoadFile();
    EXPECT_EQ(midiFile.Filename(), path);
    EXPECT_EQ(midiFile.NumberOfTracks(), 2);
    EXPECT_EQ(midiFile.FileFormat(), TFileFormat::multi_synch);
    EXPECT_EQ(midiFile.Bpm(), 100);
    ASSERT_EQ(midiFile.TrackAt(1).EventCount(), 40000);
    EXPECT_EQ(midiFile.TrackAt(1).totalTicks(), 200000);
    EXPECT_EQ(midiFile.TrackAt(1).EventAt(39998)->duration, 10);
}

TEST_F(MidiFileOnDiskTest, MissingFileIsNotFound) {
    load(SmfBuilder().header(0, 1, 96).track(TrackBody()));
    loadFileFails((dir / "missing.mid").string(), "File not found");
    loadFileFails("", "File not found");
    EXPECT_EQ(midiFile.NumberOfTracks(), 1);
}

TEST_F(MidiFileOnDiskTest, FolderSaysItIsAFolder) {
    loadFileFails(dir.string(), "Is a folder");
}

TEST_F(MidiFileOnDiskTest, CutFileReadsBeyondEnd) {
    const Bytes whole = SmfBuilder().header(0, 1, 96).track(TrackBody().noteOn(0, 0, 60)).bytes();
    loadFileFails(write("cut.mid", Bytes(whole.begin(), whole.end() - 1)),
                  "Read beyond end of file");
}

} // namespace
} // namespace ringscribe
