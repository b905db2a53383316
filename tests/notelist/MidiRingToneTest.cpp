// The one-voice MIDI ring tone: the file's form, its program, and every part of the corpora
// read back by our own reader into the phone list's line.
#include "notelist/MidiRingTone.h"

#include "midi/SmfWriter.h"
#include "midi/StatusBytes.h"
#include "notelist/Parts.h"
#include "notelist/RingTones.h"
#include "tests/midi/SmfBuilder.h"
#include "tests/notelist/SongCorpus.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace ringscribe {
namespace {

using test::SmfBuilder;
using test::TrackBody;

SmfContents read(const std::string& bytes) {
    SmfContents song;
    decodeSmfBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   song);
    return song;
}

SmfContents read(const SmfBuilder& file) {
    return read(std::string(file.bytes().begin(), file.bytes().end()));
}

// The keys and lengths of a list, without the ticks the entries start at.
std::vector<std::tuple<std::optional<std::uint8_t>, std::int64_t, std::int64_t>>
line(const NoteList& list) {
    std::vector<std::tuple<std::optional<std::uint8_t>, std::int64_t, std::int64_t>> keys;
    for (const ListEntry& entry : list.entries) {
        keys.emplace_back(entry.key, entry.numerator, entry.denominator);
    }
    return keys;
}

// The channel messages of the file's one track: time, status, data bytes.
std::vector<std::array<std::int32_t, 4>> channelMessages(const SmfContents& song) {
    std::vector<std::array<std::int32_t, 4>> messages;
    const TMidiTrack& track = *song.tracks.at(0);
    for (std::int32_t i = 0; i < track.EventCount(); ++i) {
        const TMidiEvent& event = *track.EventAt(i);
        if (status::isChannelMessage(event.status)) {
            messages.push_back({event.time, event.status, event.data1, event.data2});
        }
    }
    return messages;
}

// At 480 ticks a quarter and 90 beats a minute on channel 3, program 24 (nylon guitar): a
// quarter's silence, C4 for a quarter, a gap of a 1/16, E4 for a dotted half, G4 for a 1/32.
SmfContents guitarTune() {
    return read(SmfBuilder().header(0, 1, 480).track(TrackBody()
                                                         .tempo(0, 666667)
                                                         .raw({0x00, 0xC2, 24})
                                                         .noteOn(480, 2, 60)
                                                         .noteOff(480, 2, 60)
                                                         .noteOn(120, 2, 64)
                                                         .noteOff(1440, 2, 64)
                                                         .noteOn(0, 2, 67)
                                                         .noteOff(60, 2, 67)
                                                         .endOfTrack()));
}

TEST(MidiRingTone, IsAFormat0FileOfOneVoiceAtOneTempoFromTheFirstNote) {
    const SmfContents contents = guitarTune();
    const LoadedSong guitar("/songs/Guitar Tune.mid", contents);
    const RingTone<std::string> tone =
        partMidiRingTone(listPart(guitar, {0, 3}, ListLengths::phone));
    EXPECT_EQ(tone.contents.substr(0, 14),
              std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14)); // format 0, 1 track, 96 ticks
    const SmfContents song = read(tone.contents);
    ASSERT_EQ(song.tracks.size(), 1U);
    EXPECT_EQ(song.tracks[0]->titleText(), "Guitar Tune");
    ASSERT_EQ(song.tempoChanges.size(), 1U);
    EXPECT_EQ(song.tempoChanges[0].tick, 0);
    EXPECT_EQ(std::llround(song.tempoChanges[0].microsPerTick * 96), 666667);
    // Entries end to end from tick 0, 12 ticks a 1/32: the quarter, a 1/16's rest, the dotted
    // half, the 1/32, all on channel 1 and the square lead.
    const std::vector<std::array<std::int32_t, 4>> expected{
        {0, 0xB0, 121, 0},    {0, 0xC0, 80, 0},   {0, 0x90, 60, 100},   {96, 0x80, 60, 0},
        {120, 0x90, 64, 100}, {408, 0x80, 64, 0}, {408, 0x90, 67, 100}, {420, 0x80, 67, 0}};
    EXPECT_EQ(channelMessages(song), expected);
}

TEST(MidiRingTone, PlaysOnThePartsOwnProgramWhenChosen) {
    const SmfContents contents = guitarTune();
    const LoadedSong song("tune.mid", contents);
    for (const PartId& part : {PartId{0, 3}, PartId{0, std::nullopt}}) {
        const SmfContents tone =
            read(partMidiRingTone(listPart(song, part, ListLengths::phone), RingToneProgram::part)
                     .contents);
        EXPECT_EQ(channelMessages(tone).at(1), (std::array<std::int32_t, 4>{0, 0xC0, 24, 0}));
    }
}

// Our reader reads every ring tone of the fuzz corpus and the shared game songs back into the
// phone list it was written from: the same keys in the same lengths, up to its last note (a
// list read from a file ends with its last note; a list cut at its limit may end in pauses,
// which the file keeps as its length). Keys above MIDI's, which only broken files hold, come
// back as the same pitches.
TEST(MidiRingToneOfParts, EveryPartOfTheCorporaReadsBackAsThePhoneList) {
    if (!test::haveGameSongs()) {
        GTEST_SKIP() << "the shared game songs are not at " << test::gameSongs;
    }
    int written = 0;
    const int parts = test::forEachCorpusPart([&written](const ListedPart& listed) {
        RingTone<std::string> tone;
        try {
            tone = partMidiRingTone(listed, RingToneProgram::part);
        } catch (const ERingToneError&) {
            return;
        }
        ++written;
        const NoteList& list = listed.list();
        const SmfContents readBack = read(tone.contents);
        std::int64_t units = 0;
        for (const ListEntry& entry : list.entries) {
            units += 32 * entry.numerator / entry.denominator;
        }
        EXPECT_EQ(readBack.tracks.at(0)->totalTicks(), units * 12);
        auto expected = line(list);
        while (!std::get<0>(expected.back())) {
            expected.pop_back();
        }
        const LoadedSong song("tone.mid", readBack);
        auto got = line(listPart(song, {0, std::nullopt}, ListLengths::phone).list());
        if (tone.movedNotes > 0 ||
            std::any_of(list.entries.begin(), list.entries.end(),
                        [](const ListEntry& entry) { return entry.key > 127; })) {
            for (auto* keys : {&expected, &got}) {
                for (auto& [key, numerator, denominator] : *keys) {
                    key = key ? std::optional<std::uint8_t>(*key % 12) : std::nullopt;
                }
            }
        }
        EXPECT_EQ(got, expected);
        // A broken file's list can be slower than a Set Tempo event holds: the slowest it holds.
        EXPECT_EQ(std::llround(readBack.tempoChanges.at(0).microsPerTick * 96),
                  std::min(*listed.microsPerQuarter(), slowestSetTempo));
    });
    RecordProperty("parts", parts);
    RecordProperty("written", written);
    EXPECT_GT(written, 300) << "of " << parts << " parts";
}

} // namespace
} // namespace ringscribe
