// Hidden utility windows and the messages posted to them.
#pragma once

#include "platform/winapi/WinTypes.h"

#include <functional>

namespace winapi {

inline constexpr UINT WM_USER = 0x0400;

// One window message as a handler sees it; the handler may set Result.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

using TWndMethod = std::function<void(TMessage& message)>;

// Creates a hidden utility window owned by the calling thread, which must run a Qt event
// loop: every message posted to it is handed to method on that thread, in the order posted.
// An error the method raises goes to the installed default error display (see
// vcl::handleException), and the next message is delivered as usual.
HWND AllocateHWnd(TWndMethod method);
// Destroys the window on its own thread; messages still queued for it are dropped. A handle
// of 0 or one already destroyed does nothing.
void DeallocateHWnd(HWND window);

// Queues a message for the window and returns at once, from any thread. FALSE when the
// window does not exist (never created, or destroyed).
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The default processing of a message no handler wanted: nothing is done, the result is 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace winapi
