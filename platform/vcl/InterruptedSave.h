// Removing a save's temporary file when SIGINT or SIGTERM ends the program during the save.
#pragma once

#include <csignal>
#include <string>

namespace vcl {

// While it lives, SIGINT and SIGTERM, where they would end the program (their default action),
// first remove the file it was given to remove and then end the program as they would have.
// A signal the program ignores or handles itself is left as it is. One at a time in a process:
// it records the file where a signal handler can reach it.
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
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
    bool installedInterrupt_ = false;
    bool installedTerminate_ = false;
};

// Holds SIGINT and SIGTERM back from the calling thread while it lives; one that comes meanwhile
// is delivered when it goes. A file created under it and handed to RemovalOnInterruption before
// it goes can therefore never be left behind by a signal that came in between.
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
