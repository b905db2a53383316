// Removing a save's temporary file when SIGINT or SIGTERM ends the program: the handler, the
// file it removes, and holding the signals back while the file is created.
#include "platform/vcl/InterruptedSave.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace vcl {

namespace {

// The file a signal removes, where the handler can read it: the folder's descriptor is set after
// the name and cleared before it changes, so the handler never reads a name being written.
std::atomic<int> removedFolder{-1};
char removedName[256];

static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// Uses only calls that are safe in a signal handler. The signal is blocked while the handler
// runs, so the one raised again is delivered, with its default action, once it returns.
extern "C" void removeAndEnd(int signal) {
    const int folder = removedFolder.load();
    if (folder >= 0) {
        ::unlinkat(folder, removedName, 0);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// Puts the handler in place of the default action of `signal`; false where the program ignores
// the signal or handles it itself, which is then left alone.
bool install(int signal, struct sigaction& previous) {
    if (::sigaction(signal, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0 ||
        previous.sa_handler != SIG_DFL) {
        return false;
    }
    struct sigaction handler {};
    handler.sa_handler = removeAndEnd;
    // The other signal waits for the first handler, which ends the program.
    sigemptyset(&handler.sa_mask);
    sigaddset(&handler.sa_mask, SIGINT);
    sigaddset(&handler.sa_mask, SIGTERM);
    return ::sigaction(signal, &handler, nullptr) == 0;
}

sigset_t interruptions() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

RemovalOnInterruption::RemovalOnInterruption()
    : installedInterrupt_(install(SIGINT, previousInterrupt_)),
      installedTerminate_(install(SIGTERM, previousTerminate_)) {}

RemovalOnInterruption::~RemovalOnInterruption() {
    forget();
    if (installedInterrupt_) {
        ::sigaction(SIGINT, &previousInterrupt_, nullptr);
    }
    if (installedTerminate_) {
        ::sigaction(SIGTERM, &previousTerminate_, nullptr);
    }
}

void RemovalOnInterruption::remove(int folder, const std::string& name) noexcept {
    removedFolder.store(-1);
    const std::size_t length = std::min(name.size(), sizeof removedName - 1);
    std::copy_n(name.data(), length, removedName);
    removedName[length] = '\0';
    removedFolder.store(folder);
}

void RemovalOnInterruption::forget() noexcept {
    removedFolder.store(-1);
}

InterruptionsHeld::InterruptionsHeld() noexcept {
    const sigset_t held = interruptions();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

InterruptionsHeld::~InterruptionsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace vcl
