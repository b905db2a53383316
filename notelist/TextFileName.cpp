// The file name proposed for the text export of a MIDI file.
#include "notelist/TextFileName.h"

namespace ringscribe {

std::string proposedTextFileName(const std::string& midiPath) {
    const std::size_t dot = midiPath.find_last_of("./\\:");
    if (dot == std::string::npos || midiPath[dot] != '.') {
        return midiPath + ".txt";
    }
    return midiPath.substr(0, dot) + ".txt";
}

} // namespace ringscribe
