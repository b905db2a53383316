// The parts of a song, as the window and the converter both make them.
#include "notelist/PartLists.h"

namespace ringscribe {

std::vector<const TMidiTrack*> tracksOf(const SmfContents& song) {
    std::vector<const TMidiTrack*> tracks;
    tracks.reserve(song.tracks.size());
    for (const auto& track : song.tracks) {
        tracks.push_back(track.get());
    }
    return tracks;
}

SongParts songParts(const SmfContents& song) {
    const std::vector<const TMidiTrack*> tracks = tracksOf(song);
    std::vector<Part> parts = listParts(tracks);
    MelodyScores scores = scoreMelodyParts(tracks, parts);
    return {std::move(parts), std::move(scores.scores), scores.suggestion, scores.confidence};
}

} // namespace ringscribe
