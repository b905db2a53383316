// Which part of a MIDI file is meant: one track, or one channel within it.
#pragma once

#include <cstdint>
#include <optional>

namespace ringscribe {

// A channel as people count them (1 to 16), or nothing for every channel.
using ChannelFilter = std::optional<int>;

// A part of a file: the notes of one channel within one track or, without a channel, the whole
// track. The melody chooser returns one; the note list, RTTTL, playback and the status bar take
// it.
struct PartId {
    std::int32_t track = 0; // zero-based index of the track in the file
    ChannelFilter channel;

    bool operator==(const PartId&) const = default;
};

} // namespace ringscribe
