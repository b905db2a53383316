// Raw memory for the reader's buffers and event blocks, on huge pages when a block is large.
#include "midi/LargeBlock.h"

#include <new>
#include <sys/mman.h>

namespace ringscribe {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
// Below this, rounding up to a huge page would more than double the memory a block takes.
constexpr std::size_t hugeFrom = std::size_t{1} << 20;

} // namespace

RawBlock allocateBlock(std::size_t bytes) {
    void* memory = nullptr;
    if (bytes >= hugeFrom) {
        const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        memory = std::aligned_alloc(hugePage, rounded);
        if (memory != nullptr) {
            // Only a hint: where huge pages are off or none is free, small pages are used.
            ::madvise(memory, rounded, MADV_HUGEPAGE);
        }
    } else {
        memory = std::malloc(bytes > 0 ? bytes : 1);
    }
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return RawBlock(static_cast<std::byte*>(memory));
}

} // namespace ringscribe
