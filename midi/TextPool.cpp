// The texts of one track's events, stored together in a few blocks.
#include "midi/TextPool.h"

#include <algorithm>
#include <cstring>

namespace ringscribe {

namespace {

constexpr std::size_t largestBlock = 64 * 1024;

} // namespace

std::uint32_t TextPool::add(std::string_view text) {
    // Room left in the old block is given up, since free_ follows only the newest one. A first
    // text of 300 bytes gets a block of exactly 300, and the next block size becomes 512.
    if (text.size() > freeSize_) {
        const std::size_t size = std::max(text.size(), nextBlockSize_);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        free_ = blocks_.back().get();
        freeSize_ = size;
        nextBlockSize_ = std::min(nextBlockSize_ * 2, largestBlock);
    }
    char* stored = free_;
    std::memcpy(stored, text.data(), text.size());
    free_ += text.size();
    freeSize_ -= text.size();
    texts_.emplace_back() = std::string_view(stored, text.size());
    // The size after appending is the number, so at() subtracts 1.
    return static_cast<std::uint32_t>(texts_.size());
}

} // namespace ringscribe
