// TMidiOutput: one MIDI output device, selected, opened, sent messages and closed.
#pragma once

#include "midi/DriverCallback.h"
#include "midi/OutputError.h"
#include "midi/OutputMessage.h"
#include "platform/vcl/Component.h"
#include "platform/winapi/Window.h"
#include "platform/winmm/Mmsystem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ringscribe {

enum class TPortState : std::uint8_t { open = 0, closed = 1 };

// A MIDI output device (or the MIDI mapper, device -1): selected by number or name while
// closed, opened, sent short and system-exclusive messages, closed. Lives on the
// user-interface thread that created it, which must run a Qt event loop for the completion
// of long messages to arrive.
class TMidiOutput : public vcl::TComponent {
public:
    explicit TMidiOutput(vcl::TComponent* owner);
    // Closes an open device first. A long message the driver still holds is taken back with a
    // reset, so that nothing is freed under the driver; should the driver refuse to close even
    // then, or fail in any other way, the memory it can reach is left to it rather than freed.
    // Raises nothing.
    ~TMidiOutput() override;

    // The selected device's name. Assigning selects the device of that name (the mapper first,
    // then the lowest number); raises EmidioutputError when the device is open or no device
    // bears the name. Does nothing while the component is loading.
    const std::string& ProductName() const { return ProductName_; }
    void setProductName(const std::string& name);
    // The selected device number, -1 for the mapper. Assigning selects that device and reads
    // its capabilities; raises EmidioutputError when open, for a number out of range, or
    // when the driver cannot report the capabilities.
    std::int32_t DeviceID() const { return DeviceID_; }
    void setDeviceID(std::int32_t value);
    // Called with this component after each long message has been completed and released.
    const std::function<void(vcl::TComponent* sender)>& Onmidioutput() const {
        return Onmidioutput_;
    }
    void setOnmidioutput(std::function<void(vcl::TComponent* sender)> handler) {
        Onmidioutput_ = std::move(handler);
    }

    // True when the device is now open; false, without raising, when the open failed or the
    // device was already open (lastResult then holds the driver's code of a failed open).
    virtual bool OpenDevice();
    // True when an open device was closed; false when it was closed already. Raises
    // EmidioutputError, leaving the device open, when the driver refuses.
    virtual bool CloseDevice();
    // Sends the event's short message, or its long data when it has some. Raises
    // "MIDI Output device not open" when closed. The event stays the caller's.
    virtual void SendEvent(const TMyMidiEvent& event);
    virtual void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Copies the bytes into a pinned header and queues it; completion arrives later through
    // the hidden window and Onmidioutput. A length of 0 is refused.
    virtual void SendLong(const std::uint8_t* data, std::uint16_t length);

    // The driver's text for a result code, or "Specified error number is out of range".
    static std::string ResultText(std::uint16_t code) { return outputResultText(code); }
    // The hidden window's message handler.
    void HandleNotice(winapi::TMessage& message);

    // The state and the selected device's capabilities, for callers.
    TPortState portState() const { return portState_; }
    std::uint16_t lastResult() const { return lastResult_; }
    std::uint32_t driverRelease() const { return driverRelease_; }
    std::uint8_t deviceKind() const { return deviceKind_; }
    std::uint16_t voiceCount() const { return voiceCount_; }
    std::uint16_t noteCount() const { return noteCount_; }
    std::uint16_t channelBits() const { return channelBits_; }
    std::uint32_t supportBits() const { return supportBits_; }
    std::uint16_t deviceCount() const { return deviceCount_; }
    winapi::HWND windowHandle() const { return windowHandle_; }
    // The open device's handle; 0 while closed.
    winmm::HMIDIOUT outputHandle() const { return outHandle_; }
    const TCallbackBlock* callbackBlock() const { return callbackBlock_; }

private:
    // Stores the code in lastResult and raises the driver's text when it is not 0.
    void check(winmm::MMRESULT result);
    void forgetPending(TMyMidiHdr* header);

    winapi::HWND windowHandle_ = nullptr;
    std::int32_t DeviceID_ = 0;
    winmm::HMIDIOUT outHandle_ = nullptr;
    TPortState portState_ = TPortState::closed;
    TCallbackBlock* callbackBlock_ = nullptr;
    std::uint16_t lastResult_ = 0;
    std::uint32_t driverRelease_ = 0;
    std::string ProductName_;
    std::uint8_t deviceKind_ = 0;
    std::uint16_t voiceCount_ = 0;
    std::uint16_t noteCount_ = 0;
    std::uint16_t channelBits_ = 0;
    std::uint32_t supportBits_ = 0;
    std::uint16_t deviceCount_ = 0;
    std::function<void(vcl::TComponent* sender)> Onmidioutput_;
    // Long messages sent and not yet released: the driver or the window's queue has them.
    std::vector<TMyMidiHdr*> pending_;
};

} // namespace ringscribe
