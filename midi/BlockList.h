// A list that stores its elements in a few large blocks and never moves them, so the address
// of an element stays valid as long as the list.
#pragma once

#include "midi/LargeBlock.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace ringscribe {

// The first block holds 64 elements, or as many as reserve() asked for; the blocks after it
// grow from 128 elements by doubling up to 8192 and stay at that size. A short list costs
// little, a long one takes one allocation per 8192 elements, or a single one when its length
// was known beforehand. Nothing is moved or copied when the list grows.
template <typename T> class BlockList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "elements are copied into raw blocks and never destroyed one by one");

public:
    // What indexing hands out: a pointer to the element, so code written for a list of owned
    // pointers (`list[i]->field`, `list[i].get()`) reads the same.
    class Pointer {
    public:
        explicit Pointer(T* element) noexcept : element_(element) {}
        T* operator->() const noexcept { return element_; }
        T& operator*() const noexcept { return *element_; }
        T* get() const noexcept { return element_; }

    private:
        T* element_;
    };

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    // Makes the first block hold `count` elements. Has an effect only before the first block
    // is made, that is while the list is empty.
    void reserve(std::size_t count) {
        if (!first_) {
            firstSize_ = std::max<std::size_t>(count, 1);
        }
    }

    // The element at `index`, which must lie below size().
    Pointer operator[](std::size_t index) const noexcept {
        const Place place = placeOf(index);
        return Pointer(elements(place.block) + place.offset);
    }

    // Calls `visit` with each element in order, a block at a time: walking the whole list so
    // costs no search for the block of each index.
    template <typename Visit> void forEach(Visit visit) const {
        std::size_t left = size_;
        for (std::size_t block = 0; left > 0; ++block) {
            const T* element = elements(block);
            const std::size_t count = std::min(left, blockSize(block));
            for (const T* end = element + count; element != end; ++element) {
                visit(*element);
            }
            left -= count;
        }
    }

    // Appends a value-initialised element and returns it.
    T& emplace_back() {
        if (next_ == blockEnd_) {
            const std::size_t block = first_ ? 1 + more_.size() : 0;
            RawBlock made = allocateBlock(blockSize(block) * sizeof(T));
            if (block == 0) {
                first_ = std::move(made);
            } else {
                more_.push_back(std::move(made));
            }
            next_ = elements(block);
            blockEnd_ = next_ + blockSize(block);
        }
        T& stored = *std::construct_at(next_);
        ++next_;
        ++size_;
        return stored;
    }

private:
    static constexpr std::size_t growShift = 7;
    static constexpr std::size_t lastShift = 13;
    // Blocks 1 to growingBlocks double in size; together they hold growingElements.
    static constexpr std::size_t growingBlocks = lastShift - growShift;
    static constexpr std::size_t growingElements = ((std::size_t{1} << growingBlocks) - 1)
                                                   << growShift;

    struct Place {
        std::size_t block;
        std::size_t offset;
    };

    T* elements(std::size_t block) const noexcept {
        return reinterpret_cast<T*>(block == 0 ? first_.get() : more_[block - 1].get());
    }

    std::size_t blockSize(std::size_t block) const noexcept {
        if (block == 0) {
            return firstSize_;
        }
        return std::size_t{1} << (growShift + std::min(block - 1, growingBlocks));
    }

    Place placeOf(std::size_t index) const noexcept {
        if (index < firstSize_) {
            return {0, index};
        }
        const std::size_t after = index - firstSize_;
        if (after < growingElements) {
            // Block 1 + k starts (2^k - 1) * 128 elements after the first block.
            const std::size_t k = std::bit_width((after >> growShift) + 1) - 1;
            return {1 + k, after - (((std::size_t{1} << k) - 1) << growShift)};
        }
        const std::size_t beyond = after - growingElements;
        return {1 + growingBlocks + (beyond >> lastShift),
                beyond & ((std::size_t{1} << lastShift) - 1)};
    }

    // The first block apart, so that a short list takes a single allocation.
    RawBlock first_;
    std::vector<RawBlock> more_;
    std::size_t firstSize_ = 64;
    std::size_t size_ = 0;
    // Where the next element goes, and the end of the last block.
    T* next_ = nullptr;
    T* blockEnd_ = nullptr;
};

} // namespace ringscribe
