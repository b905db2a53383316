// The latest note-on of each channel and key in a track, which pairs note-offs in constant time.
#pragma once

#include "midi/StatusBytes.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ringscribe {

struct TMidiEvent;

// One page of 256 keys per channel (a key byte above 127 is kept as read), made when the
// channel's first note-on is entered: 2 KB for each channel a track plays on. Before the first
// note-on the index is one null pointer, as a file may hold many thousands of small tracks.
class NoteOnIndex {
public:
    // The latest note-on entered for the channel of `status` and `key`, or null.
    TMidiEvent* find(std::uint8_t status, std::uint8_t key) const noexcept {
        if (!pages_) {
            return nullptr;
        }
        const auto& page = (*pages_)[static_cast<std::size_t>(status::channelOf(status))];
        return page ? page[key] : nullptr;
    }

    void enter(std::uint8_t status, std::uint8_t key, TMidiEvent* noteOn) {
        if (!pages_) {
            pages_ = std::make_unique<Pages>();
        }
        auto& page = (*pages_)[static_cast<std::size_t>(status::channelOf(status))];
        if (!page) {
            page = std::make_unique<TMidiEvent*[]>(keyCount);
        }
        page[key] = noteOn;
    }

    // Frees every page.
    void clear() noexcept { pages_.reset(); }

private:
    static constexpr std::size_t keyCount = 256;
    using Pages = std::array<std::unique_ptr<TMidiEvent*[]>, 16>;
    std::unique_ptr<Pages> pages_;
};

} // namespace ringscribe
