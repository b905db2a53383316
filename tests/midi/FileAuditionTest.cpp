// The audition: one part alone from its first note, switched and silenced at once, and the
// file handed back to its owner.
#include "midi/FileAudition.h"

#include "tests/midi/HandPlayedFile.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/support/RecordingDriver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ringscribe {
namespace {

using test::SmfBuilder;
using test::TrackBody;

// 480 ticks a quarter at 120 beats a minute (1.0417 ms a tick). Track 0: a drum beat from tick
// 0. Track 1: a bass on channel 2 from tick 0 and, on channel 1, a lead set up at tick 0 (its
// program and volume) whose first note comes at tick 960: C2 for a quarter, then E2.
SmfBuilder band() {
    return SmfBuilder()
        .header(1, 2, 480)
        .track(TrackBody()
                   .tempo(0, 500000)
                   .noteOn(0, 9, 36)
                   .noteOff(240, 9, 36)
                   .noteOn(720, 9, 38)
                   .noteOff(240, 9, 38)
                   .endOfTrack())
        .track(TrackBody()
                   .raw({0x00, 0xC0, 80})
                   .raw({0x00, 0xB0, 7, 100})
                   .raw({0x00, 0xC1, 33})
                   .noteOn(0, 1, 40)
                   .noteOff(960, 1, 40)
                   .noteOn(0, 0, 60)
                   .noteOn(0, 1, 43)
                   .noteOff(480, 0, 60)
                   .noteOn(0, 0, 64)
                   .noteOff(480, 0, 64)
                   .noteOff(0, 1, 43)
                   .endOfTrack());
}

// The audition on a hand-played file. The file's owner has a handler of its own that notes
// what reaches it.
class Audition : public test::HandPlayedFile {
protected:
    void SetUp() override {
        HandPlayedFile::SetUp();
        midiFile.setOnMidiEvent([this](PMidiEvent event) { ownerEvents.push_back(event->time); });
        midiFile.LoadFromBytes(band().bytes());
    }

    // Plays a part; returns what the switch sent at once.
    std::vector<winmm::DWORD> play(const PartId& part) {
        driver->clearRecords();
        started = now;
        audition.play(part);
        return driver->shortMessages();
    }

    // The owner's playback of the whole file, to its end.
    void ownerPlaysAll() {
        started = now;
        midiFile.BeginPlayback();
        fireAt(3000);
        midiFile.EndPlayback();
    }

    FileAudition audition{midiFile, output};
    std::vector<std::int32_t> ownerEvents;
};

// The lead starts at once on its own program and volume, without the bass's or the drums',
// and plays on its own until its last note has ended.
TEST_F(Audition, PlaysOnlyThePartsChannelFromItsFirstNoteOnItsInstrument) {
    EXPECT_TRUE(play({1, 1}).empty());
    EXPECT_TRUE(audition.isPlaying());
    EXPECT_EQ(fireAt(0), (std::vector{winmm::packed(0xC0, 80, 0), winmm::packed(0xB0, 7, 100)}));
    EXPECT_EQ(fireAt(1), (std::vector{winmm::packed(0x90, 60, 0x64)}));
    EXPECT_EQ(fireAt(2000),
              (std::vector{winmm::packed(0x80, 60, 0x40), winmm::packed(0x90, 64, 0x64),
                           winmm::packed(0x80, 64, 0x40)}));
    EXPECT_FALSE(audition.isPlaying());
    EXPECT_TRUE(ownerEvents.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(Audition, AWholeTrackPlaysAllItsChannelsAndNoOtherTrack) {
    play({0, std::nullopt});
    EXPECT_EQ(fireAt(2000),
              (std::vector{winmm::packed(0x99, 36, 0x64), winmm::packed(0x89, 36, 0x40),
                           winmm::packed(0x99, 38, 0x64), winmm::packed(0x89, 38, 0x40)}));
}

// Moving to the bass ends the lead's note at once, before anything of the bass, which starts
// from its own first note at tick 0 with its own program.
TEST_F(Audition, ASecondPartEndsTheFirstsNotesAtOnceAndPlaysInstead) {
    play({1, 1});
    fireAt(0);
    ASSERT_EQ(fireAt(1), (std::vector{winmm::packed(0x90, 60, 0x64)}));
    EXPECT_EQ(play({1, 2}), (std::vector{winmm::packed(0x80, 60, 0)}));
    // Its first note lies at tick 0, so it falls due once the position has passed it.
    EXPECT_EQ(fireAt(1), (std::vector{winmm::packed(0xC1, 33, 0), winmm::packed(0x91, 40, 0x64)}));
    EXPECT_EQ(fireAt(1001),
              (std::vector{winmm::packed(0x81, 40, 0x40), winmm::packed(0x91, 43, 0x64)}));
}

// Stop silences at once and hands the file back: the owner's playback reaches the owner's
// handler again.
TEST_F(Audition, StopSilencesAtOnceAndGivesTheFileBack) {
    play({1, 2});
    ASSERT_EQ(fireAt(1).size(), 2u);
    driver->clearRecords();
    audition.stop();
    EXPECT_EQ(driver->shortMessages(), (std::vector{winmm::packed(0x81, 40, 0)}));
    EXPECT_FALSE(audition.isPlaying());
    EXPECT_FALSE(midiFile.isPlaying());
    EXPECT_TRUE(fireAt(2000).empty());

    ownerPlaysAll();
    EXPECT_EQ(ownerEvents.size(), 18u);
    // A second stop does nothing: the owner's handler stays.
    audition.stop();
    ownerPlaysAll();
    EXPECT_EQ(ownerEvents.size(), 36u);
}

TEST_F(Audition, APartWithoutNotesOrOutsideTheFilePlaysNothing) {
    for (const PartId& part : {PartId{1, 16}, PartId{2, std::nullopt}}) {
        EXPECT_TRUE(play(part).empty());
        EXPECT_FALSE(audition.isPlaying());
        EXPECT_TRUE(fireAt(2000).empty());
    }
}

} // namespace
} // namespace ringscribe
