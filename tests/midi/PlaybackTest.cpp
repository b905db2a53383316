// Tests of timed playback on the hand-driven clock.
#include "midi/MidiFile.h"
#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/Exceptions.h"
#include "platform/vcl/Timer.h"
#include "tests/TempFolder.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/platform/winapi/HandSetCounter.h"
#include "tests/support/NamedCase.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Counts the allocations made while a test watches, to show that the timer path makes none.
namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<int> allocationCount{0};

void* allocate(std::size_t size) {
    if (countingAllocations) {
        ++allocationCount;
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
// The library asks for temporary buffers (std::stable_sort's) through the non-throwing forms:
// they must come from the same heap as the blocks the replacements above free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace ringscribe {
namespace {

using test::Bytes;
using test::SmfBuilder;
using test::TrackBody;

// One delivery seen by the handler: the event's time and status.
struct Delivery {
    std::int32_t time;
    std::uint8_t status;
    bool operator==(const Delivery&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Delivery& delivery) {
    return out << "{" << delivery.time << ", 0x" << std::hex << int{delivery.status} << std::dec
               << "}";
}

// A TMidiFile on a millisecond counter the test sets, with its timer fired by hand. The
// counter starts near its 32-bit wrap, so that every test crosses it.
class Playback : public testing::Test, protected winapi::testing::HandSetCounter {
protected:
    Playback() : HandSetCounter(0xFFFFFF00u) {}

    void SetUp() override {
        deliveries.reserve(256);
        midiFile.setOnMidiEvent(recorder());
    }

    // The handler that notes each delivery and then runs onDelivery.
    TOnMidiEvent recorder() {
        return [this](PMidiEvent event) {
            deliveries.push_back({event->time, event->status});
            if (onDelivery) {
                onDelivery(*event);
            }
        };
    }

    void load(const SmfBuilder& file) { midiFile.LoadFromBytes(file.bytes()); }

    void begin(std::int32_t fromTick = 0, std::optional<std::int32_t> onlyTrack = {}) {
        midiFile.BeginPlayback(fromTick, onlyTrack);
        started = now;
    }

    // One firing of the playback timer at this many milliseconds after BeginPlayback.
    std::vector<Delivery> fireAt(std::uint32_t elapsed) {
        now = started + elapsed;
        deliveries.clear();
        midiFile.playTimer().fire();
        return deliveries;
    }

    // Plays to the end: a firing far beyond every event.
    void playToTheEnd() { fireAt(1000000); }

    vcl::TComponent owner{nullptr};
    TMidiFile& midiFile = *new TMidiFile(&owner);
    winapi::DWORD started = 0;
    std::vector<Delivery> deliveries;
    std::function<void(const TMidiEvent&)> onDelivery;
};

// When events fall due: each row is a file's tempo and division, its event times, and the
// firings (milliseconds after BeginPlayback) with what each delivers.
struct Firing {
    std::uint32_t elapsed;
    std::vector<std::int32_t> delivered;
};

struct DeliveryCase : test::NamedCase {
    std::uint32_t microsPerQuarter;
    std::uint16_t division;
    std::vector<std::int32_t> eventTimes;
    std::vector<Firing> firings;
};

class DeliveryRule : public Playback, public testing::WithParamInterface<DeliveryCase> {};

TEST_P(DeliveryRule, DeliversAnEventAtTheFirstFiringWhosePositionExceedsItsTime) {
    const DeliveryCase& row = GetParam();
    TrackBody body;
    body.tempo(0, row.microsPerQuarter);
    std::int32_t previous = 0;
    for (std::int32_t time : row.eventTimes) {
        body.noteOn(static_cast<std::uint32_t>(time - previous), 0, 60);
        previous = time;
    }
    load(SmfBuilder().header(0, 1, row.division).track(body));
    begin();
    // The tempo event at tick 0 is delivered with the first firing at position 1 or more;
    // only the note-ons are looked at here.
    for (const Firing& firing : row.firings) {
        std::vector<std::int32_t> noteTimes;
        for (const Delivery& delivery : fireAt(firing.elapsed)) {
            if (delivery.status == 0x90) {
                noteTimes.push_back(delivery.time);
            }
        }
        EXPECT_EQ(noteTimes, firing.delivered) << row.name << " at " << firing.elapsed << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryRule,
    testing::Values(
        // 500 ticks a quarter at 500 000 microseconds: one tick a millisecond.
        DeliveryCase{"TwentyFiveMilliseconds", 500000, 500, {24, 25}, {{25, {24}}, {26, {25}}}},
        DeliveryCase{"TickZeroWaitsForPositionOne", 500000, 500, {0}, {{0, {}}, {1, {0}}}},
        // Two milliseconds a tick: 5 ms is 2.5 ticks, position 2; 7 ms is 3.5, position 4.
        // Rounding half up, or cutting the fraction off, delivers other events.
        DeliveryCase{"HalfTicksRoundToEven", 1000000, 500, {1, 2, 3}, {{5, {1}}, {7, {2, 3}}}},
        // A late firing delivers everything that fell due meanwhile, in order: the position
        // comes from the counter, not from the number of firings.
        DeliveryCase{
            "LateFiringCatchesUp", 500000, 500, {10, 20, 30}, {{5, {}}, {35, {10, 20, 30}}}},
        // 96 ticks a quarter at 120 beats a minute: 5.208 ms a tick, tick 2 at 10.4 ms.
        DeliveryCase{"FileDivisionAndTempo",
                     500000,
                     96,
                     {2, 3},
                     {{10, {}}, {14, {2}}, {18, {}}, {19, {3}}}}),
    test::CaseName());

TEST_F(Playback, TwoTracksDeliverTheFirstTracksDueEventsFirst) {
    load(SmfBuilder()
             .header(1, 2, 500)
             .track(TrackBody().tempo(0, 500000).noteOn(5, 0, 60).noteOn(10, 0, 62))
             .track(TrackBody().noteOn(3, 1, 64).noteOn(4, 1, 65)));
    begin();
    const std::vector<Delivery> expected{{0, 0xFF}, {5, 0x90}, {15, 0x90}, {3, 0x91}, {7, 0x91}};
    EXPECT_EQ(fireAt(20), expected);
}

// Every event at tick 0 comes again, the name, the program and the chord's lower notes
// among them, in the second track too: a replay is the first playback over again.
TEST_F(Playback, AReplayAfterACompletePlaybackDeliversEveryEventFromTheStart) {
    load(SmfBuilder()
             .header(1, 2, 96)
             .track(TrackBody()
                        .text(0, 3, "tune")
                        .raw({0x00, 0xC0, 19})
                        .noteOn(0, 0, 60)
                        .noteOn(0, 0, 64)
                        .noteOff(96, 0, 60)
                        .noteOff(0, 0, 64))
             .track(TrackBody().noteOn(0, 1, 36).noteOff(192, 1, 36)));
    const std::vector<Delivery> whole{{0, 0xFF},  {0, 0xC0},  {0, 0x90}, {0, 0x90},
                                      {96, 0x80}, {96, 0x80}, {0, 0x91}, {192, 0x81}};
    begin();
    ASSERT_EQ(fireAt(1000000), whole);
    for (int replay = 1; replay <= 2; ++replay) {
        begin();
        EXPECT_EQ(fireAt(1000000), whole) << "replay " << replay;
    }
}

TEST_F(Playback, AReplayAfterAStopHalfWayStartsAgainAtTheFirstEvent) {
    load(SmfBuilder().header(0, 1, 500).track(
        TrackBody().noteOn(10, 0, 60).noteOff(10, 0, 60).noteOn(10, 0, 62).noteOff(10, 0, 62)));
    begin();
    ASSERT_EQ(fireAt(25), (std::vector<Delivery>{{10, 0x90}, {20, 0x80}}));
    midiFile.EndPlayback();
    begin();
    EXPECT_EQ(fireAt(21), (std::vector<Delivery>{{10, 0x90}, {20, 0x80}}));
}

TEST_F(Playback, ASecondPlaybackStartsAtTickZeroAtTheTempoOfTheFileLoadedMeanwhile) {
    load(SmfBuilder().header(0, 1, 500).track(TrackBody().noteOn(10, 0, 60).noteOff(10, 0, 60)));
    begin();
    playToTheEnd();
    midiFile.EndPlayback();
    // Twice as slow: two milliseconds a tick.
    load(SmfBuilder().header(0, 1, 500).track(
        TrackBody().tempo(0, 1000000).noteOn(10, 0, 60).noteOff(10, 0, 60)));
    begin();
    EXPECT_EQ(fireAt(20), (std::vector<Delivery>{{0, 0xFF}}));
    EXPECT_EQ(fireAt(22), (std::vector<Delivery>{{10, 0x90}}));
}

// 500 ticks a quarter, 1 ms a tick until the tempo halves at tick 200. Started at tick 250:
// the first firing hands out at once what set the sound before it (the program, a controller,
// a pitch bend) but neither the notes, the channel pressure nor the tempo before it; the clock
// runs on from 250 at the tempo in force there, 2 ms a tick.
SmfBuilder soundSetBeforeTheStart() {
    return SmfBuilder()
        .header(1, 2, 500)
        .track(TrackBody()
                   .raw({0x00, 0xC0, 80})
                   .raw({50, 0xB0, 7, 90})
                   .noteOn(50, 0, 60)
                   .tempo(100, 1000000)
                   .noteOff(100, 0, 60)
                   .noteOn(100, 0, 62))
        .track(TrackBody()
                   .raw({10, 0xE1, 0, 0x50})
                   .noteOn(140, 1, 48)
                   .raw({10, 0xD1, 40})
                   .noteOff(290, 1, 48));
}

TEST_F(Playback, StartedAtATickItSetsTheSoundAtOnceAndPlaysOnFromThereAtItsTempo) {
    load(soundSetBeforeTheStart());
    begin(250);
    EXPECT_EQ(midiFile.playPosition(), 250);
    EXPECT_EQ(fireAt(0), (std::vector<Delivery>{{0, 0xC0}, {50, 0xB0}, {10, 0xE1}}));
    EXPECT_TRUE(fireAt(101).empty());
    EXPECT_EQ(fireAt(102), (std::vector<Delivery>{{300, 0x80}}));
    EXPECT_EQ(fireAt(302), (std::vector<Delivery>{{400, 0x90}}));
    EXPECT_EQ(fireAt(402), (std::vector<Delivery>{{450, 0x81}}));
}

TEST_F(Playback, OneTrackAloneDeliversOnlyItsEventsAndAReplayOfAllDeliversEveryTrack) {
    load(soundSetBeforeTheStart());
    begin(0, 1);
    EXPECT_EQ(fireAt(1000000),
              (std::vector<Delivery>{{10, 0xE1}, {150, 0x91}, {160, 0xD1}, {450, 0x81}}));
    begin();
    EXPECT_EQ(fireAt(1000000).size(), 10u);
}

TEST_F(Playback, AStopFromTheHandlerLetsTheFiringUnderWayFinish) {
    load(SmfBuilder()
             .header(1, 2, 500)
             .track(TrackBody().noteOn(100, 0, 60).noteOn(1, 0, 62).noteOn(50, 0, 64))
             .track(TrackBody().noteOn(99, 1, 60)));
    int updates = 0;
    midiFile.setOnUpdateEvent([&](vcl::TComponent* sender) {
        EXPECT_EQ(sender, &midiFile);
        ++updates;
    });
    onDelivery = [this](const TMidiEvent& event) {
        if (event.time == 100) {
            midiFile.EndPlayback();
        }
    };
    begin();
    const std::vector<Delivery> expected{{100, 0x90}, {101, 0x90}, {99, 0x91}};
    EXPECT_EQ(fireAt(110), expected);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(midiFile.isPlaying());
    EXPECT_FALSE(midiFile.playTimer().Enabled());

    EXPECT_TRUE(fireAt(1000).empty());
    EXPECT_EQ(updates, 1);
}

TEST_F(Playback, UpdateEventComesOncePerFiringAfterTheDeliveriesAndOnlyWhilePlaying) {
    load(SmfBuilder().header(0, 1, 500).track(TrackBody().noteOn(5, 0, 60)));
    std::vector<std::size_t> deliveredAtUpdate;
    midiFile.setOnUpdateEvent(
        [&](vcl::TComponent*) { deliveredAtUpdate.push_back(deliveries.size()); });
    fireAt(10);
    EXPECT_TRUE(deliveredAtUpdate.empty());
    begin();
    fireAt(3);
    fireAt(10);
    EXPECT_EQ(deliveredAtUpdate, (std::vector<std::size_t>{0, 1}));
}

TEST_F(Playback, TheTimerRunsOnlyWhilePlaying) {
    EXPECT_EQ(midiFile.playTimer().Interval(), 10);
    EXPECT_FALSE(midiFile.playTimer().Enabled());
    EXPECT_FALSE(midiFile.isPlaying());
    begin();
    EXPECT_TRUE(midiFile.isPlaying());
    EXPECT_TRUE(midiFile.playTimer().Enabled());
    midiFile.EndPlayback();
    EXPECT_FALSE(midiFile.playTimer().Enabled());
    begin();
    EXPECT_TRUE(midiFile.playTimer().Enabled());
}

TEST_F(Playback, WithoutAHandlerTheClockRunsAndTheEventsWait) {
    load(SmfBuilder().header(0, 1, 500).track(TrackBody().noteOn(0, 0, 60).noteOff(10, 0, 60)));
    midiFile.setOnMidiEvent({});
    begin();
    fireAt(1000);
    EXPECT_EQ(midiFile.playPosition(), 1000);
    midiFile.setOnMidiEvent(recorder());
    EXPECT_EQ(fireAt(1001), (std::vector<Delivery>{{0, 0x90}, {10, 0x80}}));
}

TEST_F(Playback, AnEmptyTrackDeliversNothingAndSurvivesRewinding) {
    load(SmfBuilder()
             .header(1, 2, 500)
             .track(TrackBody())
             .track(TrackBody().noteOn(0, 0, 60).noteOff(10, 0, 60)));
    for (int round = 0; round < 2; ++round) {
        begin();
        EXPECT_EQ(fireAt(1000), (std::vector<Delivery>{{0, 0x90}, {10, 0x80}})) << round;
    }
}

TEST_F(Playback, WithoutATickLengthTheClockStandsStill) {
    // A first load that fails inside a declared track leaves the tracks before it and no tick
    // length.
    EXPECT_THROW(load(SmfBuilder()
                          .header(1, 2, 500)
                          .track(TrackBody().noteOn(0, 0, 60))
                          .chunkWithLength("MTrk", 100, {0x00})),
                 vcl::EInOutError);
    ASSERT_EQ(midiFile.microsPerTick(), 0.0);
    begin();
    EXPECT_TRUE(fireAt(100000).empty());
    EXPECT_TRUE(midiFile.isPlaying());
}

TEST_F(Playback, ATempoWrittenDuringPlaybackChangesTheSpeedWithoutAJump) {
    load(SmfBuilder().header(0, 1, 500).track(
        TrackBody().tempo(0, 500000).noteOn(12, 0, 60).noteOn(2, 0, 62).noteOn(2, 0, 64)));
    begin();
    fireAt(10);
    // 60 beats a minute: two milliseconds a tick from here on, the position staying at 10.
    midiFile.setBpm(60);
    EXPECT_TRUE(fireAt(14).empty());
    EXPECT_EQ(fireAt(16), (std::vector<Delivery>{{12, 0x90}}));
    EXPECT_EQ(fireAt(20), (std::vector<Delivery>{{14, 0x90}}));
}

// Four notes two quarters apart at 120 beats a minute, then four a quarter apart at 60: one
// second apart all eight, at 480 ticks a quarter.
SmfBuilder slowingTune() {
    TrackBody body;
    body.tempo(0, 500000);
    for (int note = 0; note < 4; ++note) {
        body.noteOn(note == 0 ? 0 : 960, 0, 60 + note);
    }
    body.tempo(960, 1000000);
    for (int note = 4; note < 8; ++note) {
        body.noteOn(note == 4 ? 0 : 480, 0, 60 + note);
    }
    return SmfBuilder().header(0, 1, 480).track(body);
}

// Fires every millisecond up to `end`; returns, for each note-on delivered, the millisecond
// of its firing, and for each whole second plus half a second the position then.
struct Heard {
    std::vector<std::uint32_t> noteMillis;
    std::vector<std::int32_t> halfSecondPositions;
};

TEST_F(Playback, EachTempoChangeTakesEffectAtItsTick) {
    load(slowingTune());
    ASSERT_EQ(midiFile.Bpm(), 60);
    begin();
    Heard heard;
    for (std::uint32_t millis = 1; millis <= 8000; ++millis) {
        for (const Delivery& delivery : fireAt(millis)) {
            if (delivery.status == 0x90) {
                heard.noteMillis.push_back(millis);
            }
        }
        if (millis % 1000 == 500) {
            heard.halfSecondPositions.push_back(midiFile.playPosition());
        }
    }
    // A note is delivered once the position passes its tick: a millisecond later at 120 beats
    // a minute (1.04 ms a tick), two at 60 (2.08 ms).
    EXPECT_EQ(heard.noteMillis,
              (std::vector<std::uint32_t>{1, 1001, 2001, 3001, 4002, 5002, 6002, 7002}));
    EXPECT_EQ(heard.halfSecondPositions,
              (std::vector<std::int32_t>{480, 1440, 2400, 3360, 4080, 4560, 5040, 5520}));
}

// The tempo of one track is the tempo of all; before the first Set Tempo the file plays at
// 120 beats a minute. 500 ticks a quarter: 1 ms a tick up to tick 500, then 2 ms.
TEST_F(Playback, TempoChangesOfOneTrackTimeEveryTrackAndTheDefaultComesFirst) {
    load(SmfBuilder()
             .header(1, 2, 500)
             .track(TrackBody().tempo(500, 1000000))
             .track(TrackBody().noteOn(400, 1, 60).noteOn(200, 1, 62)));
    begin();
    EXPECT_EQ(fireAt(401), (std::vector<Delivery>{{400, 0x91}}));
    EXPECT_EQ(fireAt(700), (std::vector<Delivery>{{500, 0xFF}}));
    EXPECT_TRUE(fireAt(701).empty());
    EXPECT_EQ(fireAt(702), (std::vector<Delivery>{{600, 0x91}}));
}

// The next firing comes when the next event falls due, counted across a tempo change: the
// change at tick 3840 is reached at 4000 ms, and from there a tick takes 2.08 ms, so the
// position passes tick 3840 at 4002 ms and tick 3842 at 4006 ms.
TEST_F(Playback, TheNextFiringIsTimedAcrossATempoChange) {
    load(SmfBuilder().header(0, 1, 480).track(
        TrackBody().tempo(0, 500000).noteOn(3838, 0, 60).tempo(2, 1000000).noteOn(2, 0, 62)));
    begin();
    EXPECT_EQ(fireAt(3999), (std::vector<Delivery>{{0, 0xFF}, {3838, 0x90}}));
    EXPECT_EQ(midiFile.playTimer().Interval(), 3);
    EXPECT_EQ(fireAt(4002), (std::vector<Delivery>{{3840, 0xFF}}));
    EXPECT_EQ(midiFile.playTimer().Interval(), 4);
    EXPECT_TRUE(fireAt(4005).empty());
    EXPECT_EQ(fireAt(4006), (std::vector<Delivery>{{3842, 0x90}}));
}

// A tempo written replaces the file's changes until the next load.
TEST_F(Playback, AWrittenTempoPlaysTheWholeTuneAtItAndALoadBringsTheChangesBack) {
    load(slowingTune());
    midiFile.setBpm(120);
    begin();
    EXPECT_EQ(fireAt(4900), (std::vector<Delivery>{{0, 0xFF},
                                                   {0, 0x90},
                                                   {960, 0x90},
                                                   {1920, 0x90},
                                                   {2880, 0x90},
                                                   {3840, 0xFF},
                                                   {3840, 0x90},
                                                   {4320, 0x90}}));
    load(slowingTune());
    begin();
    EXPECT_EQ(fireAt(4900).size(), 7u);
}

TEST_F(Playback, AnEventWhoseHandlerRaisedStaysNext) {
    load(SmfBuilder().header(0, 1, 500).track(TrackBody().noteOn(1, 0, 60).noteOn(1, 0, 62)));
    std::vector<std::string> shown;
    const auto previous = vcl::setExceptionHandler(
        [&](const std::exception& error) { shown.push_back(error.what()); });
    bool fail = true;
    onDelivery = [&](const TMidiEvent& event) {
        if (event.time == 2 && fail) {
            throw vcl::Exception("MIDI Output device not open");
        }
    };
    begin();
    EXPECT_EQ(fireAt(5), (std::vector<Delivery>{{1, 0x90}, {2, 0x90}}));
    EXPECT_EQ(shown.size(), 1u);
    fail = false;
    EXPECT_EQ(fireAt(6), (std::vector<Delivery>{{2, 0x90}}));
    vcl::setExceptionHandler(previous);
}

TEST_F(Playback, AFiringWhoseHandlerRaisedCountsItsStretchOnce) {
    load(SmfBuilder().header(0, 1, 500).track(TrackBody().noteOn(1, 0, 60).noteOn(7, 0, 62)));
    const auto previous = vcl::setExceptionHandler([](const std::exception&) {});
    bool fail = true;
    onDelivery = [&](const TMidiEvent&) {
        if (std::exchange(fail, false)) {
            throw vcl::Exception("MIDI Output device not open");
        }
    };
    begin();
    fireAt(5);
    // Position 7 at 7 ms: the raised firing's 5 ms are not added a second time.
    EXPECT_EQ(fireAt(7), (std::vector<Delivery>{{1, 0x90}}));
    EXPECT_EQ(fireAt(9), (std::vector<Delivery>{{8, 0x90}}));
    vcl::setExceptionHandler(previous);
}

TEST_F(Playback, AnUpdateHandlerMayReplaceItselfWhileItRuns) {
    load(SmfBuilder().header(0, 1, 500).track(TrackBody().noteOn(50, 0, 60)));
    std::vector<std::string> calls;
    midiFile.setOnUpdateEvent([&, tag = std::string("first handler")](vcl::TComponent*) {
        midiFile.setOnUpdateEvent([&](vcl::TComponent*) { calls.emplace_back("second"); });
        // Its captures must still be alive after replacing itself.
        calls.push_back(tag);
    });
    begin();
    fireAt(5);
    fireAt(10);
    EXPECT_EQ(calls, (std::vector<std::string>{"first handler", "second"}));
}

// The timer's next interval: the whole milliseconds until the position, rounded as the
// firing rounds it, passes the next event of any track, the time the firing's handlers took
// counted as waited; at least 1 ms, and never more than 10 ms.
struct WaitCase : test::NamedCase {
    std::int32_t bpm;
    std::vector<std::int32_t> eventTimes; // ticks, 500 a quarter
    std::uint32_t firedAt;                // 0: the interval BeginPlayback sets
    std::uint32_t handlerTakes;           // milliseconds each delivery takes
    int interval;
};

class NextWait : public Playback, public testing::WithParamInterface<WaitCase> {};

TEST_P(NextWait, FiresWhenTheNextEventFallsDue) {
    const WaitCase& row = GetParam();
    TrackBody body;
    std::int32_t last = 0;
    for (const std::int32_t time : row.eventTimes) {
        body.noteOn(static_cast<std::uint32_t>(time - last), 0, 60);
        last = time;
    }
    load(SmfBuilder().header(0, 1, 500).track(body));
    midiFile.setBpm(row.bpm);
    onDelivery = [&](const TMidiEvent& event) {
        if (event.status == 0x90) {
            now += row.handlerTakes;
        }
    };
    begin();
    if (row.firedAt > 0) {
        fireAt(row.firedAt);
    }
    EXPECT_EQ(midiFile.playTimer().Interval(), row.interval);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextWait,
    testing::Values(
        // One tick a millisecond: the position passes tick t at t + 1 ms.
        WaitCase{"AtTheStartTheFirstEventAtTickZero", 120, {0, 40}, 0, 0, 1},
        WaitCase{"AtTheStartAnEventThreeTicksIn", 120, {3, 40}, 0, 0, 4},
        WaitCase{"AfterAFiringTheNextEvent", 120, {0, 6}, 1, 0, 6},
        WaitCase{"AnEventFarAheadWaitsTheLongest", 120, {0, 40}, 1, 0, 10},
        WaitCase{"AnEventJustAheadOfTheLongest", 120, {0, 11}, 1, 0, 10},
        WaitCase{"AnEventLeftBehindByALateFiring", 120, {0, 6, 7}, 7, 0, 1},
        WaitCase{"NothingLeftWaitsTheLongest", 120, {0}, 5, 0, 10},
        WaitCase{"TheHandlersTimeCountsAsWaited", 120, {0, 8}, 1, 3, 5},
        WaitCase{"AHandlerSlowerThanTheWaitLeavesOneMillisecond", 120, {0, 3}, 1, 6, 1},
        // Two milliseconds a tick: the position reaches an exact half at odd milliseconds,
        // which rounds to the even tick: it passes tick 9 there, tick 10 only at 11.
        WaitCase{"AnOddTickIsPassedAtItsHalf", 60, {9}, 18, 0, 1},
        WaitCase{"AnEvenTickIsPassedBeyondItsHalf", 60, {10}, 20, 0, 2},
        // Half a millisecond a tick: tick 11 is passed at 12 ticks, 6 ms.
        WaitCase{"TwoTicksAMillisecond", 240, {11}, 0, 0, 6},
        // Three milliseconds a tick: tick 2 is passed at 2.5 ticks, 7.5 ms.
        WaitCase{"ThreeMillisecondsATick", 40, {2}, 0, 0, 8}),
    test::CaseName());

TEST_F(Playback, AFiringThatRaisedWaitsTheLongestBeforeTryingAgain) {
    load(SmfBuilder().header(0, 1, 500).track(TrackBody().noteOn(1, 0, 60).noteOn(1, 0, 62)));
    const auto previous = vcl::setExceptionHandler([](const std::exception&) {});
    onDelivery = [](const TMidiEvent&) { throw vcl::Exception("MIDI Output device not open"); };
    begin();
    EXPECT_EQ(midiFile.playTimer().Interval(), 2);
    fireAt(2);
    EXPECT_EQ(midiFile.playTimer().Interval(), 10);
    vcl::setExceptionHandler(previous);
}

// A handler that loads another file during a firing frees the tracks being delivered from,
// the one running its handler among them. How the handler loads: from memory or from disk.
struct LoadingHandlerCase : test::NamedCase {
    bool fromDisk;
};

class LoadingHandler : public Playback, public testing::WithParamInterface<LoadingHandlerCase> {
protected:
    test::TempFolder folder;
};

TEST_P(LoadingHandler, EndsTheFiringAndTheNextFiringPlaysTheNewTracks) {
    // Three events of two tracks fall due in the first firing; the first one loads.
    load(SmfBuilder()
             .header(1, 2, 500)
             .track(TrackBody().noteOn(1, 0, 60).noteOn(1, 0, 62))
             .track(TrackBody().noteOn(1, 1, 64)));
    const Bytes next = SmfBuilder()
                           .header(1, 2, 500)
                           .track(TrackBody().noteOn(3, 2, 67).noteOn(40, 2, 69))
                           .track(TrackBody().noteOn(1, 3, 72))
                           .bytes();
    if (GetParam().fromDisk) {
        midiFile.setFilename(folder.writeFile("next.mid", next));
    }
    bool loaded = false;
    onDelivery = [&](const TMidiEvent&) {
        if (loaded) {
            return;
        }
        loaded = true;
        if (GetParam().fromDisk) {
            midiFile.LoadFile();
        } else {
            midiFile.LoadFromBytes(next);
        }
    };
    begin();
    // Neither the rest of the old tracks nor the new second track's event at tick 1.
    EXPECT_EQ(fireAt(10), (std::vector<Delivery>{{1, 0x90}}));
    ASSERT_EQ(midiFile.NumberOfTracks(), 2);
    EXPECT_EQ(fireAt(20), (std::vector<Delivery>{{3, 0x92}, {1, 0x93}}));
    EXPECT_TRUE(midiFile.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingHandler,
                         testing::Values(LoadingHandlerCase{"FromMemory", false},
                                         LoadingHandlerCase{"FromDisk", true}),
                         test::CaseName());

TEST_F(Playback, AHandlerReplacedWhileItRunsFinishesAndTheRestOfTheFiringGoesToTheNewOne) {
    load(SmfBuilder()
             .header(1, 2, 500)
             .track(TrackBody().noteOn(1, 0, 60).noteOn(1, 0, 62))
             .track(TrackBody().noteOn(1, 1, 64)));
    std::vector<std::string> seen;
    // Too large for std::function's own storage, as is its name: replacing the handler frees
    // both while it still runs.
    midiFile.setOnMidiEvent(
        [&, name = std::string("the first handler, replaced while it runs")](PMidiEvent) {
            midiFile.setOnMidiEvent([&](PMidiEvent event) {
                seen.push_back("second at " + std::to_string(event->time));
            });
            seen.push_back(name);
        });
    begin();
    fireAt(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"the first handler, replaced while it runs",
                                              "second at 2", "second at 1"}));
}

TEST_F(Playback, TheTimerPathAllocatesNothing) {
    TrackBody body;
    body.tempo(0, 500000);
    for (int i = 0; i < 20; ++i) {
        body.noteOn(3, i % 16, 60 + i).noteOff(2, i % 16, 60 + i);
    }
    load(SmfBuilder().header(1, 2, 500).track(body).track(body));
    int updates = 0;
    midiFile.setOnUpdateEvent([&](vcl::TComponent*) { ++updates; });
    begin();
    now = started + 40;
    deliveries.clear();
    allocationCount = 0;
    countingAllocations = true;
    midiFile.playTimer().fire();
    now = started + 200;
    midiFile.playTimer().fire();
    countingAllocations = false;
    EXPECT_EQ(deliveries.size(), 82u);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(allocationCount, 0);
}

// Writing Bpm: the tempo of the whole microseconds per quarter note, and what is ignored.
struct BpmCase : test::NamedCase {
    std::uint16_t division; // 0: no file loaded
    std::int32_t written;
    std::int32_t bpm;
    double microsPerTick;
};

class BpmWrite : public Playback, public testing::WithParamInterface<BpmCase> {};

TEST_P(BpmWrite, SetsTempoAndTickLength) {
    const BpmCase& row = GetParam();
    if (row.division != 0) {
        load(SmfBuilder().header(0, 1, row.division).track(TrackBody()));
    }
    midiFile.setBpm(row.written);
    EXPECT_EQ(midiFile.Bpm(), row.bpm);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), row.microsPerTick);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BpmWrite,
    testing::Values(BpmCase{"Seven", 96, 7, 7, 8571428.0 / 96},
                    BpmCase{"ReadsBackTheWholeMicroseconds", 96, 9999, 10000, 6000.0 / 96},
                    BpmCase{"Highest", 1, 60000000, 60000000, 1.0},
                    // The file's default of 120 beats a minute stays.
                    BpmCase{"Zero", 96, 0, 120, 500000.0 / 96},
                    BpmCase{"Negative", 96, -60, 120, 500000.0 / 96},
                    BpmCase{"AboveSixtyMillion", 96, 60000001, 120, 500000.0 / 96},
                    BpmCase{"WithoutDivision", 0, 120, 0, 0.0}),
    test::CaseName());

TEST_F(Playback, WritingTheCurrentBpmKeepsTheTickLengthAfterTheDivisionChanged) {
    load(SmfBuilder().header(0, 1, 96).track(TrackBody().tempo(0, 600000)));
    ASSERT_EQ(midiFile.Bpm(), 100);
    // A load that fails after its header has another division and leaves the tempo as it was.
    EXPECT_THROW(load(SmfBuilder().header(0, 1, 480).chunkWithLength("MTrk", 100, {0x00})),
                 vcl::EInOutError);
    ASSERT_EQ(midiFile.TicksPerQuarter(), 480);
    midiFile.setBpm(100);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 600000.0 / 96);
    midiFile.setBpm(50);
    EXPECT_DOUBLE_EQ(midiFile.microsPerTick(), 1200000.0 / 480);
}

} // namespace
} // namespace ringscribe
