// Which track of a file holds the melody, when the file itself says so by its track count.
#pragma once

#include <cstdint>
#include <optional>

namespace ringscribe {

// The melody track of a file of `numberOfTracks` tracks: the only track of a one-track file,
// and the second of a two-track file, whose first track holds the tempo map. Nothing for
// any other count.
constexpr std::optional<std::int32_t> melodyTrackIndex(std::int32_t numberOfTracks) {
    switch (numberOfTracks) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return std::nullopt;
    }
}

} // namespace ringscribe
