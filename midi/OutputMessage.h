// One message for the output device, and the pinned header and data of a long message.
#pragma once

#include "platform/winapi/WinTypes.h"
#include "platform/winmm/Mmsystem.h"

#include <cstdint>
#include <memory>

namespace ringscribe {

// One message for the output device: a short message (status, data1, data2) or, when
// longData is set, a complete system-exclusive message of longLength bytes.
class TMyMidiEvent {
public:
    std::uint8_t status = 0; // e.g. 0x90, note-on on channel 1
    std::uint8_t data1 = 0;  // key number of note messages
    std::uint8_t data2 = 0;  // velocity of note messages
    std::uint32_t timeStamp = 0;
    std::uint16_t longLength = 0;
    std::unique_ptr<std::uint8_t[]> longData;
};

// A long message's header and data block, both pinned, for as long as the driver needs them.
// The header's lpData points at the data block and dwBufferLength is its size.
class TMyMidiHdr {
public:
    // A size of 0 allocates nothing. Raises EmidioutputError when memory cannot be had,
    // leaving nothing allocated.
    explicit TMyMidiHdr(std::uint16_t size);
    // Frees both blocks: the driver must be done with the header and the header unprepared.
    ~TMyMidiHdr();

    TMyMidiHdr(const TMyMidiHdr&) = delete;
    TMyMidiHdr& operator=(const TMyMidiHdr&) = delete;

    winapi::HGLOBAL headerMemory() const { return headerMemory_; }
    winmm::MIDIHDR* header() const { return header_; }
    winapi::HGLOBAL bufferMemory() const { return bufferMemory_; }
    std::uint8_t* buffer() const { return buffer_; }

private:
    void release();

    winapi::HGLOBAL headerMemory_ = nullptr;
    winmm::MIDIHDR* header_ = nullptr;
    winapi::HGLOBAL bufferMemory_ = nullptr;
    std::uint8_t* buffer_ = nullptr;
};

} // namespace ringscribe
