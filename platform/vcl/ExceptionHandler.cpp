// The installed default error display.
#include "platform/vcl/ExceptionHandler.h"

#include <utility>

namespace vcl {

namespace {
// A local static is built on first use, so a handler can be installed even during another file's
// static initialisation.
ExceptionHandler& installedHandler() {
    static ExceptionHandler handler;
    return handler;
}
} // namespace

ExceptionHandler setExceptionHandler(ExceptionHandler handler) {
    return std::exchange(installedHandler(), std::move(handler));
}

void handleException(const std::exception& error) {
    if (!installedHandler()) {
        // The bare throw keeps the error's original type, which throwing `error` would cut down to
        // std::exception.
        throw;
    }
    installedHandler()(error);
}

} // namespace vcl
