// What a part's instrument and track name say of it being the tune, before its notes are
// weighed.
#pragma once

#include <optional>
#include <string_view>

namespace ringscribe {

// The General MIDI program (0 to 127) of the name generalMidiProgramName gives it, if any.
std::optional<int> programOfName(std::string_view instrumentName);

// How often the instrument of a General MIDI program (0 to 127) plays the tune: 1 usually, 0.5 may,
// 0 almost never, with steps between for single instruments that lean one way within their family
// (a viola or a horn plays inner parts more often than a violin or a trumpet; a harp or string
// ensemble mostly accompanies).
double instrumentAffinity(int program);

// What the track name says: 1 for a word of a tune, -1 for one of an accompaniment, 0 for
// neither (or both) and for a General MIDI instrument's name ("Bassoon", "Lead 1 (square)",
// "Pad 2 (warm)"). A word counts when a word of the name begins with it, so "Melody 2" and
// "Arpeggio" count but "Harp" and "Contrabass" do not.
double nameAffinity(std::string_view name);

} // namespace ringscribe
