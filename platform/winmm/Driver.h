// The device table behind the midiOut functions, and the interface of its backends.
#pragma once

#include "platform/winmm/Mmsystem.h"

#include <memory>
#include <vector>

// The device table behind the midiOut functions: each row is a backend device. Backends
// answer our result codes only; none lets an exception of its library or a log line out.
namespace winmm {

// How an open device reports back to the midiOut layer. Any thread may call it.
class DriverNotices {
public:
    // The device is finished with a queued long message (sent, or dropped by a reset); it
    // must not touch the header afterwards.
    virtual void done(MIDIHDR& header) = 0;

protected:
    ~DriverNotices() = default;
};

// One open device. Destroyed after a successful close(), or when the open is abandoned.
class MidiOutConnection {
public:
    virtual ~MidiOutConnection() = default;

    virtual MMRESULT prepare(MIDIHDR& header);
    virtual MMRESULT unprepare(MIDIHDR& header);
    // message: status in the low byte, data bytes above it; the status begins a short message.
    virtual MMRESULT shortMsg(DWORD message) = 0;
    // Sends or queues the header's bytes; reports it through DriverNotices::done exactly once
    // when this answers success, possibly before returning.
    virtual MMRESULT longMsg(MIDIHDR& header) = 0;
    // Silences every channel and reports every queued header done before returning.
    virtual MMRESULT reset() = 0;
    virtual MMRESULT close() = 0;
};

// One row of the device table.
class MidiOutDevice {
public:
    virtual ~MidiOutDevice() = default;

    virtual MMRESULT caps(MIDIOUTCAPSA& caps) = 0;
    // On success sets connection; notices stays valid until the connection is destroyed.
    virtual MMRESULT open(DriverNotices& notices,
                          std::unique_ptr<MidiOutConnection>& connection) = 0;
};

struct DeviceTable {
    std::shared_ptr<MidiOutDevice> mapper;             // device -1; none: BADDEVICEID
    std::vector<std::shared_ptr<MidiOutDevice>> ports; // devices 0 to n-1
};

// The system's devices: the synthesizer as the mapper and the MIDI ports found now.
DeviceTable systemDeviceTable();

// Replaces the devices the midiOut functions work on and returns the ones replaced. Until a
// table is installed, the system's table is built at the first call that needs it. Open
// handles keep their devices.
DeviceTable installDeviceTable(DeviceTable table);

// Copies a product name into a caps record, cut to fit.
void setProductName(MIDIOUTCAPSA& caps, const char* name);

// Number of bytes of the short message a status byte begins: 1 to 3, or 0 when it begins
// none (a data byte, or the start and end of system exclusive). The devices' own count, system
// messages included: this layer lies below the MIDI layer's status-byte rules.
int shortMessageLength(std::uint8_t status);

} // namespace winmm
