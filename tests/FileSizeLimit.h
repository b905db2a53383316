// A cap on the size of any file the test process and the programs it starts write.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace ringscribe::test {

// Caps the size of files written while it lives, as a full medium would. The kernel meets the
// write that goes past it with SIGXFSZ, whose action is `action`: ignored, the write fails with
// EFBIG instead of stopping the process; SIG_DFL, as a shell's "ulimit -f" leaves it, the
// signal ends a process that does not see to it. Programs started meanwhile inherit the cap
// and the action.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes, void (*action)(int) = SIG_IGN) {
        oldHandler_ = std::signal(SIGXFSZ, action);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

} // namespace ringscribe::test
