// Every list and text the program writes of a read file, each with the properties it must have.
#pragma once

#include "midi/SmfReader.h"

#include <cstdint>

namespace ringscribe::fuzz {

// Computes for the first tracks and parts of `contents`: the standard and the phone list in
// the grid, their text export, the parts with the suggestion, RTTTL and the ring tones; aborts
// on a broken property. A file of thousands of tracks shows nothing the first few do not.
// `hash` (see hashOf) picks the inputs whose longest RTTTL texts are written.
void checkLists(const SmfContents& contents, std::uint32_t hash);

} // namespace ringscribe::fuzz
