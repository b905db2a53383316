// The standard rule: each note and each gap of a track as a fraction of a whole note.
#pragma once

#include "midi/MidiTrack.h"
#include "midi/PartId.h"
#include "notelist/ListedNotes.h"

#include <cstdint>
#include <optional>

namespace ringscribe {

// The denominator of a length of `ticks` ticks (at least 1) as a fraction of a whole note,
// truncated: 4 * ticksPerQuarter / ticks. 0 for lengths above a whole note.
std::int64_t lengthDenominator(std::int32_t ticksPerQuarter, std::int64_t ticks);

// Hands `add` the entries of the track's listed notes until it is full: a gap between the end
// of the previous note and the start of the next becomes a pause; a note that starts before
// the previous one ended (a chord or an overlap) gets none, and its own end becomes the
// previous end. Returns the start of the last note handed over (or refused as the list was
// full); nothing without notes.
std::optional<std::int32_t> standardEntries(const TMidiTrack& track, std::int32_t ticksPerQuarter,
                                            const AddEntry& add,
                                            ChannelFilter channel = std::nullopt);

} // namespace ringscribe
