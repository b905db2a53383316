// A name from a MIDI file as one field of a line the converter writes, safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace ringscribe {

// `name` with every character that would split the line or steer a terminal written as a space:
// the C0 controls (a tab, a line break, an escape) and DEL, the C1 controls U+0080 to U+009F
// (CSI U+009B and OSC U+009D start terminal commands) and the bidirectional embeddings,
// overrides and isolates U+202A to U+202E and U+2066 to U+2069, which reorder what follows.
// Names are bytes in the system code page, UTF-8 here, and are read as such: a character of
// several bytes is replaced by one space. A byte that begins no UTF-8 character is a character
// of another code page, Latin-1 and its kin, where 0x80 to 0x9F are the C1 controls themselves:
// those are replaced too, the others (é as 0xE9) are kept as they are.
std::string oneField(std::string_view name);

} // namespace ringscribe
