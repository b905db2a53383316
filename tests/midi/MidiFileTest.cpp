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

// Each test feeds bytes that SmfBuilder assembles in memory to one TMidiFile and then reads back
// its properties. Loads within a test go to the same object, so a second load shows what is
// replaced, what falls back to a default and what survives a failure. Track contents, track count
// and tempo are checked separately because a failed load treats them differently.
class MidiFileTest : public testing::Test {
protected:
    void load(const SmfBuilder& file) { midiFile.LoadFromBytes(file.bytes()); }

    // Expects the load to fail with `message`.
    void loadFails(const SmfBuilder& file, const std::string& message) {
        // The failure line is reached only if the load returns normally. An exception of another
        // type is not caught here and leaves the helper, so the test fails for that too.
        try {
            load(file);
            ADD_FAILURE() << "no error";
        } catch (const vcl::EInOutError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }

    // The owner has to stay declared before the file, because members are initialised in this
    // order and the file is constructed with the owner's address. The fixture never deletes the
    // file itself.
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
    // Before a load both the division and the tick length are zero, so code that divides by either
    // must load a file first.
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
    // The note-on carries the distance to its note-off, 96 ticks here, while the note-off itself
    // keeps -1.
    EXPECT_EQ(track.EventAt(0)->duration, 96);
    EXPECT_EQ(track.EventAt(1)->duration, -1);
}

// The header's count is wrong both times, once too low (1) and once too high (3). After a load
// that succeeds, the count comes from the two chunks that were read.
TEST_F(MidiFileTest, TrackCountIsTheNumberOfTrackChunksRead) {
    load(SmfBuilder().header(1, 1, 96).track(TrackBody()).track(TrackBody()));
    EXPECT_EQ(midiFile.NumberOfTracks(), 2);
    load(SmfBuilder().header(1, 3, 96).track(TrackBody()).track(TrackBody()));
    EXPECT_EQ(midiFile.NumberOfTracks(), 2);
}

TEST_F(MidiFileTest, SkipsUnknownChunksIncludingWrongCase) {
    // The last four payload bytes of the first chunk spell MTrk in ASCII. A reader that searched
    // for the tag, instead of skipping the chunk by its length, would find a false track there.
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
    // With two tracks the valid indexes are 0 and 1, so -1 and 2 are the nearest wrong ones on
    // either side. The index asked for is part of the message.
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

// The payload 07 A1 20 is 500000 microseconds a quarter, and 60000000 / 500000 gives 120 beats a
// minute. At 480 ticks a quarter, one tick lasts about 1041.67 microseconds. The second load, with
// 0x0F4240 = 1000000, halves the speed to 60.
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
    // 0x070000 is 458752, and the integer division 60000000 / 458752 cuts 130.79 down to 130. The
    // tick length keeps its fraction: 4587.52 microseconds.
    EXPECT_EQ(midiFile.Bpm(), 60000000 / 0x070000);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 0x070000 / 100.0);
}

// Reading order decides, not the position in the music: the second track's tempo at tick 0
// replaces the 400000 that the first track sets at tick 96.
TEST_F(MidiFileTest, LastTempoReadWins) {
    load(SmfBuilder()
             .header(1, 2, 96)
             .track(TrackBody().tempo(0, 500000).tempo(96, 400000))
             .track(TrackBody().tempo(0, 1000000)));
    EXPECT_EQ(midiFile.Bpm(), 60);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 1000000.0 / 96);
}

// After a valid tempo of 60 come a zero value, a payload of only two bytes and an empty one. Each
// is passed over, so the earlier tempo and tick length stay.
TEST_F(MidiFileTest, TempoThatWouldDivideByZeroChangesNothing) {
    load(SmfBuilder().header(0, 1, 96).track(
        TrackBody().tempo(0, 1000000).tempo(0, 0).meta(0, 0x51, {0x07, 0xA1}).meta(0, 0x51, {})));
    EXPECT_EQ(midiFile.Bpm(), 60);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 1000000.0 / 96);
}

// The first tempo would mean 60 beats a minute, but it is read while the division is still unset,
// so it is dropped. The zero tempo after the header is dropped as well, which leaves the default
// of 500000 microseconds a quarter.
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

// Dividing 500000.0 by a division of 0 would give infinity. The tick length is the whole quarter
// instead, as if the division were 1.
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
    // After this failure the count is the 5 the header announced, although only one track can be
    // reached. Code that runs after a failed load must not use the count as the limit for TrackAt.
    EXPECT_EQ(midiFile.NumberOfTracks(), 5);
    EXPECT_EQ(midiFile.TrackAt(0).titleText(), "kept");
    EXPECT_THROW(midiFile.TrackAt(1), vcl::EListError);
}

TEST_F(MidiFileTest, StrayBytesAfterTheLastChunkFail) {
    // A chunk starts with a four-byte tag and a four-byte length, so one to seven bytes can never
    // form a complete start. The load fails, yet the track read before them stays available.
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

// Without a header nothing sets a new count, so the 2 of the earlier load remains, while the
// earlier tracks themselves are already gone.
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
        // The name is set outside the try block, so the expected error may come only from LoadFile
        // and not from naming a bad path.
        midiFile.setFilename(path);
        try {
            midiFile.LoadFile();
            ADD_FAILURE() << "no error";
        } catch (const vcl::EInOutError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }

    test::TempFolder folder;
    // This copies the folder's path, so it must stay declared after the folder.
    const std::filesystem::path dir = folder.path();
};

TEST_F(MidiFileOnDiskTest, LoadsTheFileNamedByFilename) {
    Bytes bytes = SmfBuilder().header(1, 2, 120).track(TrackBody().tempo(0, 600000)).bytes();
    // Larger than one read block, so the file is read in pieces.
    TrackBody notes;
    // Each pass adds two events and 10 ticks, which makes 40000 events and 200000 ticks. The last
    // note-on therefore has index 2 * 19999 = 39998.
    for (int i = 0; i < 20000; ++i) {
        notes.noteOn(0, 0, 60).noteOff(10, 0, 60);
    }
    // A builder without a header call yields the bare track chunk, which can be appended to the
    // first bytes as the file's second track.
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

// The earlier load's count of 1 is still there after both failures. An empty name gets the same
// text as a missing file.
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
    // Dropping the last byte leaves the track chunk one byte shorter than its stated length.
    const Bytes whole = SmfBuilder().header(0, 1, 96).track(TrackBody().noteOn(0, 0, 60)).bytes();
    loadFileFails(write("cut.mid", Bytes(whole.begin(), whole.end() - 1)),
                  "Read beyond end of file");
}

} // namespace
} // namespace ringscribe
