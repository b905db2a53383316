// The statically linked converter's audio ring tone: it runs its companion, which renders, in
// its own place.
#include "platform/vcl/Exceptions.h"
#include "tools/AudioRingTone.h"

#include <cerrno>
#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

namespace ringscribe {

namespace {

constexpr const char* companionName = "ringscribe-notes-audio";

// The folder of the running program.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

} // namespace

// The companion lies beside the converter in the build, and in the installed program's
// libexec folder (RINGSCRIBE_COMPANION_FOLDER, relative to the converter's) once installed.
// Its process is this one: a signal sent to the converter reaches the rendering.
int writeAudioRingTone(const AudioJob& job) {
    const std::string folder = programFolder();
    const std::vector<std::string> places{
        folder + "/" + companionName, folder + "/" RINGSCRIBE_COMPANION_FOLDER "/" + companionName};
    int error = ENOENT;
    for (const std::string& place : places) {
        ::execv(place.c_str(), job.argv);
        if (errno != ENOENT) {
            error = errno;
        }
    }
    job.report(std::string("cannot render audio: ") + companionName + ": " +
               vcl::inOutErrorText(error));
    return 2;
}

} // namespace ringscribe
