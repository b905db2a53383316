// The latest note-on of each channel and key in a track, which pairs note-offs in constant time.
#pragma once

#include "midi/StatusBytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace ringscribe {

// One page of 256 keys per channel (a key byte above 127 is kept as read), made when the
// channel's first note-on is entered: 1 KB for each channel a track plays on.
class NoteOnIndex {
public:
    static constexpr std::int32_t none = -1;

    // The index of the latest note-on entered for the channel of `status` and `key`, or none.
    std::int32_t find(std::uint8_t status, std::uint8_t key) const noexcept {
        const auto& page = pages_[static_cast<std::size_t>(status::channelOf(status))];
        return page ? page[key] : none;
    }

    void enter(std::uint8_t status, std::uint8_t key, std::int32_t index) {
        auto& page = pages_[static_cast<std::size_t>(status::channelOf(status))];
        if (!page) {
            page = std::make_unique_for_overwrite<std::int32_t[]>(keyCount);
            std::fill_n(page.get(), keyCount, none);
        }
        page[key] = index;
    }

    // Frees every page.
    void clear() noexcept {
        for (auto& page : pages_) {
            page.reset();
        }
    }

private:
    static constexpr std::size_t keyCount = 256;
    std::array<std::unique_ptr<std::int32_t[]>, 16> pages_;
};

} // namespace ringscribe
