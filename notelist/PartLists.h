// What the window and the converter make of a song: its parts, the suggested part, and the note
// list or RTTTL text of a part.
#pragma once

#include "midi/PartId.h"
#include "midi/SmfReader.h"
#include "notelist/ListSong.h"
#include "notelist/MelodySuggestion.h"
#include "notelist/NoteList.h"
#include "notelist/Parts.h"
#include "notelist/Rtttl.h"
#include "notelist/Sections.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ringscribe {

// Said when a song has no part to choose.
inline constexpr const char* noNotesText = "The MIDI file holds no notes.";

// The tracks of a song in file order, as its parts are listed from them.
std::vector<const TMidiTrack*> tracksOf(const SmfContents& song);

// The parts of a song, each one's score as the tune (see MelodySuggestion.h), the index of the
// one that sounds most like the tune (none when there are no parts or only percussion), how
// sure that suggestion is, and the index of the part the lyrics fall on, if any: then also the
// suggestion.
struct SongParts {
    std::vector<Part> parts;
    std::vector<double> scores;
    std::optional<std::size_t> suggestion;
    MelodyConfidence confidence = MelodyConfidence::perhaps;
    std::optional<std::size_t> sung;
};
SongParts songParts(const SmfContents& song);

// What the suggestion takes of a song besides its notes: the parts its lyrics fall on, and
// whether a part's phone list holds an entry. Valid as long as `song` and `parts`.
SuggestionHints suggestionHints(const SmfContents& song, TrackList tracks,
                                std::span<const Part> parts);

// The part a file's track count names: its melody track, whole (see MelodyTrack.h). Nothing for
// a file of neither one nor two tracks.
std::optional<PartId> melodyTrackPart(const SmfContents& song);

// The note list of a part, or of a section of it: the part's notes that start in the section,
// cut at its end, listed as a whole part with times counted from the section's start. Throws
// vcl::EListError when the song has no such track, ESectionError when the section holds no
// notes.
NoteList partNoteList(const SmfContents& song, const PartId& part, ListLengths lengths,
                      const std::optional<Section>& section = std::nullopt);

// The RTTTL text of a part, or of a section of it as for the note list, named after the MIDI
// file at `midiPath`, at the song's tempo. Throws ERtttlError as rtttlOfTrack does,
// vcl::EListError when the song has no such track, ESectionError when the section holds no
// notes.
RtttlTune partRtttl(const SmfContents& song, const PartId& part, const std::string& midiPath,
                    const std::optional<Section>& section = std::nullopt);

// A part's note list as the phone plays it (see ListSong.h), `section` being the one the list
// was made of: the tempo is the song's over the list's span. Nothing when the song has no grid
// or the list no note.
std::optional<ListSong> partListSong(const SmfContents& song, const NoteList& list,
                                     const std::optional<Section>& section = std::nullopt);

} // namespace ringscribe
