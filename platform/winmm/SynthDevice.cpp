// The MIDI mapper's row of the device table: its capabilities, and the open that checks for a
// soundfont and an audio output and hands the rest to the connection.
#include "platform/winmm/SynthDevice.h"

#include "platform/winmm/Quiet.h"
#include "platform/winmm/Soundfonts.h"

namespace winmm {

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
