// The hook of the default error display, and the guard that runs handlers into it.
#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace vcl {

// Where an error goes that a command handler, a creation event or a timer tick raised and did
// not catch. The window installs its default error display here (see TApplication); without
// an installed handler the error passes on to the caller.
using ExceptionHandler = std::function<void(const std::exception& error)>;

// Installs the handler and returns the one it replaces; an empty handler uninstalls.
ExceptionHandler setExceptionHandler(ExceptionHandler handler);

// Hands the error to the installed handler; rethrows the error being handled when there is none.
// Must be called from inside a catch block.
void handleException(const std::exception& error);

// Runs a handler the way the message loop runs it: an error it raises and does not catch goes
// to handleException, and the caller goes on. Returns false when the handler raised.
template <class Handler> bool runGuarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        handleException(error);
        return false;
    }
}

} // namespace vcl
