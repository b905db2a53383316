// Pinned blocks over the global memory of platform/winapi.
#include "midi/PinnedMemory.h"

#include "platform/winapi/Kernel.h"

namespace ringscribe {

namespace {
// Keeps each block locked from allocation until it is freed, so its address holds though the
// memory is movable; freeing goes by the handle, not the address.
constexpr winapi::UINT pinnedFlags =
    winapi::GMEM_SHARE | winapi::GMEM_ZEROINIT | winapi::GMEM_MOVEABLE;
}

void* NewPinnedBlock(std::uint16_t size, winapi::HGLOBAL& handle) {
    handle = winapi::GlobalAlloc(pinnedFlags, size);
    if (handle == nullptr) {
        return nullptr;
    }
    void* address = winapi::GlobalLock(handle);
    if (address == nullptr) {
        // Nulling the handle as well makes a later FreePinnedBlock on it do nothing.
        winapi::GlobalFree(handle);
        handle = nullptr;
    }
    return address;
}

void FreePinnedBlock(winapi::HGLOBAL handle) {
    if (handle != nullptr) {
        winapi::GlobalUnlock(handle);
        winapi::GlobalFree(handle);
    }
}

} // namespace ringscribe
