// Writing a Standard MIDI File: variable-length delta times, big-endian lengths, running status
// left out so that every event stands alone.
#include "midi/SmfWriter.h"

#include "midi/StatusBytes.h"

#include <algorithm>
#include <stdexcept>

namespace ringscribe {

namespace {

// The largest number a variable-length quantity of four bytes holds.
constexpr std::int64_t largestQuantity = 0x0FFFFFFF;

// Splits the value into 7-bit groups, lowest first, then writes them highest first with the top
// bit set on each byte but the last. 200 is 1 * 128 + 72, so it becomes 81 48 in hex.
void appendQuantity(std::string& bytes, std::int64_t value) {
    // The upper bound keeps the count within the four groups. A negative value comes from a tick
    // before the last one written; it throws before a byte is appended.
    if (value < 0 || value > largestQuantity) {
        throw std::invalid_argument("a Standard MIDI File cannot hold " + std::to_string(value));
    }
    char groups[4];
    int count = 0;
    // The body runs at least once, so 0 still gives one zero byte.
    do {
        groups[count++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value > 0);
    while (count > 1) {
        bytes += static_cast<char>(groups[--count] | 0x80);
    }
    bytes += groups[0];
}

// Bits above `size` bytes are dropped silently, so callers must keep the value in range.
void appendBigEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
}

std::string chunkOf(std::string_view id, const std::string& body) {
    std::string chunk(id);
    appendBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
    return chunk + body;
}

} // namespace

void SmfTrackWriter::delta(std::int64_t tick) {
    appendQuantity(events_, tick - tick_);
    // Moved only once the append has succeeded: a refused tick leaves the writer's position as it
    // was.
    tick_ = tick;
}

void SmfTrackWriter::channelMessage(std::int64_t tick, std::uint8_t status, std::uint8_t data1,
                                    std::uint8_t data2) {
    delta(tick);
    events_ += static_cast<char>(status);
    // A data byte with its top bit set would read back as a status byte.
    events_ += static_cast<char>(data1 & 0x7F);
    if (status::dataBytesOf(status) == 2) {
        events_ += static_cast<char>(data2 & 0x7F);
    }
}

void SmfTrackWriter::meta(std::int64_t tick, std::uint8_t type, std::string_view payload) {
    delta(tick);
    events_ += static_cast<char>(status::meta);
    events_ += static_cast<char>(type);
    appendQuantity(events_, static_cast<std::int64_t>(payload.size()));
    events_ += payload;
}

void SmfTrackWriter::tempo(std::int64_t tick, std::int64_t microsPerQuarter) {
    // Checked here because appendBigEndian would cut a larger value to its low three bytes.
    if (microsPerQuarter < 1 || microsPerQuarter > slowestSetTempo) {
        throw std::invalid_argument("a Set Tempo event cannot hold " +
                                    std::to_string(microsPerQuarter));
    }
    std::string payload;
    appendBigEndian(payload, static_cast<std::uint32_t>(microsPerQuarter), 3);
    meta(tick, metaSetTempo, payload);
}

std::string SmfTrackWriter::chunk(std::int64_t endTick) const {
    // Works on a copy, so events can still be added afterwards and the chunk taken again.
    std::string events = events_;
    appendQuantity(events, std::max(endTick - tick_, std::int64_t{0}));
    constexpr char endOfTrack[] = {static_cast<char>(0xFF), 0x2F, '\0'};
    // The length is passed explicitly because the last byte is zero and would otherwise end the
    // string early.
    return chunkOf("MTrk", events + std::string(endOfTrack, sizeof endOfTrack));
}

std::string smfFile(int format, std::int32_t division,
                    const std::vector<std::string>& trackChunks) {
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(format), 2);
    appendBigEndian(header, static_cast<std::uint32_t>(trackChunks.size()), 2);
    appendBigEndian(header, static_cast<std::uint32_t>(division), 2);
    std::string file = chunkOf("MThd", header);
    for (const std::string& chunk : trackChunks) {
        file += chunk;
    }
    return file;
}

} // namespace ringscribe
