// Tests of the track list: times, texts and the pairing of note-offs with note-ons.
#include "midi/MidiTrack.h"

#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace ringscribe {
namespace {

// One event in the order the tests write it: ticks since the previous event, then the three
// message bytes. {96, 0x80, 0x3C, 0x40} is a note-off on the first channel, 96 ticks after its
// predecessor.
struct Ev {
    std::int32_t delta;
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
};

// Time and duration are left alone here, because AddEvent works them out from the events added
// before.
TMidiEvent makeEvent(const Ev& e) {
    TMidiEvent event;
    event.deltaTicks = e.delta;
    event.status = e.status;
    event.data1 = e.data1;
    event.data2 = e.data2;
    return event;
}

// The order of the list matters: each event's time and its pairing depend on what the track
// already holds.
void fill(TMidiTrack& track, const std::vector<Ev>& events) {
    for (const Ev& e : events) {
        track.AddEvent(makeEvent(e));
    }
}

// The pairing results in event order: a closed note-on has its length in ticks, an event that
// closed a note has -1, and the rest have 0.
std::vector<std::int32_t> durations(const TMidiTrack& track) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        out.push_back(track.EventAt(i)->duration);
    }
    return out;
}

TEST(MidiTrackTest, TimesAreRunningSumsOfDeltas) {
    TMidiTrack track;
    // The zero delta of the third event puts it on the same tick as the second, so tick 10 appears
    // twice in the expected times.
    fill(track, {{0, 0xB0, 7, 100}, {10, 0xB0, 7, 90}, {0, 0xC0, 5, 0}, {5, 0xE0, 0, 64}});
    std::vector<std::int32_t> times;
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        times.push_back(track.EventAt(i)->time);
    }
    EXPECT_EQ(times, (std::vector<std::int32_t>{0, 10, 10, 15}));
    EXPECT_EQ(track.totalTicks(), 15);
}

TEST(MidiTrackTest, EmptyTrack) {
    TMidiTrack track;
    EXPECT_EQ(track.EventCount(), 0);
    EXPECT_EQ(track.EventAt(0), nullptr);
    EXPECT_EQ(track.totalTicks(), 0);
    EXPECT_EQ(track.titleText(), "");
    EXPECT_EQ(track.instrumentText(), "");
}

TEST(MidiTrackTest, EventAtOutsideTheListIsNull) {
    TMidiTrack track;
    fill(track, {{0, 0x90, 60, 100}, {4, 0x80, 60, 0}});
    EXPECT_EQ(track.EventAt(-1), nullptr);
    // Index 2 equals the event count, so it is the first one past the end.
    EXPECT_EQ(track.EventAt(2), nullptr);
    ASSERT_NE(track.EventAt(1), nullptr);
    EXPECT_EQ(track.EventAt(1)->status, 0x80);
}

TEST(MidiTrackTest, LastNameAndInstrumentMetaEventsWin) {
    TMidiTrack track;
    // The meta type travels in data1 of a 0xFF event: 3 sets the title and 4 the instrument, while
    // the text of type 1 must change neither.
    for (const auto& [type, text] : std::vector<std::pair<std::uint8_t, std::string>>{
             {3, "First"}, {4, "Piano"}, {1, "just text"}, {3, "Second"}, {4, "Flute"}}) {
        track.AddEvent(makeEvent({0, 0xFF, type, 0}), text);
    }
    EXPECT_EQ(track.titleText(), "Second");
    EXPECT_EQ(track.instrumentText(), "Flute");
}

// Texts live in a pool of the track: each event keeps its own, long ones and empty ones
// included, however many are added after it.
TEST(MidiTrackTest, EachEventKeepsItsText) {
    TMidiTrack track;
    const std::string longText(100000, 'x');
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        // The empty case is tested first, so 1001, a multiple of 7, gets an empty text and the
        // long one goes to events 1 and 2001 only.
        texts.push_back(i % 7 == 0 ? "" : i % 1000 == 1 ? longText : "text " + std::to_string(i));
        track.AddEvent(makeEvent({0, 0xFF, 1, 0}), texts.back());
    }
    // An event added without a text must read back as empty and not pick up the text of its
    // predecessor.
    track.AddEvent(makeEvent({0, 0x90, 60, 100}));
    for (std::int32_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(track.textOf(*track.EventAt(i)), texts[static_cast<std::size_t>(i)])
            << "event " << i;
    }
    EXPECT_EQ(track.textOf(*track.EventAt(3000)), "");
}

// The pointers EventAt hands out stay valid while the track grows far past its first blocks.
TEST(MidiTrackTest, EventsNeverMoveWhileTheTrackGrows) {
    TMidiTrack track;
    std::vector<PMidiEvent> seen;
    for (int i = 0; i < 40000; ++i) {
        track.AddEvent(makeEvent({1, 0xB0, static_cast<std::uint8_t>(i % 128), 0}));
        // The address is taken as soon as the event is in, so the loop below compares it with the
        // address after all later growth.
        seen.push_back(track.EventAt(i));
    }
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        ASSERT_EQ(track.EventAt(i), seen[static_cast<std::size_t>(i)]) << "event " << i;
        // Reading through the old pointer shows that it still reaches the live event. With deltas
        // of 1, event i lies at tick i + 1.
        ASSERT_EQ(seen[static_cast<std::size_t>(i)]->time, i + 1) << "event " << i;
        ASSERT_EQ(seen[static_cast<std::size_t>(i)]->data1, i % 128) << "event " << i;
    }
}

TEST(MidiTrackTest, AddEventResetsATimeAndDurationSetBeforehand) {
    TMidiTrack track;
    // The preset 1000 must give way to the running sum, 7, and the preset 55 to 0, since no later
    // event closes this note.
    auto event = makeEvent({7, 0x90, 60, 100});
    event.time = 1000;
    event.duration = 55;
    track.AddEvent(event);
    EXPECT_EQ(track.EventAt(0)->time, 7);
    EXPECT_EQ(track.EventAt(0)->duration, 0);
}

struct PairingCase : test::NamedCase {
    std::vector<Ev> events;
    // One entry per event, in the same order as the events.
    std::vector<std::int32_t> durations;
};

class PairingTest : public testing::TestWithParam<PairingCase> {};

TEST_P(PairingTest, DurationsMatchTheRule) {
    TMidiTrack track;
    fill(track, GetParam().events);
    EXPECT_EQ(durations(track), GetParam().durations);
}

// In ClosedNoteOnIsFoundAgain the note-ons lie at ticks 0 and 10, the note-offs at 20 and 30. Both
// note-offs find the nearer note-on, so its length goes from 10 to 20 and the first keeps 0. In
// VelocityZeroNoteOnIsACandidateToo the middle event closes the first and gets -1, then the
// note-off at tick 20 finds it in turn and replaces that with 10. Key 0xBC differs from 0x3C only
// in its top bit, so a lookup that dropped this bit would close the wrong note.
INSTANTIATE_TEST_SUITE_P(
    Cases, PairingTest,
    testing::Values(
        PairingCase{
            "NoteOffClosesNoteOn", {{0, 0x90, 0x3C, 0x64}, {96, 0x80, 0x3C, 0x40}}, {96, -1}},
        PairingCase{
            "VelocityZeroNoteOnCloses", {{0, 0x90, 0x3C, 0x64}, {48, 0x90, 0x3C, 0}}, {48, -1}},
        PairingCase{
            "OtherChannelNeverMatches", {{0, 0x90, 0x3C, 0x64}, {10, 0x81, 0x3C, 0x40}}, {0, 0}},
        PairingCase{
            "OtherKeyNeverMatches", {{0, 0x90, 0x3C, 0x64}, {10, 0x80, 0x3E, 0x40}}, {0, 0}},
        PairingCase{"ChannelOfNoteOffPicksItsNoteOn",
                    {{0, 0x95, 0x3C, 0x64}, {0, 0x90, 0x3C, 0x64}, {30, 0x85, 0x3C, 0x40}},
                    {30, 0, -1}},
        PairingCase{"ClosedNoteOnIsFoundAgain",
                    {{0, 0x90, 0x3C, 0x64},
                     {10, 0x90, 0x3C, 0x64},
                     {10, 0x80, 0x3C, 0x40},
                     {10, 0x80, 0x3C, 0x40}},
                    {0, 20, -1, -1}},
        PairingCase{"VelocityZeroNoteOnIsACandidateToo",
                    {{0, 0x90, 0x3C, 0x64}, {10, 0x90, 0x3C, 0}, {10, 0x80, 0x3C, 0}},
                    {10, 10, -1}},
        PairingCase{
            "UnmatchedNoteOffKeepsZero", {{0, 0x80, 0x3C, 0x40}, {5, 0x90, 0x3C, 0}}, {0, 0}},
        PairingCase{
            "LaterNoteOnIsNotACandidate", {{0, 0x80, 0x3C, 0x40}, {5, 0x90, 0x3C, 0x64}}, {0, 0}},
        PairingCase{"OtherEventsKeepZero",
                    {{0, 0x90, 0x3C, 0x64},
                     {1, 0xB0, 0x3C, 0},
                     {1, 0xC0, 0x3C, 0},
                     {1, 0xE0, 0x3C, 0},
                     {1, 0xA0, 0x3C, 0},
                     {1, 0xFF, 0x3C, 0},
                     {1, 0xF0, 0x3C, 0},
                     {1, 0x00, 0x3C, 0}},
                    {0, 0, 0, 0, 0, 0, 0, 0}},
        PairingCase{"NoteOffAtTheSameTickGivesNoLength",
                    {{5, 0x90, 0x3C, 0x64}, {0, 0x80, 0x3C, 0x40}},
                    {0, -1}},
        PairingCase{"KeyAboveTheMidiRangeStillPairs",
                    {{0, 0x90, 0xBC, 0x64}, {0, 0x90, 0x3C, 0x64}, {7, 0x80, 0xBC, 0x40}},
                    {7, 0, -1}}),
    test::CaseName());

// What the note links say of one event of a track once it is paired.
struct LinkCase : test::NamedCase {
    std::vector<Ev> events;
    // Position in the list of the event that is examined after all events are in.
    std::int32_t index;
    bool closes;
    // Zero stands for no length, which is also what a closing event reports although its stored
    // duration is -1.
    std::int32_t length;
    // The start plus the length, or the event's own time when there is no length: 5 + 96 = 101 for
    // the closed note, and 101 for its close as well.
    std::int32_t end;
};

class NoteLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(NoteLinkTest, SayWhetherAnEventClosesANoteAndWhereANoteEnds) {
    TMidiTrack track;
    fill(track, GetParam().events);
    const TMidiEvent& event = *track.EventAt(GetParam().index);
    EXPECT_EQ(event.closesNote(), GetParam().closes);
    // A negative length still counts as one, as the case of the overlong note shows.
    EXPECT_EQ(event.hasNoteLength(), GetParam().length != 0);
    EXPECT_EQ(event.noteLength(), GetParam().length);
    EXPECT_EQ(event.noteEnd(), GetParam().end);
}

// Eight deltas of 0x0FFFFFFF and one of 200 take a note past the largest tick count.
std::vector<Ev> heldPastTheLargestTick() {
    std::vector<Ev> events{{0, 0x90, 60, 100}};
    // Controller events move the time on without touching the held key. The eight deltas add up to
    // 2147483640, and 200 more give 2147483840, which wraps to -2147483456 in 32 bits. An end
    // computed from that would lie before the start, so the start, 0, is expected instead.
    events.insert(events.end(), 8, Ev{0x0FFFFFFF, 0xB0, 7, 100});
    events.push_back({200, 0x80, 60, 64});
    return events;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoteLinkTest,
    testing::Values(
        LinkCase{"AClosedNote", {{5, 0x90, 60, 100}, {96, 0x80, 60, 64}}, 0, false, 96, 101},
        LinkCase{"TheCloseOfANote", {{5, 0x90, 60, 100}, {96, 0x80, 60, 64}}, 1, true, 0, 101},
        LinkCase{"ANoteNeverClosed", {{5, 0x90, 60, 100}}, 0, false, 0, 5},
        LinkCase{"ANoteClosedAtItsOwnTick", {{5, 0x90, 60, 100}, {0, 0x80, 60, 0}}, 0, false, 0, 5},
        LinkCase{"ACloseThatFoundNoNote", {{5, 0x80, 60, 0}}, 0, false, 0, 5},
        LinkCase{"ANoteHeldPastTheLargestTickEndsAtItsStart", heldPastTheLargestTick(), 0, false,
                 -2147483456, 0}),
    test::CaseName());

// The rule as written: scan backward from the event before the closing one for the first
// event with the note-on status of its channel and its key.
std::vector<std::int32_t> backwardScanDurations(const std::vector<Ev>& events) {
    std::vector<std::int32_t> times;
    std::vector<std::int32_t> result(events.size(), 0);
    std::int32_t total = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        total += events[i].delta;
        times.push_back(total);
        const int kind = events[i].status & 0xF0;
        // Both forms of a note's end count: a note-off of any velocity and a note-on with velocity
        // zero.
        if (!(kind == 0x80 || (kind == 0x90 && events[i].data2 == 0))) {
            continue;
        }
        // Setting these bits turns a note-off into the note-on of the same channel, 0x81 into
        // 0x91, and leaves a note-on as it is.
        const std::uint8_t target = events[i].status | 0x90;
        // The decrement sits in the condition, so the scan starts at i - 1, still visits 0, and
        // does not run for the first event.
        for (std::size_t j = i; j-- > 0;) {
            if (events[j].status == target && events[j].data1 == events[i].data1) {
                // This overwrites whatever the candidate held, be it an earlier length or the -1
                // of an event that closed a note itself.
                result[j] = total - times[j];
                result[i] = -1;
                break;
            }
        }
    }
    return result;
}

TEST(MidiTrackTest, PairingGivesWhatABackwardScanGives) {
    std::mt19937 random(20240611);
    // Listing the note-ons twice makes them half of the events. With two channels, three keys and
    // velocities 0 to 2, repeated closings and velocity-zero candidates turn up often.
    const std::vector<std::uint8_t> statuses = {0x80, 0x81, 0x90, 0x91, 0x90, 0x91, 0xB0, 0xFF};
    for (int round = 0; round < 2000; ++round) {
        std::vector<Ev> events(std::uniform_int_distribution<std::size_t>(0, 60)(random));
        for (Ev& e : events) {
            e.delta = std::uniform_int_distribution<std::int32_t>(0, 3)(random);
            e.status = statuses[std::uniform_int_distribution<std::size_t>(0, 7)(random)];
            e.data1 = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(60, 62)(random));
            e.data2 = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 2)(random));
        }
        // The reader frees the pairing index after each track; events added after that must
        // pair as if it had never been freed.
        TMidiTrack track;
        for (const Ev& e : events) {
            track.AddEvent(makeEvent(e));
            // About one event in eight is followed by a release, so pairing has to work across
            // releases at arbitrary points, several in one track included.
            if (random() % 8 == 0) {
                track.releasePairingIndex();
            }
        }
        ASSERT_EQ(durations(track), backwardScanDurations(events)) << "round " << round;
    }
}

} // namespace
} // namespace ringscribe
