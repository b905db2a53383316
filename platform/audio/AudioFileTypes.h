// The audio files a ring tone is written as, chosen by the file name's extension.
#pragma once

#include "platform/vcl/Exceptions.h"

#include <string>
#include <vector>

namespace audio {

// An audio ring tone that cannot be made, with the reason: a format that cannot be written, no
// soundfont, a synthesizer or encoder that fails.
class EAudioError : public vcl::Exception {
public:
    using Exception::Exception;
};

// A kind of audio file: its name for people, its extension (without the dot, lower case) and
// libsndfile's format (container and encoding).
struct AudioFileType {
    std::string name;
    std::string extension;
    int format = 0;
};

// The kinds the installed libsndfile writes, of OGG Vorbis, WAV (16-bit), FLAC (16-bit) and MP3,
// in that order: a save dialog offers these.
std::vector<AudioFileType> writableAudioFileTypes();

// The kind of file `path` names by its extension, whatever its case. Throws EAudioError, saying
// which kinds can be written, for an extension of none of them, and for MP3 when the installed
// libsndfile does not write it.
AudioFileType audioFileTypeOf(const std::string& path);

} // namespace audio
