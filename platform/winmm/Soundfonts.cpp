// The soundfonts of the built-in synthesizer, found by their header, and its log silenced.
#include "platform/winmm/Soundfonts.h"

#include <filesystem>
#include <fluidsynth.h>
#include <mutex>

namespace winmm {

namespace {

// Candidate paths are listed without touching the disk and filtered separately, so a listed file
// may be absent; replacing the log handlers is independent of both.
void dropFluidLog(int, const char*, void*) {}

} // namespace

std::vector<std::string> defaultSoundfonts() {
    return {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

std::vector<std::string> soundfontFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> found;
    for (const std::string& path : paths) {
        // With an error code, a missing path yields false instead of throwing, and the header
        // check is skipped.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error) &&
            fluid_is_soundfont(path.c_str()) != 0) {
            found.push_back(path);
        }
    }
    return found;
}

void silenceSynthLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // FluidSynth keeps a handler per level; LAST_LOG_LEVEL is the bound, not a level.
        for (int level = 0; level < LAST_LOG_LEVEL; ++level) {
            fluid_set_log_function(level, dropFluidLog, nullptr);
        }
    });
}

} // namespace winmm
