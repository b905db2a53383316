// The phone-lengths rule: a track's notes in the lengths a phone's melody composer offers.
#pragma once

#include "notelist/ListedNotes.h"

#include <cstdint>

namespace ringscribe {

// The composer's shortest length, a 1/32 note, is the grid unit; a whole note is 32 units.
constexpr std::int64_t phoneWholeNoteUnits = 32;
constexpr std::int64_t phoneQuarterUnits = phoneWholeNoteUnits / 4;

// The grid unit nearest to a time of `ticks`, a half rounding up, in exact integer arithmetic:
// floor((16 * ticks + ticksPerQuarter) / (2 * ticksPerQuarter)), so for times below 0 too.
// `ticksPerQuarter` must be above 0.
std::int64_t gridUnit(std::int64_t ticks, std::int32_t ticksPerQuarter);

// Hands `add` the entries of the track's listed notes in phone lengths, until it is full.
// Each note starts at its grid unit and ends at its own end's unit or, when a later note
// follows, at that note's start unit if sooner: the phone plays one note at a time. A note
// left without a unit is left out. A note is written with the longest length of 1/1, 1/2 ...
// 1/32 that fits in it, the rest of it becoming silence; the silence before a note, from the
// end of the previous written length (from tick 0 for the first), is written as pauses,
// longest first. Nothing follows the last note. `ticksPerQuarter` must be above 0.
// With a channel, only that part of the track is listed.
void phoneEntries(const TMidiTrack& track, std::int32_t ticksPerQuarter, const AddEntry& add,
                  ChannelFilter channel = std::nullopt);

} // namespace ringscribe
