// Reading the bytes of one chunk body without ever going past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ringscribe {

// Every read reports whether the chunk still held what it asked for; a read that fails takes
// nothing. Results come back through references rather than in std::optional, whose flag the
// compiler kept in memory: the reader took a quarter longer that way.
class ChunkCursor {
public:
    explicit ChunkCursor(std::span<const std::uint8_t> body)
        : pos_(body.data()), end_(body.data() + body.size()) {}

    std::size_t remaining() const noexcept { return static_cast<std::size_t>(end_ - pos_); }

    // The next byte, left in place; only while remaining() is above 0.
    std::uint8_t peek() const noexcept { return *pos_; }

    bool byte(std::uint8_t& value) noexcept {
        if (pos_ == end_) {
            return false;
        }
        value = *pos_++;
        return true;
    }

    // A variable-length quantity: 7 bits a byte, most significant first, the top bit set on
    // every byte but the last. Any number of bytes; the value keeps its low 32 bits.
    bool varQuantity(std::uint32_t& value) noexcept {
        std::uint32_t sum = 0;
        for (const std::uint8_t* at = pos_; at != end_; ++at) {
            sum = sum << 7 | (*at & 0x7Fu);
            if (*at < 0x80) {
                pos_ = at + 1;
                value = sum;
                return true;
            }
        }
        return false;
    }

    bool take(std::uint32_t count, std::span<const std::uint8_t>& taken) noexcept {
        if (count > remaining()) {
            return false;
        }
        taken = {pos_, count};
        pos_ += count;
        return true;
    }

private:
    const std::uint8_t* pos_;
    const std::uint8_t* end_;
};

} // namespace ringscribe
