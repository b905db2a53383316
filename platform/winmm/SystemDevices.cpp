// The system's device table: the synthesizer as the mapper and the ports found now.
#include "platform/winmm/Driver.h"
#include "platform/winmm/PortDevice.h"
#include "platform/winmm/SynthDevice.h"

namespace winmm {

DeviceTable systemDeviceTable() {
    DeviceTable table;
    table.mapper =
        std::make_shared<SynthDevice>(defaultSoundfonts(), std::make_shared<SystemAudio>());
    table.ports = systemMidiPorts();
    return table;
}

} // namespace winmm
