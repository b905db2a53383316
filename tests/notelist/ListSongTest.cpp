// The note list as a song: its notes at the entries' times, the square lead, one tempo.
#include "notelist/ListSong.h"

#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <vector>

namespace ringscribe {
namespace {

constexpr double micros(double perQuarter) {
    return perQuarter / 480;
}

// 480 ticks a quarter at 120 beats a minute, then the tempo changes given.
SongTiming timingWith(std::vector<TempoChange> changes) {
    return SongTiming(480, TempoMap(micros(500000), std::move(changes)));
}

// An event of the song: its time and its three bytes.
struct Played {
    std::int32_t time;
    int status;
    int data1;
    int data2;
    bool operator==(const Played&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Played& event) {
    return out << "{" << event.time << ", 0x" << std::hex << event.status << std::dec << ", "
               << event.data1 << ", " << event.data2 << "}";
}

std::vector<Played> eventsOf(const SmfContents& song) {
    std::vector<Played> events;
    const TMidiTrack& track = *song.tracks.at(0);
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        const TMidiEvent& event = *track.EventAt(i);
        events.push_back({event.time, event.status, event.data1, event.data2});
    }
    return events;
}

ListEntry note(std::uint8_t key, std::int64_t numerator, std::int64_t denominator,
               std::int64_t startTick) {
    return {key, denominator, startTick, numerator};
}

ListEntry pause(std::int64_t denominator, std::int64_t startTick) {
    return {std::nullopt, denominator, startTick, 1};
}

// At 480 ticks a quarter: C2 for a quarter from tick 480, an eighth's pause, E2 for a dotted
// half, then G2 for a 1/32.
NoteList phoneList() {
    NoteList list;
    list.entries = {note(60, 1, 4, 480), pause(8, 960), note(64, 3, 4, 1200),
                    note(67, 1, 32, 2640)};
    return list;
}

TEST(ListSong, PlaysTheEntriesOneAfterAnotherOnTheSquareLeadAndPausesAreSilent) {
    const std::optional<ListSong> song = listSong(phoneList(), SongTiming(480));
    ASSERT_TRUE(song);
    EXPECT_EQ(eventsOf(song->contents), (std::vector<Played>{{0, 0xB0, 121, 0},
                                                             {0, 0xC0, 80, 0},
                                                             {480, 0x90, 60, 100},
                                                             {960, 0x80, 60, 0},
                                                             {1200, 0x90, 64, 100},
                                                             {2640, 0x80, 64, 0},
                                                             {2640, 0x90, 67, 100},
                                                             {2700, 0x80, 67, 0}}));
    EXPECT_EQ(song->firstTime, 480);
    EXPECT_EQ(song->lastNoteTime, 2640);
    EXPECT_EQ(song->contents.ticksPerQuarter, 480);
    EXPECT_EQ(song->contents.bpm, 120);
    EXPECT_EQ(song->contents.tempoChanges, (std::vector<TempoChange>{{0, micros(500000)}}));
}

// The list spans ticks 480 to 2700 (grid units 8 to 45). Each row changes the tempo at a tick;
// the song plays all through at the tempo that holds for more of that span.
struct TempoCase : test::NamedCase {
    std::vector<TempoChange> changes;
    std::int32_t bpm;
};

class ListTempo : public testing::TestWithParam<TempoCase> {};

TEST_P(ListTempo, IsTheOneOfTheLargestShareOfTheList) {
    const std::optional<ListSong> song = listSong(phoneList(), timingWith(GetParam().changes));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->contents.bpm, GetParam().bpm);
    const double microsPerTick = 60000000.0 / GetParam().bpm / 480;
    EXPECT_EQ(song->contents.tempoChanges, (std::vector<TempoChange>{{0, microsPerTick}}));
    EXPECT_DOUBLE_EQ(song->contents.microsPerTick, microsPerTick);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListTempo,
    testing::Values(
        // Units 8 to 20 at 120, 20 to 45 at 60.
        TempoCase{"TheLaterLongerStretch", {{1200, micros(1000000)}}, 60},
        // Units 8 to 40 at 100, 40 to 45 at 60.
        TempoCase{"TheEarlierLongerStretch", {{0, micros(600000)}, {2400, micros(1000000)}}, 100},
        // The song's first tempo changes before the list begins: only the list's span counts.
        TempoCase{"NotTheTempoBeforeTheList", {{0, micros(250000)}, {240, micros(750000)}}, 80}),
    test::CaseName());

TEST(ListSong, IsNothingWithoutANoteOrAGrid) {
    NoteList pauses;
    pauses.entries = {pause(4, 0)};
    EXPECT_FALSE(listSong({}, SongTiming(480)));
    EXPECT_FALSE(listSong(pauses, SongTiming(480)));
    EXPECT_FALSE(listSong(phoneList(), SongTiming(0)));
}

} // namespace
} // namespace ringscribe
