// A part of a loaded song as it is listed: which part, in which lengths, of which bars, and its
// note list, every tick of it the song's own; what the grid shows and what Play, Save, Print,
// RTTTL and the following of playback take.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/PartId.h"
#include "notelist/ListSong.h"
#include "notelist/LoadedSong.h"
#include "notelist/NoteList.h"
#include "notelist/Rtttl.h"
#include "notelist/Sections.h"
#include "notelist/SongTiming.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ringscribe {

class ListedPart {
public:
    const LoadedSong& song() const noexcept { return *song_; }
    const PartId& part() const noexcept { return part_; }
    ListLengths lengths() const noexcept { return lengths_; }
    // The bars listed; the whole song without one.
    const std::optional<Section>& section() const noexcept { return section_; }
    // The song's tick the listed notes count from: the section's first bar, 0 for the whole song.
    std::int64_t start() const noexcept { return start_; }
    // The note list; its entries' start ticks and its last note's start are the song's ticks.
    const NoteList& list() const noexcept { return list_; }
    // The notes listed, their times counted from start(): the part's track, or a track of the
    // section's notes alone; of those, the part's channel's (see ListedNotes).
    const TMidiTrack& notes() const noexcept { return *notes_; }
    // The song's grid as notes() counts its ticks, counted at the part's tempo (see
    // partTiming): the grid of the phone list and of RTTTL.
    const SongTiming& timing() const noexcept { return timing_; }
    // The list's tempo in microseconds a quarter note, the one to set on the phone: the tempo
    // that holds for the largest share of the part's one-voice line, as RTTTL takes it. Nothing
    // without a grid, or for a song whose tempo changes and a part without a line.
    std::optional<std::int64_t> microsPerQuarter() const {
        return timing_.hasGrid() ? timing_.oneTempo() : std::nullopt;
    }

private:
    friend ListedPart listPart(const LoadedSong& song, const PartId& part, ListLengths lengths,
                               const std::optional<Section>& section);
    ListedPart(const LoadedSong& song, const PartId& part, ListLengths lengths,
               const std::optional<Section>& section);

    const LoadedSong* song_;
    PartId part_;
    ListLengths lengths_;
    std::optional<Section> section_;
    std::int64_t start_ = 0;
    // The section's notes; nothing for the whole song, whose track is listed as it is.
    std::unique_ptr<TMidiTrack> sectionNotes_;
    const TMidiTrack* notes_ = nullptr;
    SongTiming timing_;
    NoteList list_;
};

// Lists `part` of `song` in `lengths`, of the bars of `section` (the whole song without one):
// a section's notes are those that start in it, each cut at its end, listed as a whole part
// whose times begin at its first bar. `song` must outlive the result. Throws vcl::EListError
// when the song has no such track, ESectionError when the section holds no notes.
ListedPart listPart(const LoadedSong& song, const PartId& part, ListLengths lengths,
                    const std::optional<Section>& section = std::nullopt);

// The RTTTL text of the listed notes' one-voice line, named after the song's file (see
// rtttlName and rtttlOfTrack); the same whichever lengths the list gives. Throws ERtttlError as
// rtttlOfTrack does.
RtttlTune partRtttl(const ListedPart& listed);

// The list's tempo as the phone's composer is set to it, in whole beats a minute (a half rounding
// up): "120 bpm". Empty without a tempo (see ListedPart::microsPerQuarter).
std::string tempoText(const ListedPart& listed);

// The list as the phone plays it (see ListSong.h), its ticks the song's. Nothing when the song
// has no grid or the list no note.
std::optional<ListSong> listSong(const ListedPart& listed);

} // namespace ringscribe
