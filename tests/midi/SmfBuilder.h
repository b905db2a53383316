// Builds the bytes of Standard MIDI Files for tests.
#pragma once

// Builds Standard MIDI File bytes in code for tests and benchmarks.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ringscribe::test {

using Bytes = std::vector<std::uint8_t>;

// A variable-length quantity, most significant 7 bits first.
inline Bytes vlq(std::uint32_t value) {
    // The last byte is the one with its top bit clear, so it is laid down first and the others are
    // put in front of it. Zero still gives one byte, 0x00.
    Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
    // For 480 the low seven bits give 0x60 and 480 >> 7 leaves 3, so the result is 0x83 0x60.
    // Values from 1 << 28 up take five bytes.
    while ((value >>= 7) != 0) {
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    }
    return out;
}

// The events of one track chunk body.
class TrackBody {
public:
    // Appended as they stand: the caller supplies the delta time, either as the first byte or by
    // calling delta() just before.
    TrackBody& raw(std::initializer_list<std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    TrackBody& delta(std::uint32_t ticks) {
        const Bytes encoded = vlq(ticks);
        bytes_.insert(bytes_.end(), encoded.begin(), encoded.end());
        return *this;
    }
    // The ticks count from the event before, not from the track's start. The channel counts from 0
    // and must stay within 0 to 15, or it would alter the 0x90 it is combined with.
    TrackBody& noteOn(std::uint32_t ticks, int channel, int key, int velocity = 0x64) {
        return delta(ticks).raw({static_cast<std::uint8_t>(0x90 | channel),
                                 static_cast<std::uint8_t>(key),
                                 static_cast<std::uint8_t>(velocity)});
    }
    // The release velocity 0x40 lets the player's tests tell the file's own note-offs from those
    // the player adds, which carry 0.
    TrackBody& noteOff(std::uint32_t ticks, int channel, int key) {
        return delta(ticks).raw(
            {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0x40});
    }
    TrackBody& meta(std::uint32_t ticks, std::uint8_t type, const Bytes& payload) {
        delta(ticks).raw({0xFF, type});
        const Bytes count = vlq(static_cast<std::uint32_t>(payload.size()));
        bytes_.insert(bytes_.end(), count.begin(), count.end());
        bytes_.insert(bytes_.end(), payload.begin(), payload.end());
        return *this;
    }
    TrackBody& text(std::uint32_t ticks, std::uint8_t type, const std::string& text) {
        return meta(ticks, type, Bytes(text.begin(), text.end()));
    }
    // The tempo takes three bytes, highest first: 500000 is 0x07A120 and gives 07 A1 20. Bits
    // above the lowest 24 are dropped.
    TrackBody& tempo(std::uint32_t ticks, std::uint32_t microsPerQuarter) {
        return meta(ticks, 0x51,
                    {static_cast<std::uint8_t>(microsPerQuarter >> 16),
                     static_cast<std::uint8_t>(microsPerQuarter >> 8),
                     static_cast<std::uint8_t>(microsPerQuarter)});
    }
    // Nothing adds this event by itself, so a body built without the call simply stops after its
    // last event.
    TrackBody& endOfTrack(std::uint32_t ticks = 0) { return meta(ticks, 0x2F, {}); }

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// A whole file, chunk by chunk.
class SmfBuilder {
public:
    // The array of five takes a literal of exactly four letters and its terminating zero; other
    // lengths do not compile.
    SmfBuilder& chunk(const char (&id)[5], const Bytes& body) {
        return chunkWithLength(id, static_cast<std::uint32_t>(body.size()), body);
    }
    // A chunk whose length field says `length`, whatever the body holds.
    SmfBuilder& chunkWithLength(const char (&id)[5], std::uint32_t length, const Bytes& body) {
        bytes_.insert(bytes_.end(), id, id + 4);
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(length >> shift));
        }
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        return *this;
    }
    // The track count is written as given and not compared with the tracks added.
    SmfBuilder& header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
        return chunk("MThd",
                     {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                      static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
                      static_cast<std::uint8_t>(division >> 8),
                      static_cast<std::uint8_t>(division)});
    }
    SmfBuilder& track(const TrackBody& body) { return chunk("MTrk", body.bytes()); }
    // Bytes outside any chunk, such as a lone 'M' that leaves the file cut inside a chunk's
    // prefix.
    SmfBuilder& raw(std::initializer_list<std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

} // namespace ringscribe::test
