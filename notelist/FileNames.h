// The file-name rules of the note list: a file's name, the proposed name of its text export,
// and the name without folder and extension that RTTTL takes.
#pragma once

#include <string>

namespace ringscribe {

// One rule for all three: "/" separates folders here, and "\" and ":" (the folder and drive
// separators of the names the list was first written for) count as separators as well. A name's
// extension runs from the last "." that follows the last separator.

// The name of a file without its folder: the part after the last separator.
std::string fileNameOf(const std::string& path);

// The name without folder and extension.
std::string baseNameOf(const std::string& path);

// The name proposed for an export of the MIDI file at midiPath: its extension changed to
// `extension` (without the dot), or it appended when the name has none.
std::string proposedFileName(const std::string& midiPath, const std::string& extension);

// The name proposed for the text export: proposedFileName with "txt".
std::string proposedTextFileName(const std::string& midiPath);

} // namespace ringscribe
