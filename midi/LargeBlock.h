// Raw memory for the reader's buffers and event blocks, on huge pages when a block is large.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace ringscribe {

struct FreeMemory {
    void operator()(void* memory) const noexcept { std::free(memory); }
};

using RawBlock = std::unique_ptr<std::byte[], FreeMemory>;

// Uninitialised memory of at least `bytes` bytes, aligned for any type. From 1 MB on, the block
// is rounded up to whole 2 MB pages and the system is asked to back it with huge pages: filling
// a large block then costs one page fault per 2 MB instead of one per 4 KB, and on a large load
// the faults would otherwise take more time than the decoding. Throws std::bad_alloc.
RawBlock allocateBlock(std::size_t bytes);

} // namespace ringscribe
