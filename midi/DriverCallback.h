// The control block an open device hands its driver, and the callback the driver calls.
#pragma once

#include "platform/winapi/WinTypes.h"
#include "platform/winmm/Mmsystem.h"

namespace ringscribe {

// The control block an open device hands its driver as the callback's instance value. It
// lives in a pinned block so that the callback can reach it from the driver's thread.
struct TCallbackBlock {
    winapi::HGLOBAL blockMemory; // the pinned block holding this record
    winapi::HWND notifyWindow;   // where the callback posts its notices
};

// The driver callback registered with midiOutOpen (CALLBACK_FUNCTION), instance being the
// address of a TCallbackBlock. Runs on the driver's thread: touches only the control block,
// allocates nothing, waits for nothing, and reaches the user-interface thread only by posting
// to notifyWindow. Of the output device's notices only MOM_DONE needs anything: it is posted
// with the header's address in lParam; the open and close notices are let pass.
void MidiDriverCallback(winmm::HMIDIOUT device, winapi::UINT message, winapi::DWORD_PTR instance,
                        winapi::DWORD_PTR param1, winapi::DWORD_PTR param2);

} // namespace ringscribe
