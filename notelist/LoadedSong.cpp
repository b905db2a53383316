// A loaded song: its parts and bar lines made once, and the part it opens with.
#include "notelist/LoadedSong.h"

#include "notelist/MelodyTrack.h"

namespace ringscribe {

// Only the tempo is worked out here; `contents` is kept by address, not copied.
LoadedSong::LoadedSong(std::string path, const SmfContents& contents)
    : path_(std::move(path)), contents_(&contents), tempo_(playbackTempo(contents)) {}

const SongParts& LoadedSong::parts() const {
    // Filled once and never reset, so the returned reference stays good as long as this song stays
    // in place.
    if (!parts_) {
        parts_ = songParts(*contents_);
    }
    return *parts_;
}

const BarLines& LoadedSong::barLines() const {
    if (!barLines_) {
        barLines_.emplace(*contents_);
    }
    return *barLines_;
}

std::optional<PartId> openingPart(const LoadedSong& song) {
    if (const std::optional<std::int32_t> track =
            melodyTrackIndex(static_cast<std::int32_t>(song.contents().tracks.size()))) {
        // Without a channel, the notes of all the track's channels are listed together.
        return PartId{*track, std::nullopt};
    }
    return std::nullopt;
}

bool leavesNoChoice(const LoadedSong& song, const PartId& part) {
    const std::vector<Part>& parts = song.parts().parts;
    // Two parts on one track, say channels 1 and 2, give false.
    return parts.empty() || (parts.size() == 1 && parts.front().id.track == part.track);
}

} // namespace ringscribe
