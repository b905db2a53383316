// How much memory one load of a MIDI file may take, and the check that holds it to that.
#pragma once

#include "midi/SmfReader.h"
#include "platform/vcl/Exceptions.h"

#include <cstddef>
#include <cstdint>

namespace ringscribe {

// The error of a load that would take more memory than its budget or than the system gives.
class ETooLargeToLoad : public vcl::EInOutError {
public:
    ETooLargeToLoad() : EInOutError(tooLargeText) {}
};

// A load may take ten times the file's size and 32 MB. The memory allocated since the load
// began is compared with that from time to time, as the reader charges what it makes; a load
// that goes past it throws ETooLargeToLoad. Some of the 32 MB is kept back for what the
// process holds besides, and for the growth between two comparisons. Memory freed before
// the load and taken again counts too, so the verdict does not hang on what came before.
class LoadBudget {
public:
    explicit LoadBudget(std::uint64_t fileSize);

    // Counts about `bytes` more made for the load; compares once the allowance's compareEvery
    // (a megabyte as standard) has been counted.
    void charge(std::size_t bytes) {
        counted_ += bytes;
        if (counted_ >= compareEvery_) {
            compare();
        }
    }

private:
    void compare();

    std::uint64_t startAllocated_;
    std::uint64_t allowed_;
    std::size_t compareEvery_;
    std::size_t counted_ = 0;
};

// What a load may take: so many times its file's size and so much more; and how much it counts
// between two comparisons.
struct LoadAllowance {
    std::uint64_t perFileByte = 0;
    std::uint64_t beyondFile = 0;
    std::size_t compareEvery = 0;
};

// Gives the loads begun on this thread while it lives `allowance` in place of the standard one.
// The fuzz harness takes a small one, so that files of a few kilobytes reach the error of a
// file too large to load.
class ScopedLoadAllowance {
public:
    explicit ScopedLoadAllowance(const LoadAllowance& allowance);
    ~ScopedLoadAllowance();
    ScopedLoadAllowance(const ScopedLoadAllowance&) = delete;
    ScopedLoadAllowance& operator=(const ScopedLoadAllowance&) = delete;

private:
    LoadAllowance before_;
};

// The bytes the process has allocated and not freed.
std::uint64_t allocatedBytes();

} // namespace ringscribe
