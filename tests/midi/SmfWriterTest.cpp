// The file writer: what it writes, our reader reads back event for event.
#include "midi/SmfWriter.h"

#include "midi/SmfReader.h"

#include <gtest/gtest.h>

namespace ringscribe {
namespace {

// Builds tracks in memory with SmfTrackWriter, joins their chunks with smfFile and decodes the
// bytes again, so writer and reader are checked against each other without touching the disk. A
// second test feeds the writer ticks and tempos out of range and expects std::invalid_argument.
SmfContents read(const std::string& bytes) {
    SmfContents song;
    decodeSmfBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   song);
    return song;
}

TEST(SmfWriter, WritesWhatOurReaderReadsBack) {
    SmfTrackWriter first;
    first.meta(0, metaTrackName, "Lead");
    first.tempo(0, 600000);
    first.channelMessage(0, 0xC1, 80);
    first.channelMessage(0, 0x91, 60, 100);
    // Deltas of two and four bytes.
    first.channelMessage(200, 0x81, 60, 0);
    // Ticks are absolute: the delta from 200 is 0x0FFFFFFF, the largest that four bytes of seven
    // bits hold.
    first.channelMessage(200 + 0x0FFFFFFF, 0xE1, 0x00, 0x40);
    SmfTrackWriter second;
    second.tempo(96, 1);
    const SmfContents song = read(smfFile(1, 96, {first.chunk(), second.chunk()}));
    EXPECT_EQ(song.format, TFileFormat::multi_synch);
    EXPECT_EQ(song.ticksPerQuarter, 96);
    ASSERT_EQ(song.tracks.size(), 2U);
    EXPECT_EQ(song.tracks[0]->titleText(), "Lead");
    const TMidiTrack& track = *song.tracks[0];
    // Six events were written; the seventh is the End of Track, which the test never adds itself.
    // Name and tempo take indexes 0 and 1.
    ASSERT_EQ(track.EventCount(), 7);
    const auto event = [&track](std::int32_t index) {
        const TMidiEvent& e = *track.EventAt(index);
        return std::array<std::int32_t, 4>{e.time, e.status, e.data1, e.data2};
    };
    EXPECT_EQ(event(2), (std::array<std::int32_t, 4>{0, 0xC1, 80, 0}));
    EXPECT_EQ(event(3), (std::array<std::int32_t, 4>{0, 0x91, 60, 100}));
    EXPECT_EQ(track.EventAt(3)->duration, 200);
    EXPECT_EQ(event(5), (std::array<std::int32_t, 4>{200 + 0x0FFFFFFF, 0xE1, 0, 0x40}));
    // End of Track at the last event's tick.
    EXPECT_EQ(event(6), (std::array<std::int32_t, 4>{200 + 0x0FFFFFFF, 0xFF, 0x2F, 0}));
    // Changes from both tracks share one list, in microseconds per tick: 600000 / 96 = 6250.
    EXPECT_EQ(song.tempoChanges, (std::vector<TempoChange>{{0, 600000.0 / 96}, {96, 1.0 / 96}}));
}

TEST(SmfWriter, RefusesWhatAFileCannotHold) {
    SmfTrackWriter writer;
    writer.channelMessage(10, 0x90, 60, 1);
    EXPECT_THROW(writer.channelMessage(9, 0x80, 60), std::invalid_argument);
    // One tick beyond the largest delta, counted from tick 10.
    EXPECT_THROW(writer.channelMessage(10 + 0x10000000, 0x80, 60), std::invalid_argument);
    EXPECT_THROW(writer.tempo(10, 0), std::invalid_argument);
    // A tempo has three bytes, so 0xFFFFFF is the last that fits.
    EXPECT_THROW(writer.tempo(10, 0x1000000), std::invalid_argument);
}

} // namespace
} // namespace ringscribe
