// Listing a part of a loaded song: its notes, or a section's, on the grid counted from where
// they begin, and the list in the song's own ticks.
#include "notelist/ListedPart.h"

#include "midi/PartTrack.h"
#include "midi/Tempo.h"
#include "notelist/PhoneLengths.h"
#include "platform/vcl/Exceptions.h"

namespace ringscribe {

namespace {

// The track of the part; vcl::EListError when the song has none.
const TMidiTrack& listedTrack(const LoadedSong& song, const PartId& part) {
    const TMidiTrack* track = trackOf(song.contents(), part);
    if (track == nullptr) {
        throw vcl::EListError(part.track);
    }
    return *track;
}

// The song's tick the listed notes of `section` count from.
std::int64_t startOf(const LoadedSong& song, const std::optional<Section>& section) {
    return section ? song.barLines().startOf(section->fromBar) : 0;
}

} // namespace

// The rules list a section as a whole part from its first bar; the list's ticks are then moved
// to the song's, once.
ListedPart::ListedPart(const LoadedSong& song, const PartId& part, ListLengths lengths,
                       const std::optional<Section>& section)
    : song_(&song), part_(part), lengths_(lengths), section_(section),
      start_(startOf(song, section)), notes_(&listedTrack(song, part)),
      timing_(song.contents().ticksPerQuarter, song.tempo().from(start_)) {
    if (section) {
        sectionNotes_ = sectionOfTrack(*notes_, part.channel, song.barLines().rangeOf(*section));
        notes_ = sectionNotes_.get();
    }
    timing_ = partTiming(*notes_, timing_, part.channel);
    list_ = listNotes(*notes_, timing_, lengths, part.channel);
    for (ListEntry& entry : list_.entries) {
        entry.startTick += start_;
    }
    if (list_.lastNoteTime) {
        list_.lastNoteTime = static_cast<std::int32_t>(*list_.lastNoteTime + start_);
    }
}

ListedPart listPart(const LoadedSong& song, const PartId& part, ListLengths lengths,
                    const std::optional<Section>& section) {
    return ListedPart(song, part, lengths, section);
}

RtttlTune partRtttl(const ListedPart& listed) {
    return rtttlOfTrack(rtttlName(listed.song().path()), listed.notes(), listed.timing(),
                        listed.part().channel);
}

std::string tempoText(const ListedPart& listed) {
    const std::optional<std::int64_t> microsPerQuarter = listed.microsPerQuarter();
    if (!microsPerQuarter) {
        return {};
    }
    return std::to_string(tempo::roundedBeatsPerMinute(*microsPerQuarter)) + " bpm";
}

std::optional<ListSong> listSong(const ListedPart& listed) {
    return listSong(listed.list(), listed.timing(), listed.start());
}

} // namespace ringscribe
