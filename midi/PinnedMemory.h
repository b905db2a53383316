// Memory a MIDI driver can reach at a fixed address, and the incoming-event ring kept in it.
#pragma once

#include "platform/winapi/WinTypes.h"
#include "platform/winmm/Mmsystem.h"

#include <cstdint>

namespace ringscribe {

// Allocates a zero-filled block of size bytes that stays locked at a fixed address until
// FreePinnedBlock, for memory a MIDI driver or its callback can reach. Returns its address and
// sets handle; on failure returns nullptr with handle 0 and leaves nothing allocated.
void* NewPinnedBlock(std::uint16_t size, winapi::HGLOBAL& handle);
// Unlocks and frees a block of NewPinnedBlock; a handle of 0 does nothing.
void FreePinnedBlock(winapi::HGLOBAL handle);

// One slot of an incoming-event ring.
struct TRingEntry {
    std::uint32_t stamp;        // the driver's time stamp, milliseconds
    std::uint32_t shortMessage; // packed short message, status in the low byte; 0 for long
    winmm::MIDIHDR* longHeader; // header of an incoming long message; nullptr for short
};

// The put side of a ring of incoming events: filled by the driver callback only.
struct TEventRing {
    TRingEntry* ringStart; // first slot
    TRingEntry* ringEnd;   // just past the last slot
    TRingEntry* nextPut;   // slot to fill next
    std::uint16_t capacity;
    std::uint16_t count;
};

} // namespace ringscribe
