// Reading the bytes of one chunk body without ever going past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ringscribe {

// Every read reports whether the chunk still held what it asked for.
class ChunkCursor {
public:
    explicit ChunkCursor(std::span<const std::uint8_t> body) : body_(body) {}

    std::size_t remaining() const noexcept { return body_.size() - pos_; }

    std::optional<std::uint8_t> peek() const {
        if (remaining() == 0) {
            return std::nullopt;
        }
        return body_[pos_];
    }

    std::optional<std::uint8_t> byte() {
        const auto value = peek();
        if (value) {
            ++pos_;
        }
        return value;
    }

    // A variable-length quantity: 7 bits a byte, most significant first, the top bit set on
    // every byte but the last. Any number of bytes; the value keeps its low 32 bits.
    std::optional<std::uint32_t> varQuantity() {
        std::uint32_t value = 0;
        for (;;) {
            const auto next = byte();
            if (!next) {
                return std::nullopt;
            }
            value = value << 7 | (*next & 0x7Fu);
            if (*next < 0x80) {
                return value;
            }
        }
    }

    std::optional<std::span<const std::uint8_t>> take(std::uint32_t count) {
        if (count > remaining()) {
            return std::nullopt;
        }
        const auto taken = body_.subspan(pos_, count);
        pos_ += count;
        return taken;
    }

private:
    std::span<const std::uint8_t> body_;
    std::size_t pos_ = 0;
};

} // namespace ringscribe
