// The texts of one track's events, stored together in a few blocks instead of one string each.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace ringscribe {

// Holds texts without zero bytes, each ended by one, at addresses that stay valid as long as
// the pool. Blocks grow from 256 bytes by doubling up to 64 KB; a longer text gets a
// block of its own size.
class TextPool {
public:
    // Stores a copy of `text`, which must hold no zero byte, and returns it zero-terminated.
    const char* add(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    // Free room at the end of the last block.
    char* free_ = nullptr;
    std::size_t freeSize_ = 0;
    std::size_t nextBlockSize_ = 256;
};

} // namespace ringscribe
