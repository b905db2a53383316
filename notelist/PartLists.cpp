// The parts of a song and the lists of a part, as the window and the converter both make them.
#include "notelist/PartLists.h"

#include "notelist/MelodyTrack.h"
#include "notelist/SongTiming.h"
#include "platform/vcl/Exceptions.h"

#include <algorithm>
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
// song's tempo changes as that track's times count them.
struct ListedPart {
    const TMidiTrack* track = nullptr;
    std::unique_ptr<TMidiTrack> kept;
    std::vector<TempoChange> tempoChanges;
};

// The tempo changes from `start` on, counted from it; the tempo in force at `start` takes effect
// at its tick 0.
std::vector<TempoChange> tempoChangesFrom(const std::vector<TempoChange>& changes,
                                          std::int64_t start) {
    std::vector<TempoChange> from;
    for (const TempoChange& change : changes) {
        if (change.tick <= start) {
            from.assign(1, {0, change.microsPerTick});
        } else {
            from.push_back({static_cast<std::int32_t>(change.tick - start), change.microsPerTick});
        }
    }
    return from;
}

ListedPart listedPart(const SmfContents& song, const PartId& part,
                      const std::optional<Section>& section) {
    ListedPart listed;
    listed.track = &trackOf(song, part);
    if (!section) {
        listed.tempoChanges = song.tempoChanges;
        return listed;
    }
    const TickRange range = BarLines(song).rangeOf(*section);
    listed.kept = sectionOfTrack(*listed.track, part.channel, range);
    listed.track = listed.kept.get();
    listed.tempoChanges = tempoChangesFrom(song.tempoChanges, range.start);
    return listed;
}

// The song's tempo changes as a list of `section` counts its times.
std::vector<TempoChange> listedTempoChanges(const SmfContents& song,
                                            const std::optional<Section>& section) {
    if (!section) {
        return song.tempoChanges;
    }
    return tempoChangesFrom(song.tempoChanges, BarLines(song).rangeOf(*section).start);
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

SuggestionHints suggestionHints(const SmfContents& song, TrackList tracks,
                                std::span<const Part> parts) {
    SuggestionHints hints;
    hints.sung = sungParts(tracks, parts, song.ticksPerQuarter);
    hints.listsEntries = [&song, parts](std::size_t part) {
        return !partNoteList(song, parts[part].id, ListLengths::phone).entries.empty();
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
    return listNotes(*listed.track, song.ticksPerQuarter, lengths, part.channel,
                     listed.tempoChanges);
}

RtttlTune partRtttl(const SmfContents& song, const PartId& part, const std::string& midiPath,
                    const std::optional<Section>& section) {
    const ListedPart listed = listedPart(song, part, section);
    return rtttlOfTrack(rtttlName(midiPath), *listed.track,
                        SongTiming(song.ticksPerQuarter, listed.tempoChanges), part.channel);
}

std::optional<ListSong> partListSong(const SmfContents& song, const NoteList& list,
                                     const std::optional<Section>& section) {
    return listSong(list, SongTiming(song.ticksPerQuarter, listedTempoChanges(song, section)),
                    song.ticksPerQuarter);
}

} // namespace ringscribe
