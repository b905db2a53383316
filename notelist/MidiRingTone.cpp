// A one-voice MIDI ring tone: the list laid on a grid of its own, written as a format 0 file.
#include "notelist/MidiRingTone.h"

#include "midi/SmfWriter.h"
#include "midi/StatusBytes.h"

namespace ringscribe {

std::optional<ListSong> ringToneSong(const NoteList& list, std::int64_t microsPerQuarter,
                                     std::uint8_t program) {
    constexpr std::int64_t ticksPerUnit = ringToneTicksPerQuarter / phoneQuarterUnits;
    static_assert(ticksPerUnit * phoneQuarterUnits == ringToneTicksPerQuarter);
    NoteList laid = list;
    std::int64_t unit = 0;
    for (ListEntry& entry : laid.entries) {
        entry.startTick = unit * ticksPerUnit;
        unit += phoneWholeNoteUnits * entry.numerator / entry.denominator;
    }
    const SongTiming timing(ringToneTicksPerQuarter,
                            {{0, static_cast<double>(microsPerQuarter) / ringToneTicksPerQuarter}});
    return listSong(laid, timing, ringToneTicksPerQuarter, program);
}

std::string midiRingToneFile(const ListSong& song, std::int64_t microsPerQuarter,
                             const std::string& name) {
    SmfTrackWriter writer;
    writer.meta(0, metaTrackName, name);
    writer.tempo(0, microsPerQuarter);
    const TMidiTrack& track = *song.contents.tracks.at(0);
    for (std::int32_t index = 0; index < track.EventCount(); ++index) {
        const TMidiEvent& event = *track.EventAt(index);
        if (status::isChannelMessage(event.status)) {
            writer.channelMessage(event.time, event.status, event.data1, event.data2);
        }
    }
    return smfFile(0, ringToneTicksPerQuarter, {writer.chunk()});
}

} // namespace ringscribe
