// The texts of one track's events, stored together in a few blocks instead of one string each.
#pragma once

#include "midi/BlockList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ringscribe {

// Texts by number, from 1 on; number 0 is the empty text. Blocks grow from 256 bytes by
// doubling up to 64 KB, and a longer text gets a block of its own size, so a text is copied
// once and never moved. Its place is kept in a list that never moves either: a growing vector
// would for a moment take three times the room of millions of short texts.
class TextPool {
public:
    // Stores a copy of `text` and returns its number.
    std::uint32_t add(std::string_view text);
    // The text numbered `number`, which must be 0 or a number add returned; empty for 0.
    std::string_view at(std::uint32_t number) const noexcept {
        return number == 0 ? std::string_view() : *texts_[number - 1];
    }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    BlockList<std::string_view> texts_;
    // Free room at the end of the last block.
    char* free_ = nullptr;
    std::size_t freeSize_ = 0;
    std::size_t nextBlockSize_ = 256;
};

} // namespace ringscribe
