// A song once it is loaded: the file it came from, what the reader made of it, its parts with
// the melody suggestion, its bar lines and its tempo, made once for each load; and the part it
// opens with when nobody names one.
#pragma once

#include "midi/PartId.h"
#include "midi/SmfReader.h"
#include "midi/TempoMap.h"
#include "notelist/PartLists.h"
#include "notelist/Sections.h"
#include "notelist/SongTiming.h"

#include <optional>
#include <string>

namespace ringscribe {

// What the window and the converter hold of a song they have read. The parts and the bar lines
// are made when first asked for (a song converted by its track number needs neither) and kept.
// Not safe for use from several threads.
class LoadedSong {
public:
    // The song read from the file at `path` into `contents`, which must outlive it unchanged:
    // the window's file component, which plays them, holds them; the converter its own.
    LoadedSong(std::string path, const SmfContents& contents);

    // The path as it was given: the name the text export, the printed listing and RTTTL carry.
    const std::string& path() const noexcept { return path_; }
    const SmfContents& contents() const noexcept { return *contents_; }
    // The tempo the song plays at (see playbackTempo).
    const TempoMap& tempo() const noexcept { return tempo_; }
    // The song's grid over its tempo.
    SongTiming timing() const { return SongTiming(contents_->ticksPerQuarter, tempo_); }
    // The parts, their scores and the suggestion (see songParts).
    const SongParts& parts() const;
    const BarLines& barLines() const;

private:
    std::string path_;
    const SmfContents* contents_;
    TempoMap tempo_;
    mutable std::optional<SongParts> parts_;
    mutable std::optional<BarLines> barLines_;
};

// The part a file opens with when nobody names one: its melody track, whole (the only track of a
// one-track file, the second of a two-track file); nothing for a file of neither. The converter
// lists it as it is; the window lists it at once only where it leaves no choice (below), and asks
// for the part otherwise.
std::optional<PartId> openingPart(const LoadedSong& song);

// Whether listing `part` whole leaves the user nothing to choose: the song's only part lies in
// its track, or the song has no part at all (its list is then empty, as it always was).
// Elsewhere an instrument would be listed mixed with another, or the tune passed over for an
// empty track.
bool leavesNoChoice(const LoadedSong& song, const PartId& part);

} // namespace ringscribe
