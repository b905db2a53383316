// The file name proposed for the text export of a MIDI file.
#pragma once

#include <string>

namespace ringscribe {

// The name proposed for the text export of the MIDI file at midiPath: its extension changed
// to ".txt", or ".txt" appended when it has none. The extension runs from the last "." that
// follows the last folder separator; "/" separates folders here, and "\" and ":" (folder and
// drive separators of the names the list was first written for) count as separators as well.
std::string proposedTextFileName(const std::string& midiPath);

} // namespace ringscribe
