// Writing a Standard MIDI File: the events of a track into a track chunk, and the chunks behind
// a header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ringscribe {

// Meta event types the writer's callers write.
constexpr std::uint8_t metaTrackName = 0x03;
constexpr std::uint8_t metaSetTempo = 0x51;
// The slowest tempo a Set Tempo event's three bytes hold, in microseconds a quarter note.
constexpr std::int64_t slowestSetTempo = 0xFFFFFF;

// Collects the events of one track, each at its tick (never before the one written before), and
// gives them as a track chunk. Bytes are held in a std::string.
class SmfTrackWriter {
public:
    // A channel message: its status and its data bytes (one for a program change and channel
    // pressure, two for the others).
    void channelMessage(std::int64_t tick, std::uint8_t status, std::uint8_t data1,
                        std::uint8_t data2 = 0);
    // A meta event of `type` with its payload.
    void meta(std::int64_t tick, std::uint8_t type, std::string_view payload);
    // A Set Tempo event: `microsPerQuarter` (1 to slowestSetTempo) as its three bytes.
    void tempo(std::int64_t tick, std::int64_t microsPerQuarter);

    // "MTrk", its length and the events, ended by End of Track at `endTick` or at the last
    // event's tick, whichever is later.
    std::string chunk(std::int64_t endTick = 0) const;

private:
    void delta(std::int64_t tick);

    std::string events_;
    std::int64_t tick_ = 0;
};

// A whole file: the header chunk of `format` (0 to 2), the chunks' count and `division` (ticks a
// quarter note, 1 to 32767), then the track chunks.
std::string smfFile(int format, std::int32_t division, const std::vector<std::string>& trackChunks);

} // namespace ringscribe
