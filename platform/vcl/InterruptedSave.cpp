// Removing a save's temporary file when a signal ends the program: the handler, the file it
// removes, the signals it takes, and holding them back while the file is created.
#include "platform/vcl/InterruptedSave.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <unistd.h>

namespace vcl {

namespace {

// The signals whose default action ends the program and that reach it from outside its own
// work: a terminal, another process, a timer, a limit, a pipe. The real-time signals from
// SIGRTMIN to SIGRTMAX, whose numbers are known only at run time, belong here too.
constexpr int sentSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2,   SIGPIPE, SIGALRM,
                               SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO,   SIGPWR};
// Those a thread raises at its own fault, or by abort(): they cannot be held back.
constexpr int faultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

template <typename Visit> void forEachSentSignal(Visit visit) {
    for (const int signal : sentSignals) {
        visit(signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        visit(signal);
    }
}

// The file a signal removes, where the handler can read it: the folder's descriptor is set after
// the name and cleared before it changes, so the handler never reads a name being written.
std::atomic<int> removedFolder{-1};
char removedName[256];

static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// Uses only calls that are safe in a signal handler. Every signal is blocked while the handler
// runs, so the one raised again is delivered, with its default action, once it returns, and
// a second signal waits for the first one to end the program.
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

} // namespace

// Replaces the default action of `signal` by `action`; where the program ignores the signal or
// handles it itself, that is left alone.
void RemovalOnInterruption::replace(int signal, void (*action)(int)) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0 ||
        previous.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction replacement {};
    replacement.sa_handler = action;
    sigfillset(&replacement.sa_mask);
    if (::sigaction(signal, &replacement, nullptr) == 0) {
        replaced_.push_back({signal, previous});
    }
}

RemovalOnInterruption::RemovalOnInterruption() {
    // Room for every signal first, so that no signal is replaced unless it can be put back.
    replaced_.reserve(std::size(sentSignals) + std::size(faultSignals) + 1 +
                      static_cast<std::size_t>(SIGRTMAX - SIGRTMIN + 1));
    forEachSentSignal([this](int signal) { replace(signal, removeAndEnd); });
    for (const int signal : faultSignals) {
        replace(signal, removeAndEnd);
    }
    replace(SIGXFSZ, SIG_IGN);
}

RemovalOnInterruption::~RemovalOnInterruption() {
    forget();
    for (const Replaced& replaced : replaced_) {
        ::sigaction(replaced.signal, &replaced.previous, nullptr);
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
    sigset_t held;
    sigemptyset(&held);
    forEachSentSignal([&held](int signal) { sigaddset(&held, signal); });
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

InterruptionsHeld::~InterruptionsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace vcl
