// Tests of the parts of a file: what is listed, and that a part's notes are its conversion's.
#include "notelist/Parts.h"

#include "notelist/ListedNotes.h"
#include "notelist/NoteList.h"
#include "tests/notelist/Arrangement.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <tuple>

namespace ringscribe {

// Shown by gtest (found next to Part) in a failed comparison of parts.
void PrintTo(const Part& part, std::ostream* os) {
    *os << "{track " << part.id.track << ", channel " << part.id.channel.value_or(0) << ", "
        << part.noteCount << " notes, keys " << part.lowestKey << "-" << part.highestKey << ", \""
        << part.trackName << "\", \"" << part.instrumentName << "\"}";
}

namespace {

using test::LoadedFile;
using test::SmfBuilder;
using test::SongNote;
using test::TrackBody;
using test::trackOf;
using test::Voice;

TEST(PartsTest, ListsTheChannelsOfEachTrackInTrackThenChannelOrder) {
    const LoadedFile song(
        SmfBuilder()
            .header(1, 4, 96)
            .track(test::tempoTrack())
            // Channel 3 plays first, channel 1 changes its program twice.
            .track(trackOf("Lead", {{3, {{0, 96, 60}, {96, 96, 64}}},
                                    {1, {{48, 48, 72}, {144, 48, 79}, {192, 96, 67}}, 73},
                                    {1, {}, 40}}))
            // A program change of channel 1 without its notes makes no part and leaves the
            // instrument of channel 1 in other tracks alone.
            .track(trackOf("Drums", {{10, {{0, 24, 36}, {48, 24, 38}}, 25}, {1, {}, 48}}))
            .track(trackOf("Strings", {{1, {{0, 384, 55}}}}))
            .bytes());
    EXPECT_EQ(listParts(song.tracks()),
              (std::vector<Part>{{{1, 1}, 3, 67, 79, "Lead", "Flute"},
                                 {{1, 3}, 2, 60, 64, "Lead", "Acoustic Grand Piano"},
                                 {{2, 10}, 2, 36, 38, "Drums", "Percussion"},
                                 {{3, 1}, 1, 55, 55, "Strings", "Acoustic Grand Piano"}}));
}

TEST(PartsTest, NothingWithoutListedNotes) {
    EXPECT_TRUE(listParts({}).empty());
    const LoadedFile song(
        SmfBuilder()
            .header(1, 2, 96)
            .track(test::tempoTrack())
            .track(TrackBody().noteOn(0, 0, 60).noteOff(0, 0, 60).noteOn(5, 1, 62))
            .bytes());
    EXPECT_TRUE(listParts(song.tracks()).empty());
}

// Notes the conversion leaves out are not counted, nor do they widen the range; closing events
// of a channel without its notes make no part.
TEST(PartsTest, CountsExactlyTheNotesTheConversionLists) {
    TrackBody body;
    body.noteOn(0, 0, 100) // never closed
        .noteOn(10, 0, 40) // closed at the same tick
        .noteOff(0, 0, 40)
        .noteOff(0, 1, 70) // channel 2: closes nothing
        .noteOn(0, 0, 60)  // closed by a note-on of velocity 0
        .noteOn(96, 0, 60, 0)
        .noteOn(0, 0, 62) // left open: the note-off finds the later note-on
        .noteOn(10, 0, 62)
        .noteOff(10, 0, 62)
        .noteOff(10, 0, 62) // finds that same note-on again
        .noteOn(0, 0, 64)
        .noteOff(48, 0, 64)
        .endOfTrack();
    const LoadedFile song(SmfBuilder().header(0, 1, 96).track(body).bytes());

    const auto parts = listParts(song.tracks());
    ASSERT_EQ(parts, (std::vector<Part>{{{0, 1}, 3, 60, 64, "", "Acoustic Grand Piano"}}));

    const NoteList list =
        listNotes(*song.contents().tracks.at(0), SongTiming(96), ListLengths::standard);
    const auto listedNotes =
        std::count_if(list.entries.begin(), list.entries.end(),
                      [](const ListEntry& entry) { return entry.key.has_value(); });
    EXPECT_EQ(listedNotes, parts[0].noteCount);
}

TEST(PartsTest, ProgramChangeOutsideTheDataRangeIsPassedOver) {
    TMidiTrack track;
    for (const auto& [status, data1, delta] :
         {std::tuple{0xC4, 0x80, 0}, {0xC4, 40, 0}, {0x94, 70, 0}, {0x84, 70, 96}}) {
        auto event = std::make_unique<TMidiEvent>();
        event->status = static_cast<std::uint8_t>(status);
        event->data1 = static_cast<std::uint8_t>(data1);
        event->data2 = 0x40;
        event->deltaTicks = delta;
        track.AddEvent(*event);
    }
    const TMidiTrack* tracks[] = {&track};
    const auto parts = listParts(tracks);
    ASSERT_EQ(parts.size(), 1U);
    EXPECT_EQ(parts[0].id.channel, 5);
    EXPECT_EQ(parts[0].instrumentName, "Violin");
}

using ListedNote = std::tuple<std::int32_t, int, std::int32_t>; // time, key, duration

std::vector<ListedNote> listed(const std::vector<const TMidiEvent*>& notes) {
    std::vector<ListedNote> out;
    for (const TMidiEvent* note : notes) {
        out.emplace_back(note->time, note->data1, note->duration);
    }
    return out;
}

// What converting a part lists, the notes of one channel picked from the whole track, equals
// what the track would list were the other channels' events absent (each event keeping its
// time): pairing never looks across channels.
TEST(PartsTest, APartsNotesAreThoseOfItsTrackWithoutTheOtherChannels) {
    struct Ev {
        std::int32_t time;
        std::uint8_t status;
        std::uint8_t key;
        std::uint8_t velocity;
    };
    std::mt19937 random(20240612);
    const std::vector<std::uint8_t> kinds = {0x80, 0x90, 0x90, 0xB0, 0xC0};
    for (int round = 0; round < 500; ++round) {
        std::vector<Ev> events(std::uniform_int_distribution<std::size_t>(0, 80)(random));
        std::int32_t now = 0;
        for (Ev& e : events) {
            now += std::uniform_int_distribution<std::int32_t>(0, 3)(random);
            const auto kind = kinds[std::uniform_int_distribution<std::size_t>(0, 4)(random)];
            e = {now,
                 static_cast<std::uint8_t>(kind | std::uniform_int_distribution<int>(0, 2)(random)),
                 static_cast<std::uint8_t>(std::uniform_int_distribution<int>(60, 62)(random)),
                 static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 2)(random))};
        }
        // Every event, and each channel's events alone, delta times recomputed from the times.
        const auto trackOfEvents = [&](int onlyChannel) {
            auto track = std::make_unique<TMidiTrack>();
            std::int32_t previous = 0;
            for (const Ev& e : events) {
                if (onlyChannel != 0 && (e.status & 0x0F) + 1 != onlyChannel) {
                    continue;
                }
                auto event = std::make_unique<TMidiEvent>();
                event->status = e.status;
                event->data1 = e.key;
                event->data2 = e.velocity;
                event->deltaTicks = e.time - previous;
                previous = e.time;
                track->AddEvent(*event);
            }
            return track;
        };
        const auto mixed = trackOfEvents(0);
        const TMidiTrack* mixedTracks[] = {mixed.get()};
        const auto parts = listParts(mixedTracks);
        for (int channel = 1; channel <= 3; ++channel) {
            const auto alone = trackOfEvents(channel);
            std::vector<const TMidiEvent*> aloneListed;
            for (std::int32_t index = 0; index < alone->EventCount(); ++index) {
                if (ListedNotes::lists(*alone->EventAt(index))) {
                    aloneListed.push_back(alone->EventAt(index));
                }
            }
            ASSERT_EQ(listed(partNotes(*mixed, channel)), listed(aloneListed))
                << "round " << round << ", channel " << channel;
            const auto part = std::find_if(parts.begin(), parts.end(),
                                           [&](const Part& p) { return p.id.channel == channel; });
            EXPECT_EQ(part == parts.end() ? 0 : part->noteCount,
                      static_cast<std::int32_t>(aloneListed.size()));
        }
    }
}

} // namespace
} // namespace ringscribe
