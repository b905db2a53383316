// The one playback: the song's file, the list and the chooser's audition in one state, one stop,
// and the position and the ends it reports.
#include "midi/Playback.h"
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
using State = Playback::State;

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

// A list made into a song of one track on channel 1: A2 from tick 1000 to 1480, at 480 ticks a
// quarter and 120 beats a minute.
SmfContents listSong() {
    SmfContents song;
    decodeSmfBytes(SmfBuilder()
                       .header(0, 1, 480)
                       .track(TrackBody().noteOn(1000, 0, 69).noteOff(480, 0, 69).endOfTrack())
                       .bytes(),
                   song);
    return song;
}

// The playback of a hand-played file, whose events the owner hands to it as the window does;
// the states and positions it reports are noted.
class PlaybackTest : public test::HandPlayedFile {
protected:
    void SetUp() override {
        HandPlayedFile::SetUp();
        midiFile.setOnMidiEvent([this](PMidiEvent event) { playback.deliver(event); });
        midiFile.LoadFromBytes(band().bytes());
        playback.setOnStateChanged([this](State state) { states.push_back(state); });
        playback.setOnPosition([this](std::int64_t tick) { positions.push_back(tick); });
    }

    // Plays a part in the audition; returns what the switch sent at once.
    std::vector<winmm::DWORD> audition(const PartId& part) {
        driver->clearRecords();
        started = now;
        playback.audition().play(part);
        return driver->shortMessages();
    }

    // One firing of the list's timer this many milliseconds after `started`.
    std::vector<winmm::DWORD> fireListAt(winmm::DWORD elapsed) {
        driver->clearRecords();
        now = started + elapsed;
        playback.listFile().playTimer().fire();
        return driver->shortMessages();
    }

    Playback playback{midiFile, output};
    std::vector<State> states;
    std::vector<std::int64_t> positions;
};

// The lead starts at once on its own program and volume, without the bass's or the drums',
// and plays on its own until its last note has ended.
TEST_F(PlaybackTest, TheAuditionPlaysOnlyThePartsChannelFromItsFirstNoteOnItsInstrument) {
    EXPECT_TRUE(audition({1, 1}).empty());
    EXPECT_TRUE(playback.audition().isPlaying());
    EXPECT_EQ(playback.state(), State::audition);
    EXPECT_EQ(fireAt(0), (std::vector{winmm::packed(0xC0, 80, 0), winmm::packed(0xB0, 7, 100)}));
    EXPECT_EQ(fireAt(1), (std::vector{winmm::packed(0x90, 60, 0x64)}));
    EXPECT_EQ(fireAt(2000),
              (std::vector{winmm::packed(0x80, 60, 0x40), winmm::packed(0x90, 64, 0x64),
                           winmm::packed(0x80, 64, 0x40)}));
    EXPECT_FALSE(playback.audition().isPlaying());
    EXPECT_EQ(states, (std::vector{State::audition, State::idle}));
    // The list does not follow an audition.
    EXPECT_TRUE(positions.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(PlaybackTest, AWholeTrackAuditionPlaysAllItsChannelsAndNoOtherTrack) {
    audition({0, std::nullopt});
    EXPECT_EQ(fireAt(2000),
              (std::vector{winmm::packed(0x99, 36, 0x64), winmm::packed(0x89, 36, 0x40),
                           winmm::packed(0x99, 38, 0x64), winmm::packed(0x89, 38, 0x40)}));
}

// Moving to the bass ends the lead's note at once, before anything of the bass, which starts
// from its own first note at tick 0 with its own program.
TEST_F(PlaybackTest, ASecondPartEndsTheFirstsNotesAtOnceAndPlaysInstead) {
    audition({1, 1});
    fireAt(0);
    ASSERT_EQ(fireAt(1), (std::vector{winmm::packed(0x90, 60, 0x64)}));
    EXPECT_EQ(audition({1, 2}), (std::vector{winmm::packed(0x80, 60, 0)}));
    // Its first note lies at tick 0, so it falls due once the position has passed it.
    EXPECT_EQ(fireAt(1), (std::vector{winmm::packed(0xC1, 33, 0), winmm::packed(0x91, 40, 0x64)}));
    EXPECT_EQ(fireAt(1001),
              (std::vector{winmm::packed(0x81, 40, 0x40), winmm::packed(0x91, 43, 0x64)}));
    // A switch is no change of state.
    EXPECT_EQ(states, std::vector{State::audition});
}

TEST_F(PlaybackTest, TheAuditionsStopSilencesAtOnceAndTheFileThenPlaysWhole) {
    audition({1, 2});
    ASSERT_EQ(fireAt(1).size(), 2u);
    driver->clearRecords();
    playback.audition().stop();
    EXPECT_EQ(driver->shortMessages(), (std::vector{winmm::packed(0x81, 40, 0)}));
    EXPECT_FALSE(playback.audition().isPlaying());
    EXPECT_FALSE(midiFile.isPlaying());
    EXPECT_TRUE(fireAt(2000).empty());

    started = now;
    playback.playFile(5000, 0, std::nullopt);
    EXPECT_EQ(fireAt(3000).size(), 15u);
    EXPECT_EQ(positions, std::vector<std::int64_t>{2880});
}

TEST_F(PlaybackTest, APartWithoutNotesOrOutsideTheFilePlaysNothing) {
    for (const PartId& part : {PartId{1, 16}, PartId{2, std::nullopt}, PartId{-1, std::nullopt}}) {
        EXPECT_TRUE(audition(part).empty());
        EXPECT_FALSE(playback.audition().isPlaying());
        EXPECT_TRUE(fireAt(2000).empty());
    }
    EXPECT_TRUE(states.empty());
}

// The file plays to the first event after its last note, the position of each firing reported
// in the song's ticks, the one that ends it included; then it is idle again. With a channel, the
// others' channel messages are not sent.
TEST_F(PlaybackTest, TheFileReportsWhereItIsAndEndsByItself) {
    started = now;
    playback.playFile(1440, 0, 1);
    EXPECT_EQ(playback.state(), State::file);
    EXPECT_EQ(fireAt(1), (std::vector{winmm::packed(0xC0, 80, 0), winmm::packed(0xB0, 7, 100)}));
    EXPECT_EQ(fireAt(1001), (std::vector{winmm::packed(0x90, 60, 0x64)}));
    EXPECT_EQ(playback.state(), State::file);
    // E2's note-off at tick 1920 is the first event after the last note: it ends playback.
    EXPECT_EQ(fireAt(2001),
              (std::vector{winmm::packed(0x80, 60, 0x40), winmm::packed(0x90, 64, 0x64),
                           winmm::packed(0x80, 64, 0x40)}));
    EXPECT_EQ(playback.state(), State::idle);
    EXPECT_EQ(states, (std::vector{State::file, State::idle}));
    EXPECT_EQ(positions, (std::vector<std::int64_t>{1, 961, 1921}));
    EXPECT_TRUE(fireAt(3000).empty());
}

// The list plays from its own first note, at the song's ticks, and its stop ends its note.
TEST_F(PlaybackTest, TheListPlaysOnItsOwnFileAndStopEndsItsNote) {
    started = now;
    playback.playList(listSong(), 1000, 1000);
    EXPECT_EQ(playback.state(), State::list);
    EXPECT_TRUE(fireListAt(0).empty());
    EXPECT_EQ(fireListAt(1), (std::vector{winmm::packed(0x90, 69, 0x64)}));
    driver->clearRecords();
    playback.stop();
    EXPECT_EQ(driver->shortMessages(), (std::vector{winmm::packed(0x80, 69, 0)}));
    EXPECT_EQ(playback.state(), State::idle);
    EXPECT_EQ(positions, (std::vector<std::int64_t>{1000, 1001}));
    EXPECT_EQ(states, (std::vector{State::list, State::idle}));
    EXPECT_TRUE(fireListAt(1000).empty());
}

// Whatever plays stops before the next thing plays, its notes ended first; the audition's stop
// ends only an audition.
TEST_F(PlaybackTest, OneThingPlaysAtATime) {
    audition({1, 2});
    ASSERT_EQ(fireAt(1).size(), 2u);
    driver->clearRecords();
    playback.playList(listSong(), 1000, 1000);
    EXPECT_EQ(driver->shortMessages(), (std::vector{winmm::packed(0x81, 40, 0)}));
    EXPECT_FALSE(midiFile.isPlaying());
    EXPECT_EQ(playback.state(), State::list);

    playback.audition().stop();
    EXPECT_EQ(playback.state(), State::list);

    started = now;
    playback.playFile(5000, 0, std::nullopt);
    EXPECT_FALSE(playback.listFile().isPlaying());
    EXPECT_EQ(playback.state(), State::file);
    EXPECT_EQ(states,
              (std::vector{State::audition, State::idle, State::list, State::idle, State::file}));
}

} // namespace
} // namespace ringscribe
