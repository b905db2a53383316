// Log handlers that drop what FluidSynth, GLib and ALSA would print.
#include "platform/winmm/Quiet.h"

#include "platform/winmm/Soundfonts.h"

#include <alsa/asoundlib.h>
#include <glib.h>
#include <mutex>

namespace winmm {

namespace {

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void dropGlibLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

} // namespace

void silenceBackendLogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        silenceSynthLog();
        snd_lib_error_set_handler(dropAlsaError);
        // FluidSynth's loader of other instrument formats (libinstpatch) complains through
        // GLib's log without a domain when a file is not what it seemed.
        g_log_set_handler(
            nullptr,
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
            dropGlibLog, nullptr);
    });
}

} // namespace winmm
