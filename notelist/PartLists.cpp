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

// The track a part is listed from: its own, or one of the section's notes alone, which `kept`
// holds for as long as it is listed.
const TMidiTrack& listedTrack(const SmfContents& song, const PartId& part,
                              const std::optional<Section>& section,
                              std::unique_ptr<TMidiTrack>& kept) {
    const TMidiTrack& track = trackOf(song, part);
    if (!section) {
        return track;
    }
    kept = sectionOfTrack(track, part.channel, BarLines(song).rangeOf(*section));
    return *kept;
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

NoteList partNoteList(const SmfContents& song, const PartId& part, ListLengths lengths,
                      const std::optional<Section>& section) {
    std::unique_ptr<TMidiTrack> kept;
    return listNotes(listedTrack(song, part, section, kept), song.ticksPerQuarter, lengths,
                     part.channel);
}

RtttlTune partRtttl(const SmfContents& song, const PartId& part, const std::string& midiPath,
                    const std::optional<Section>& section) {
    std::unique_ptr<TMidiTrack> kept;
    return rtttlOfTrack(
        rtttlName(midiPath), listedTrack(song, part, section, kept), song.ticksPerQuarter,
        rtttlBeatsPerMinute(song.microsPerTick, song.ticksPerQuarter), part.channel);
}

} // namespace ringscribe
