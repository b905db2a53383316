// The parts of a song, as the window and the converter both make them.
#include "notelist/PartLists.h"

#include "notelist/NoteList.h"
#include "notelist/SongTiming.h"

#include <algorithm>

namespace ringscribe {

std::vector<const TMidiTrack*> tracksOf(const SmfContents& song) {
    std::vector<const TMidiTrack*> tracks;
    tracks.reserve(song.tracks.size());
    for (const auto& track : song.tracks) {
        tracks.push_back(track.get());
    }
    return tracks;
}

SuggestionHints suggestionHints(const SmfContents& song, TrackList tracks,
                                std::span<const Part> parts) {
    SuggestionHints hints;
    hints.sung = sungParts(tracks, parts, song.ticksPerQuarter);
    hints.listsEntries = [&song, tracks, parts](std::size_t part) {
        const PartId& id = parts[part].id;
        const SongTiming timing(song.ticksPerQuarter, playbackTempo(song));
        return !listNotes(*tracks[static_cast<std::size_t>(id.track)], timing, ListLengths::phone,
                          id.channel)
                    .entries.empty();
    };
    // Two units of the phone's grid of 1/32 notes: a note held so long keeps one at least,
    // however its ends round. Only for a division that counts ticks per quarter note.
    if (song.ticksPerQuarter > 0 && song.ticksPerQuarter < 0x8000) {
        hints.surelyListedTicks = std::max<std::int64_t>(1, song.ticksPerQuarter / 4);
    }
    return hints;
}

SongParts songParts(const SmfContents& song) {
    const std::vector<const TMidiTrack*> tracks = tracksOf(song);
    std::vector<Part> parts = listParts(tracks);
    MelodyScores scores = scoreMelodyParts(tracks, parts, suggestionHints(song, tracks, parts));
    return {std::move(parts), std::move(scores.scores), scores.suggestion, scores.confidence,
            scores.sung};
}

} // namespace ringscribe
