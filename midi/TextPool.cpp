// The texts of one track's events, stored together in a few blocks.
#include "midi/TextPool.h"

#include <algorithm>
#include <cstring>

namespace ringscribe {

namespace {

constexpr std::size_t largestBlock = 64 * 1024;

} // namespace

const char* TextPool::add(std::string_view text) {
    const std::size_t needed = text.size() + 1;
    if (needed > freeSize_) {
        const std::size_t size = std::max(needed, nextBlockSize_);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        free_ = blocks_.back().get();
        freeSize_ = size;
        nextBlockSize_ = std::min(nextBlockSize_ * 2, largestBlock);
    }
    char* stored = free_;
    std::memcpy(stored, text.data(), text.size());
    stored[text.size()] = '\0';
    free_ += needed;
    freeSize_ -= needed;
    return stored;
}

} // namespace ringscribe
