// The control block an open device hands its driver, and the callback the driver calls.
#pragma once

#include "midi/PinnedMemory.h"
#include "platform/winapi/WinTypes.h"
#include "platform/winmm/Mmsystem.h"

namespace ringscribe {

// The control block an open device hands its driver as the callback's instance value. It
// lives in a pinned block so that the callback can reach it from the driver's thread.
struct TCallbackBlock {
    winapi::HGLOBAL blockMemory; // the pinned block holding this record
    TEventRing* eventRing;       // incoming messages; none for an output device
    winapi::HWND notifyWindow;   // where the callback posts its notices
    bool longOnly;               // drop incoming short messages
};

// Puts an entry into the ring; false, changing nothing, when the ring is full.
bool RingPut(TEventRing& ring, const TRingEntry& entry);

// The driver callback registered with midiOutOpen (CALLBACK_FUNCTION), instance being the
// address of a TCallbackBlock. Runs on the driver's thread: touches only the control block
// and its ring, allocates nothing, waits for nothing, and reaches the user-interface thread
// only by posting to notifyWindow (MOM_DONE with the header's address in lParam).
void MidiDriverCallback(winmm::HMIDIOUT device, winapi::UINT message, winapi::DWORD_PTR instance,
                        winapi::DWORD_PTR param1, winapi::DWORD_PTR param2);

} // namespace ringscribe
