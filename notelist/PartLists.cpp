// The parts of a song and the lists of a part, as the window and the converter both make them.
#include "notelist/PartLists.h"

#include "notelist/MelodyTrack.h"
#include "platform/vcl/Exceptions.h"

namespace ringscribe {

namespace {

const TMidiTrack& trackOf(const SmfContents& song, const PartId& part) {
    if (part.track < 0 || static_cast<std::size_t>(part.track) >= song.tracks.size()) {
        throw vcl::EListError(part.track);
    }
    return *song.tracks[static_cast<std::size_t>(part.track)];
}

} // namespace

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

std::optional<PartId> melodyTrackPart(const SmfContents& song) {
    if (const std::optional<std::int32_t> track =
            melodyTrackIndex(static_cast<std::int32_t>(song.tracks.size()))) {
        return PartId{*track, std::nullopt};
    }
    return std::nullopt;
}

NoteList partNoteList(const SmfContents& song, const PartId& part, ListLengths lengths) {
    return listNotes(trackOf(song, part), song.ticksPerQuarter, lengths, part.channel,
                     song.tempoChanges);
}

RtttlTune partRtttl(const SmfContents& song, const PartId& part, const std::string& midiPath) {
    return rtttlOfTrack(rtttlName(midiPath), trackOf(song, part),
                        SongTiming(song.ticksPerQuarter, song.tempoChanges), part.channel);
}

} // namespace ringscribe
