// The player's rules: what it sends, when playback ends and why, and the notes it ends.
#include "midi/Player.h"

#include "platform/vcl/Timer.h"
#include "tests/midi/HandPlayedFile.h"
#include "tests/midi/ShortMelody.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/support/NamedCase.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ringscribe {
namespace {

using test::Firing;
using test::shortMelodyFile;
using test::shortMelodyInTime;
using test::shortMelodyLastNote;
using test::SmfBuilder;
using test::TrackBody;
using Call = winmm::RecordingDriver::Call;

// A player on a hand-played file.
class Player : public test::HandPlayedFile {
protected:
    void SetUp() override {
        HandPlayedFile::SetUp();
        midiFile.setOnMidiEvent([this](PMidiEvent event) { player.deliver(event); });
        player.setOnStopped([this](StopReason reason) { stops.push_back(reason); });
    }

    void load(const SmfBuilder& file) { midiFile.LoadFromBytes(file.bytes()); }

    void play(std::int32_t lastNoteTime) {
        started = now;
        player.play(lastNoteTime);
    }

    // Stops the player; returns what it sent.
    std::vector<winmm::DWORD> stop() {
        driver->clearRecords();
        player.stop();
        return driver->shortMessages();
    }

    MidiPlayer player{midiFile, output};
    std::vector<StopReason> stops;
};

TEST_F(Player, PlaysInTimeAndStopsByItselfAfterTheLastListedNote) {
    load(shortMelodyFile());
    play(shortMelodyLastNote);
    for (const Firing& firing : shortMelodyInTime()) {
        EXPECT_TRUE(stops.empty());
        EXPECT_EQ(fireAt(firing.elapsed), firing.sent) << "at " << firing.elapsed << " ms";
    }
    // The end-of-track meta event after the last note does not report a second stop.
    EXPECT_EQ(stops, (std::vector{StopReason::finished}));
    EXPECT_FALSE(midiFile.isPlaying());
    EXPECT_TRUE(fireAt(5000).empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(Player, PlayAfterTheEndPlaysTheTuneAgain) {
    load(shortMelodyFile());
    play(960);
    fireAt(5000);
    play(960);
    EXPECT_TRUE(midiFile.isPlaying());
    EXPECT_EQ(fireAt(5000),
              (std::vector{winmm::packed(0x90, 60, 0x64), winmm::packed(0x80, 60, 0x40),
                           winmm::packed(0x90, 62, 0x64), winmm::packed(0x80, 62, 0x40)}));
    EXPECT_EQ(stops, (std::vector{StopReason::finished, StopReason::finished}));
}

// A bass held from the start under a chord, the program and the volume set at tick 0: a
// replay after playback ended by itself sends the device the very messages the first
// playback sent. The second track's events come after the end, in the same firing: the bass
// is ended at once.
TEST_F(Player, AReplaySendsWhatTheFirstPlaybackSent) {
    load(SmfBuilder()
             .header(1, 2, 480)
             .track(TrackBody()
                        .tempo(0, 500000)
                        .delta(0)
                        .raw({0xC0, 19})
                        .noteOn(0, 0, 72)
                        .noteOn(0, 0, 76)
                        .noteOff(480, 0, 72)
                        .noteOff(0, 0, 76)
                        .noteOn(0, 0, 79)
                        .noteOff(480, 0, 79)
                        .endOfTrack())
             .track(TrackBody()
                        .delta(0)
                        .raw({0xB1, 7, 100})
                        .noteOn(0, 1, 36)
                        .noteOff(960, 1, 36)
                        .endOfTrack()));
    std::vector<std::vector<winmm::DWORD>> plays;
    for (int round = 0; round < 3; ++round) {
        play(480);
        plays.push_back(fireAt(5000));
    }
    EXPECT_EQ(stops, std::vector<StopReason>(3, StopReason::finished));
    ASSERT_EQ(plays[0], (std::vector{winmm::packed(0xC0, 19, 0), winmm::packed(0x90, 72, 0x64),
                                     winmm::packed(0x90, 76, 0x64), winmm::packed(0x80, 72, 0x40),
                                     winmm::packed(0x80, 76, 0x40), winmm::packed(0x90, 79, 0x64),
                                     winmm::packed(0x80, 79, 0x40), winmm::packed(0xB1, 7, 100),
                                     winmm::packed(0x91, 36, 0x64), winmm::packed(0x81, 36, 0),
                                     winmm::packed(0x81, 36, 0x40)}));
    EXPECT_EQ(plays[1], plays[0]);
    EXPECT_EQ(plays[2], plays[0]);
}

TEST_F(Player, MetaEventsAreNotSentAndOneAfterTheLastNoteStopsPlayback) {
    // The last listed note starts at 0 and is still sounding when a marker at tick 100 ends
    // playback: it is ended then rather than left sounding.
    load(SmfBuilder().header(0, 1, 480).track(TrackBody()
                                                  .tempo(0, 500000)
                                                  .noteOn(0, 0, 60)
                                                  .text(100, 6, "marker")
                                                  .noteOff(380, 0, 60)
                                                  .endOfTrack()));
    play(0);
    EXPECT_EQ(fireAt(2), (std::vector{winmm::packed(0x90, 60, 0x64)}));
    EXPECT_EQ(fireAt(200), (std::vector{winmm::packed(0x80, 60, 0)}));
    EXPECT_EQ(stops, (std::vector{StopReason::finished}));
}

// A system-exclusive event reaches the player without its bytes: nothing is sent for it, yet
// one after the last listed note ends playback like any other event.
TEST_F(Player, SystemExclusiveEventsAreNotSentAndOneAfterTheLastNoteStopsPlayback) {
    load(SmfBuilder().header(0, 1, 480).track(
        TrackBody()
            .raw({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
            .noteOn(0, 0, 60)
            .raw({0x60, 0xF7, 0x01, 0x42})
            .noteOff(380, 0, 60)));
    play(0);
    EXPECT_EQ(fireAt(200),
              (std::vector{winmm::packed(0x90, 60, 0x64), winmm::packed(0x80, 60, 0)}));
    EXPECT_EQ(stops, (std::vector{StopReason::finished}));
}

// A file's system messages (a song position, a song select, start and stop, a time code
// quarter frame, the clock, a tune request, active sensing) reach an external port in their
// place, each with the data bytes MIDI gives it.
TEST_F(Player, SystemMessagesReachAnExternalPortWithTheirDataBytes) {
    output.CloseDevice();
    driver = winmm::RecordingDriver::install("Recorder Mapper", {"Sound Module"});
    output.setDeviceID(0);
    ASSERT_TRUE(output.OpenDevice());
    load(SmfBuilder().header(0, 1, 480).track(TrackBody()
                                                  .tempo(0, 500000)
                                                  .delta(0)
                                                  .raw({0xF2, 0x10, 0x02})
                                                  .delta(0)
                                                  .raw({0xF3, 0x07})
                                                  .delta(0)
                                                  .raw({0xFA})
                                                  .delta(0)
                                                  .raw({0xF1, 0x35})
                                                  .noteOn(0, 0, 60)
                                                  .delta(20)
                                                  .raw({0xF8})
                                                  .delta(0)
                                                  .raw({0xF6})
                                                  .delta(0)
                                                  .raw({0xFE})
                                                  .noteOff(460, 0, 60)
                                                  .delta(0)
                                                  .raw({0xFC})
                                                  .endOfTrack()));
    play(480);
    EXPECT_EQ(fireAt(2000),
              (std::vector{winmm::packed(0xF2, 0x10, 0x02), winmm::packed(0xF3, 0x07, 0),
                           winmm::packed(0xFA, 0, 0), winmm::packed(0xF1, 0x35, 0),
                           winmm::packed(0x90, 60, 0x64), winmm::packed(0xF8, 0, 0),
                           winmm::packed(0xF6, 0, 0), winmm::packed(0xFE, 0, 0),
                           winmm::packed(0x80, 60, 0x40), winmm::packed(0xFC, 0, 0)}));
    for (const auto& record : driver->records()) {
        EXPECT_EQ(record.device, 0);
    }
    EXPECT_TRUE(shown.empty());
}

// Melody only: channel 2's messages are not sent, channel 1's are, the tempo not either; a
// channel 2 controller after the last listed note (tick 720) still ends playback, unsent, and
// the melody's note sounding is ended. Without a channel, all is played again.
TEST_F(Player, AChannelPlaysOnlyItsOwnChannelMessages) {
    load(SmfBuilder().header(0, 1, 480).track(TrackBody()
                                                  .tempo(0, 500000)
                                                  .delta(0)
                                                  .raw({0xC0, 73})
                                                  .noteOn(0, 1, 36)
                                                  .noteOn(0, 0, 72)
                                                  .noteOff(480, 0, 72)
                                                  .noteOff(0, 1, 36)
                                                  .delta(0)
                                                  .raw({0xB1, 7, 100})
                                                  .noteOn(0, 0, 74)
                                                  .delta(240)
                                                  .raw({0xB1, 10, 64})
                                                  .noteOff(240, 0, 74)
                                                  .endOfTrack()));
    player.setChannel(1);
    play(480);
    EXPECT_EQ(fireAt(800),
              (std::vector{winmm::packed(0xC0, 73, 0), winmm::packed(0x90, 72, 0x64),
                           winmm::packed(0x80, 72, 0x40), winmm::packed(0x90, 74, 0x64),
                           winmm::packed(0x80, 74, 0)}));
    EXPECT_EQ(stops, (std::vector{StopReason::finished}));

    player.setChannel(std::nullopt);
    play(480);
    const auto all = fireAt(800);
    for (const winmm::DWORD message : {winmm::packed(0x81, 36, 0x40), winmm::packed(0xB1, 7, 100),
                                       winmm::packed(0xB1, 10, 64)}) {
        EXPECT_NE(std::find(all.begin(), all.end(), message), all.end()) << message;
    }
}

TEST_F(Player, ANoteStartedAfterTheStopInTheSameFiringIsEndedAtOnce) {
    // The second track's only note starts at 0, the last listed; the controller at tick 10 of
    // the first track ends playback, and the firing then still hands over that note-on.
    load(SmfBuilder()
             .header(1, 2, 480)
             .track(TrackBody().raw({0x0A, 0xB0, 7, 100}).endOfTrack())
             .track(TrackBody().noteOn(0, 1, 64).noteOff(480, 1, 64).endOfTrack()));
    play(0);
    EXPECT_EQ(fireAt(20), (std::vector{winmm::packed(0xB0, 7, 100), winmm::packed(0x91, 64, 0x64),
                                       winmm::packed(0x81, 64, 0)}));
    EXPECT_EQ(stops, (std::vector{StopReason::finished}));
}

TEST_F(Player, StopEndsTheNotesStillSoundingAndLiftsTheSustainPedal) {
    // The last listed note starts at tick 3000, so nothing before it stops playback.
    load(SmfBuilder().header(0, 1, 480).track(TrackBody()
                                                  .raw({0x00, 0xB2, 64, 127})
                                                  .noteOn(0, 2, 60)
                                                  .noteOn(0, 2, 64)
                                                  .noteOn(0, 2, 64)
                                                  .noteOn(10, 0, 67)
                                                  .noteOff(10, 0, 67)
                                                  .noteOn(2980, 0, 72)
                                                  .noteOff(480, 0, 72)
                                                  .endOfTrack()));
    play(3000);
    EXPECT_EQ(fireAt(30).size(), 6u);
    // Key 64 was struck twice and is ended twice; key 67 had ended already.
    EXPECT_EQ(stop(), (std::vector{winmm::packed(0x82, 60, 0), winmm::packed(0x82, 64, 0),
                                   winmm::packed(0x82, 64, 0), winmm::packed(0xB2, 64, 0)}));
    EXPECT_EQ(stops, (std::vector{StopReason::stopped}));
    EXPECT_FALSE(midiFile.isPlaying());
    EXPECT_TRUE(fireAt(5000).empty());
    // A second stop finds nothing sounding.
    EXPECT_TRUE(stop().empty());
}

TEST_F(Player, ADeviceThatNeverOpenedIsShownOnceAndPlaybackStops) {
    output.CloseDevice();
    load(shortMelodyFile());
    play(960);
    fireAt(600);
    EXPECT_EQ(shown, (std::vector<std::string>{"MIDI Output device not open"}));
    EXPECT_EQ(stops, (std::vector{StopReason::sendFailed}));
    EXPECT_FALSE(midiFile.isPlaying());
    // The timer is off: later firings neither send nor show anything.
    fireAt(700);
    fireAt(5000);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(Player, ASendFailingHalfWayIsShownOnceAndItsNotesAreEndedLater) {
    load(shortMelodyFile());
    play(960);
    ASSERT_EQ(fireAt(510).size(), 1u);
    driver->failCall(Call::Short, winmm::MMSYSERR_ERROR);
    fireAt(1100);
    EXPECT_EQ(shown, (std::vector{TMidiOutput::ResultText(winmm::MMSYSERR_ERROR)}));
    EXPECT_EQ(stops, (std::vector{StopReason::sendFailed}));
    EXPECT_FALSE(midiFile.isPlaying());
    // The failed send is the note-off of C2; ending C2 after it failed as well.
    EXPECT_EQ(driver->shortMessages(),
              (std::vector{winmm::packed(0x80, 60, 0x40), winmm::packed(0x80, 60, 0)}));

    // The note left sounding is ended by the next play, before anything of it, once the
    // device works again.
    driver->failCall(Call::Short, winmm::MMSYSERR_NOERROR);
    driver->clearRecords();
    play(960);
    EXPECT_EQ(driver->shortMessages(), (std::vector{winmm::packed(0x80, 60, 0)}));
    EXPECT_TRUE(stop().empty());
}

TEST_F(Player, AStopWhoseNotesCannotBeEndedHasStoppedAndRaisesTheDevicesError) {
    load(shortMelodyFile());
    play(960);
    ASSERT_EQ(fireAt(510).size(), 1u);
    driver->failCall(Call::Short, winmm::MMSYSERR_ERROR);
    EXPECT_THROW(player.stop(), EmidioutputError);
    EXPECT_EQ(stops, (std::vector{StopReason::stopped}));
    EXPECT_FALSE(midiFile.isPlaying());

    driver->failCall(Call::Short, winmm::MMSYSERR_NOERROR);
    EXPECT_EQ(stop(), (std::vector{winmm::packed(0x80, 60, 0)}));
}

// Which of the messages sent are ended at a stop: each row plays its messages, all at tick 0,
// then stops.
struct Message {
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
};

struct SilencingCase : test::NamedCase {
    std::vector<Message> sent;
    std::vector<winmm::DWORD> endedAtStop;
};

class Silencing : public Player, public testing::WithParamInterface<SilencingCase> {};

TEST_P(Silencing, EndsWhatTheTuneLeftSounding) {
    TrackBody body;
    for (const Message& message : GetParam().sent) {
        body.raw({0x00, message.status, message.data1, message.data2});
    }
    load(SmfBuilder().header(0, 1, 480).track(body));
    play(0);
    EXPECT_EQ(fireAt(20).size(), GetParam().sent.size());
    EXPECT_EQ(stop(), GetParam().endedAtStop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Silencing,
    testing::Values(
        SilencingCase{"NoteOnOfVelocityZeroEndsTheNote", {{0x90, 60, 100}, {0x90, 60, 0}}, {}},
        // A note-off of a key not sounding must not cancel a later strike of it.
        SilencingCase{"NoteOffBeforeItsNoteOnEndsNothing",
                      {{0x80, 60, 64}, {0x90, 60, 100}},
                      {winmm::packed(0x80, 60, 0)}},
        SilencingCase{"OneNoteOffEndsOneOfTwoStrikes",
                      {{0x90, 64, 100}, {0x90, 64, 90}, {0x80, 64, 64}},
                      {winmm::packed(0x80, 64, 0)}},
        SilencingCase{"ChannelsAreKeptApart",
                      {{0x90, 60, 100}, {0x91, 60, 100}, {0x80, 60, 64}},
                      {winmm::packed(0x81, 60, 0)}},
        SilencingCase{"PressureOnAKeyIsNoNote", {{0xA0, 60, 100}}, {}},
        SilencingCase{"PedalDownFromSixtyFour", {{0xB3, 64, 64}}, {winmm::packed(0xB3, 64, 0)}},
        SilencingCase{"PedalLiftedBelowSixtyFour", {{0xB0, 64, 127}, {0xB0, 64, 63}}, {}},
        // Volume and the soft pedal stay as the tune left them.
        SilencingCase{"OtherControllersStay", {{0xB0, 7, 127}, {0xB0, 67, 127}}, {}},
        // Channel by channel, its keys upwards and then its pedal.
        SilencingCase{"InOrderOfChannelThenKey",
                      {{0x91, 64, 100}, {0xB0, 64, 127}, {0x90, 72, 100}, {0x90, 60, 100}},
                      {winmm::packed(0x80, 60, 0), winmm::packed(0x80, 72, 0),
                       winmm::packed(0xB0, 64, 0), winmm::packed(0x81, 64, 0)}}),
    test::CaseName());

} // namespace
} // namespace ringscribe
