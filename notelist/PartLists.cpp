// The parts of a song and the lists of a part, as the window and the converter both make them.
#include "notelist/PartLists.h"

#include "notelist/MelodyTrack.h"
#include "notelist/SongTiming.h"
#include "platform/vcl/Exceptions.h"

#include <memory>

namespace ringscribe {

namespace {

const TMidiTrack& trackOf(const SmfContents& song, const PartId& part) {
    if (part.track < 0 || static_cast<std::size_t>(part.track) >= song.tracks.size()) {
        throw vcl::EListError(part.track);
    }
    return *song.tracks[static_cast<std::size_t>(part.track)];
}

// What a part is listed from: its own track, or a track of the section's notes alone, and the
// song's grid as that track's times count it.
struct ListedPart {
    const TMidiTrack* track = nullptr;
    std::unique_ptr<TMidiTrack> kept;
    SongTiming timing{0};
};

// The song's timing as a list of `section` counts its times: from the section's first bar.
SongTiming listedTiming(const SmfContents& song, const std::optional<Section>& section) {
    const TempoMap tempo = playbackTempo(song);
    return SongTiming(song.ticksPerQuarter,
                      section ? tempo.from(BarLines(song).rangeOf(*section).start) : tempo);
}

ListedPart listedPart(const SmfContents& song, const PartId& part,
                      const std::optional<Section>& section) {
    ListedPart listed{&trackOf(song, part), nullptr, listedTiming(song, section)};
    if (section) {
        listed.kept = sectionOfTrack(*listed.track, part.channel, BarLines(song).rangeOf(*section));
        listed.track = listed.kept.get();
    }
    return listed;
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
    const ListedPart listed = listedPart(song, part, section);
    return listNotes(*listed.track, listed.timing, lengths, part.channel);
}

RtttlTune partRtttl(const SmfContents& song, const PartId& part, const std::string& midiPath,
                    const std::optional<Section>& section) {
    const ListedPart listed = listedPart(song, part, section);
    return rtttlOfTrack(rtttlName(midiPath), *listed.track, listed.timing, part.channel);
}

std::optional<ListSong> partListSong(const SmfContents& song, const NoteList& list,
                                     const std::optional<Section>& section) {
    return listSong(list, listedTiming(song, section));
}

} // namespace ringscribe
