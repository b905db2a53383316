// Removing a save's temporary file when a signal ends the program during the save.
#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace vcl {

// While it lives, every signal whose default action ends the program (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM, SIGUSR1, SIGALRM, a fault's SIGSEGV and the others, the real-time signals) first
// removes the file it was given to remove and then ends the program as it would have. SIGKILL
// cannot be caught. SIGXFSZ, which the system sends when a write goes past the file size limit
// (ulimit -f), is ignored instead, so that the write fails with EFBIG and the save fails as on
// a full disk rather than ending the program. A signal the program ignores or handles itself
// is left as it is. One at a time in a process: it records the file where a signal handler can
// reach it.
class RemovalOnInterruption {
public:
    RemovalOnInterruption();
    ~RemovalOnInterruption();

    RemovalOnInterruption(const RemovalOnInterruption&) = delete;
    RemovalOnInterruption& operator=(const RemovalOnInterruption&) = delete;

    // From now on a signal removes the file `name` (at most 255 bytes) of the folder open as
    // `folder`, which must stay open until forget.
    void remove(int folder, const std::string& name) noexcept;
    // A signal no longer removes anything: the file is gone or has become the target.
    void forget() noexcept;

private:
    struct Replaced {
        int signal;
        struct sigaction previous;
    };

    void replace(int signal, void (*action)(int));

    // The actions it replaced, put back when it goes.
    std::vector<Replaced> replaced_;
};

// Holds back from the calling thread, while it lives, the signals that RemovalOnInterruption
// turns into a removal and that come from outside the thread's own work (all but the faults,
// which cannot wait); one that comes meanwhile is delivered when it goes. A file created under
// it and handed to RemovalOnInterruption before it goes can therefore never be left behind by
// a signal that came in between.
class InterruptionsHeld {
public:
    InterruptionsHeld() noexcept;
    ~InterruptionsHeld();

    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

private:
    sigset_t previous_{};
};

} // namespace vcl
