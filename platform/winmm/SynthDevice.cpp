// The MIDI mapper's row of the device table: its capabilities, and the open that checks for a
// soundfont and an audio output and hands the rest to the connection.
#include "platform/winmm/SynthDevice.h"

#include "platform/winmm/Quiet.h"

#include <filesystem>

namespace winmm {

namespace {

// The files of the list that are soundfonts by their header, in order. Only these reach the
// loaders: a loader of FluidSynth's other formats prints its own complaints.
std::vector<std::string> soundfontFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> found;
    for (const std::string& path : paths) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error) &&
            fluid_is_soundfont(path.c_str()) != 0) {
            found.push_back(path);
        }
    }
    return found;
}

} // namespace

std::vector<std::string> defaultSoundfonts() {
    return {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

SynthDevice::SynthDevice(std::vector<std::string> soundfonts, std::shared_ptr<AudioOutput> audio,
                         SynthOptions options)
    : soundfonts_(std::move(soundfonts)), audio_(std::move(audio)), options_(std::move(options)) {}

MMRESULT SynthDevice::caps(MIDIOUTCAPSA& caps) {
    caps = MIDIOUTCAPSA{};
    caps.vDriverVersion = (FLUIDSYNTH_VERSION_MAJOR << 8) | FLUIDSYNTH_VERSION_MINOR;
    setProductName(caps, productName);
    caps.wTechnology = MOD_MAPPER;
    // FluidSynth's default polyphony.
    caps.wVoices = 256;
    caps.wNotes = 256;
    caps.wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
}

MMRESULT SynthDevice::open(DriverNotices& notices, std::unique_ptr<MidiOutConnection>& connection) {
    silenceBackendLogs();
    std::vector<std::string> soundfonts = soundfontFiles(soundfonts_);
    if (soundfonts.empty()) {
        return MIDIERR_NOSOUNDFONT;
    }
    auto synth = std::make_unique<SynthConnection>(notices, audio_, options_);
    const MMRESULT result = synth->start(std::move(soundfonts));
    if (result == MMSYSERR_NOERROR) {
        connection = std::move(synth);
    }
    return result;
}

} // namespace winmm
