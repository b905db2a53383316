// The driver callback: runs on the driver's thread and reaches the component by posting.
#include "midi/DriverCallback.h"

#include "platform/winapi/Window.h"

namespace ringscribe {

void MidiDriverCallback(winmm::HMIDIOUT, winapi::UINT message, winapi::DWORD_PTR instance,
                        winapi::DWORD_PTR param1, winapi::DWORD_PTR) {
    auto* block = reinterpret_cast<TCallbackBlock*>(instance);
    if (message == winmm::MOM_DONE && block != nullptr) {
        winapi::PostMessageA(block->notifyWindow, winmm::MOM_DONE, 0,
                             static_cast<winapi::LPARAM>(param1));
    }
}

} // namespace ringscribe
