// Memory a MIDI driver can reach at a fixed address.
#pragma once

#include "platform/winapi/WinTypes.h"

#include <cstdint>

namespace ringscribe {

// Allocates a zero-filled block of size bytes that stays locked at a fixed address until
// FreePinnedBlock, for memory a MIDI driver or its callback can reach. Returns its address and
// sets handle; on failure returns nullptr with handle 0 and leaves nothing allocated.
void* NewPinnedBlock(std::uint16_t size, winapi::HGLOBAL& handle);
// Unlocks and frees a block of NewPinnedBlock; a handle of 0 does nothing.
void FreePinnedBlock(winapi::HGLOBAL handle);

} // namespace ringscribe
