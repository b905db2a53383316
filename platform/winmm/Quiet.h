// Silencing the backends' own log output.
#pragma once

namespace winmm {

// Routes the log output of FluidSynth (and the GLib log its loaders use) and of the ALSA
// library to nothing, once for the process: their failures reach callers as our result codes,
// never as lines on stderr.
void silenceBackendLogs();

} // namespace winmm
