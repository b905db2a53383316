// The driver callback: runs on the driver's thread and reaches the component by posting.
#include "midi/DriverCallback.h"

#include "platform/winapi/Window.h"

namespace ringscribe {

bool RingPut(TEventRing& ring, const TRingEntry& entry) {
    if (ring.count >= ring.capacity) {
        return false;
    }
    ++ring.count;
    *ring.nextPut = entry;
    ++ring.nextPut;
    if (ring.nextPut == ring.ringEnd) {
        ring.nextPut = ring.ringStart;
    }
    return true;
}

void MidiDriverCallback(winmm::HMIDIOUT, winapi::UINT message, winapi::DWORD_PTR instance,
                        winapi::DWORD_PTR param1, winapi::DWORD_PTR param2) {
    auto* block = reinterpret_cast<TCallbackBlock*>(instance);
    switch (message) {
    case winmm::MIM_DATA:
    case winmm::MIM_LONGDATA:
    case winmm::MIM_LONGERROR: {
        // Active sensing and timing clock come many times a second and carry nothing to keep;
        // the whole value is compared so that only these one-byte messages are caught.
        if (param1 == 0xFE || param1 == 0xF8) {
            return;
        }
        if (block == nullptr || block->eventRing == nullptr) {
            return;
        }
        if (message == winmm::MIM_DATA && block->longOnly) {
            return;
        }
        TRingEntry entry{static_cast<std::uint32_t>(param2), 0, nullptr};
        if (message == winmm::MIM_DATA) {
            entry.shortMessage = static_cast<std::uint32_t>(param1);
        } else {
            entry.longHeader = reinterpret_cast<winmm::MIDIHDR*>(param1);
        }
        const winapi::UINT notice =
            RingPut(*block->eventRing, entry) ? winmm::MIM_DATA : winapi::WM_USER;
        winapi::PostMessageA(block->notifyWindow, notice, 0, 0);
        return;
    }
    case winmm::MOM_DONE:
        if (block != nullptr) {
            winapi::PostMessageA(block->notifyWindow, winmm::MOM_DONE, 0,
                                 static_cast<winapi::LPARAM>(param1));
        }
        return;
    default:
        return;
    }
}

} // namespace ringscribe
