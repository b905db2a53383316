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

    // Counts about `bytes` more made for the load; compares once a megabyte has been counted.
    void charge(std::size_t bytes) {
        counted_ += bytes;
        if (counted_ >= compareEvery) {
            compare();
        }
    }

private:
    static constexpr std::size_t compareEvery = std::size_t{1} << 20;

    void compare();

    std::uint64_t startAllocated_;
    std::uint64_t allowed_;
    std::size_t counted_ = 0;
};

// The bytes the process has allocated and not freed.
std::uint64_t allocatedBytes();

} // namespace ringscribe
