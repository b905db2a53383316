// The track of a song that a part lies in: the one check of a part's track against the song.
#pragma once

#include "midi/PartId.h"
#include "midi/SmfReader.h"

namespace ringscribe {

// The track at the part's index in file order; nullptr when the song has no such track.
inline const TMidiTrack* trackOf(const SmfContents& song, const PartId& part) noexcept {
    if (part.track < 0 || static_cast<std::size_t>(part.track) >= song.tracks.size()) {
        return nullptr;
    }
    return song.tracks[static_cast<std::size_t>(part.track)].get();
}

} // namespace ringscribe
