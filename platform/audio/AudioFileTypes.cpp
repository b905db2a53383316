// The audio files a ring tone is written as: the kinds, and which of them libsndfile writes here.
#include "platform/audio/AudioFileTypes.h"

#include <algorithm>
#include <cctype>
#include <sndfile.h>

namespace audio {

namespace {

// Looks up audio file kinds in one fixed table, either listing those libsndfile can write or
// finding the one a path's extension names. Both ways put the table's format to libsndfile at run
// time, since MP3 support depends on the installed library. The table is returned by reference, so
// begin and end taken from separate calls belong to the same vector.
const std::vector<AudioFileType>& allTypes() {
    static const std::vector<AudioFileType> types{
        {"OGG Vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"WAV", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"FLAC", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"MP3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    return types;
}

bool writable(const AudioFileType& type) {
    SF_INFO info{};
    // The check covers rate and channels as well as format, so plausible stereo values must be
    // filled in.
    info.samplerate = 44100;
    info.channels = 2;
    info.format = type.format;
    return sf_format_check(&info) != 0;
}

// The extension of the name after the last "/", lower case; empty without one.
std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "my.songs/tone" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char matters: tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// "OGG Vorbis (.ogg), WAV (.wav) or FLAC (.flac)".
std::string kindsText(const std::vector<AudioFileType>& types) {
    std::string text;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) {
            // With three kinds, i = 1 gets ", " and i = 2 gets " or "; a single kind gets neither.
            text += i + 1 == types.size() ? " or " : ", ";
        }
        text += types[i].name + " (." + types[i].extension + ")";
    }
    return text;
}

} // namespace

std::vector<AudioFileType> writableAudioFileTypes() {
    std::vector<AudioFileType> types;
    std::copy_if(allTypes().begin(), allTypes().end(), std::back_inserter(types), writable);
    return types;
}

AudioFileType audioFileTypeOf(const std::string& path) {
    const std::string extension = extensionOf(path);
    const auto type = std::find_if(
        allTypes().begin(), allTypes().end(),
        [&extension](const AudioFileType& known) { return known.extension == extension; });
    // Built before either check because both error messages list it.
    const std::string writtenKinds = kindsText(writableAudioFileTypes());
    if (type == allTypes().end()) {
        throw EAudioError("An audio ring tone is written as " + writtenKinds +
                          ": the file's name must end in one of these extensions");
    }
    if (!writable(*type)) {
        throw EAudioError("The installed libsndfile cannot write " + type->name +
                          " files: choose " + writtenKinds);
    }
    return *type;
}

} // namespace audio
