// The MIDI mapper's row of the device table: a FluidSynth synthesizer with a General MIDI
// soundfont.
#pragma once

#include "platform/winmm/AudioOutput.h"
#include "platform/winmm/Driver.h"
#include "platform/winmm/Soundfonts.h"
#include "platform/winmm/SynthConnection.h"

#include <memory>
#include <string>
#include <vector>

namespace winmm {

// The MIDI mapper: a new synthesizer for each open. The open itself checks only what is quick
// to check, so that a window opening the mapper is not held up by a large soundfont: it fails
// with MIDIERR_NOSOUNDFONT when no file of the list has a soundfont's header, and with
// MIDIERR_NOAUDIO when the audio output does not open. The soundfont loads in the background;
// should none of the list load, the messages answer MIDIERR_NOSOUNDFONT.
class SynthDevice : public MidiOutDevice {
public:
    SynthDevice(std::vector<std::string> soundfonts, std::shared_ptr<AudioOutput> audio,
                SynthOptions options = {});

    MMRESULT caps(MIDIOUTCAPSA& caps) override;
    MMRESULT open(DriverNotices& notices, std::unique_ptr<MidiOutConnection>& connection) override;

    static constexpr const char* productName = "FluidSynth MIDI Mapper";

private:
    std::vector<std::string> soundfonts_;
    std::shared_ptr<AudioOutput> audio_;
    SynthOptions options_;
};

} // namespace winmm
