// The system's MIDI output ports (the ALSA sequencer through RtMidi) as device-table rows.
#pragma once

#include "platform/winmm/Driver.h"

#include <string>

namespace winmm {

// One MIDI output port of the ALSA sequencer, reached through RtMidi.
class PortDevice : public MidiOutDevice {
public:
    PortDevice(unsigned int index, std::string name);

    MMRESULT caps(MIDIOUTCAPSA& caps) override;
    // Fails with MIDIERR_NODEVICE when the port at this index is gone or is another one now.
    MMRESULT open(DriverNotices& notices, std::unique_ptr<MidiOutConnection>& connection) override;

private:
    unsigned int index_;
    std::string name_;
};

// The output ports present now; none, and silently, without a sequencer.
std::vector<std::shared_ptr<MidiOutDevice>> systemMidiPorts();

} // namespace winmm
