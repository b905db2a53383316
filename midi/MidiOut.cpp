// The output device: selection, opening and closing, sending, and the completion of long
// messages.
#include "midi/MidiOut.h"

#include "midi/PinnedMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace ringscribe {

namespace {

std::string productNameOf(const winmm::MIDIOUTCAPSA& caps) {
    return std::string(caps.szPname, strnlen(caps.szPname, sizeof caps.szPname));
}

} // namespace

TMidiOutput::TMidiOutput(vcl::TComponent* owner) : vcl::TComponent(owner) {
    portState_ = TPortState::closed;
    deviceCount_ = static_cast<std::uint16_t>(winmm::midiOutGetNumDevs());
    // A component placed in a form designer gets no window: it never talks to a driver.
    if (owner == nullptr || !owner->isDesigning()) {
        windowHandle_ =
            winapi::AllocateHWnd([this](winapi::TMessage& message) { HandleNotice(message); });
    }
}

TMidiOutput::~TMidiOutput() {
    if (portState_ == TPortState::open) {
        try {
            if (!pending_.empty()) {
                winmm::midiOutReset(outHandle_);
            }
            CloseDevice();
        } catch (...) {
            // Nothing may leave a destructor. Whatever went wrong, the device stays open and
            // is dealt with below.
        }
    }
    // A driver that refused to close may still write to the headers and call back with the
    // control block, so those are left to it.
    if (portState_ == TPortState::closed) {
        for (TMyMidiHdr* header : pending_) {
            delete header;
        }
        if (callbackBlock_ != nullptr) {
            FreePinnedBlock(callbackBlock_->blockMemory);
        }
    }
    winapi::DeallocateHWnd(windowHandle_);
}

void TMidiOutput::check(winmm::MMRESULT result) {
    lastResult_ = static_cast<std::uint16_t>(result & 0xFFFF);
    if (lastResult_ != winmm::MMSYSERR_NOERROR) {
        throw EmidioutputError(ResultText(lastResult_));
    }
}

void TMidiOutput::setDeviceID(std::int32_t value) {
    if (portState_ == TPortState::open) {
        throw EmidioutputError("Change to DeviceID while device was open");
    }
    const auto count = static_cast<std::int64_t>(winmm::midiOutGetNumDevs());
    if (value != -1 && (value < 0 || value >= count)) {
        throw EmidioutputError("Invalid device ID");
    }
    DeviceID_ = value;
    winmm::MIDIOUTCAPSA caps{};
    // -1 becomes MIDI_MAPPER.
    check(winmm::midiOutGetDevCapsA(static_cast<winmm::UINT>(value), &caps, sizeof caps));
    ProductName_ = productNameOf(caps);
    driverRelease_ = caps.vDriverVersion;
    deviceKind_ = static_cast<std::uint8_t>(caps.wTechnology & 0xFF);
    voiceCount_ = caps.wVoices;
    noteCount_ = caps.wNotes;
    channelBits_ = caps.wChannelMask;
    supportBits_ = caps.dwSupport;
}

void TMidiOutput::setProductName(const std::string& name) {
    if (portState_ == TPortState::open) {
        throw EmidioutputError("Change to ProductName while device was open");
    }
    if (isLoading()) {
        return;
    }
    const auto count = static_cast<std::int32_t>(winmm::midiOutGetNumDevs());
    // The mapper is asked first, then the devices in rising order: the first match wins.
    std::int32_t device = -1;
    for (; device < count; ++device) {
        winmm::MIDIOUTCAPSA caps{};
        check(winmm::midiOutGetDevCapsA(static_cast<winmm::UINT>(device), &caps, sizeof caps));
        if (productNameOf(caps) == name) {
            ProductName_ = name;
            break;
        }
    }
    if (ProductName_ != name) {
        throw EmidioutputError("MIDI output Device " + name + " not installed");
    }
    setDeviceID(device);
}

bool TMidiOutput::OpenDevice() {
    // A second open would hand the driver the control block the open device still uses and
    // lose its handle; it is refused instead.
    if (portState_ == TPortState::open) {
        return false;
    }
    bool result = false;
    try {
        if (callbackBlock_ == nullptr) {
            winapi::HGLOBAL memory = nullptr;
            void* block = NewPinnedBlock(sizeof(TCallbackBlock), memory);
            if (block == nullptr) {
                check(winmm::MMSYSERR_NOMEM);
            }
            callbackBlock_ = new (block) TCallbackBlock{};
            callbackBlock_->blockMemory = memory;
        }
        callbackBlock_->notifyWindow = windowHandle_;
        check(winmm::midiOutOpen(&outHandle_, static_cast<winmm::UINT>(DeviceID_),
                                 reinterpret_cast<winmm::DWORD_PTR>(&MidiDriverCallback),
                                 reinterpret_cast<winmm::DWORD_PTR>(callbackBlock_),
                                 winmm::CALLBACK_FUNCTION));
        result = true;
        portState_ = TPortState::open;
    } catch (...) {
        // Opening never raises: every failure, whatever its kind, is the answer false.
        if (callbackBlock_ != nullptr) {
            FreePinnedBlock(callbackBlock_->blockMemory);
            callbackBlock_ = nullptr;
        }
    }
    return result;
}

bool TMidiOutput::CloseDevice() {
    bool result = false;
    if (portState_ == TPortState::open) {
        check(winmm::midiOutClose(outHandle_));
        result = true;
    }
    outHandle_ = nullptr;
    portState_ = TPortState::closed;
    return result;
}

void TMidiOutput::SendEvent(const TMyMidiEvent& event) {
    if (portState_ != TPortState::open) {
        throw EmidioutputError("MIDI Output device not open");
    }
    if (!event.longData) {
        SendShort(event.status, event.data1, event.data2);
    } else {
        SendLong(event.longData.get(), event.longLength);
    }
}

void TMidiOutput::SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const winmm::DWORD message = status | (data1 << 8) | (data2 << 16);
    check(winmm::midiOutShortMsg(outHandle_, message));
}

void TMidiOutput::SendLong(const std::uint8_t* data, std::uint16_t length) {
    if (length == 0) {
        throw EmidioutputError("MIDI long message without data");
    }
    auto header = std::make_unique<TMyMidiHdr>(length);
    std::memcpy(header->buffer(), data, length);
    winmm::MIDIHDR* midiHeader = header->header();
    midiHeader->dwUser = reinterpret_cast<winmm::DWORD_PTR>(header.get());
    // A header that fails on the way is released here; it never reaches the driver's queue.
    check(winmm::midiOutPrepareHeader(outHandle_, midiHeader, sizeof(winmm::MIDIHDR)));
    pending_.push_back(header.get());
    try {
        check(winmm::midiOutLongMsg(outHandle_, midiHeader, sizeof(winmm::MIDIHDR)));
    } catch (...) {
        pending_.pop_back();
        winmm::midiOutUnprepareHeader(outHandle_, midiHeader, sizeof(winmm::MIDIHDR));
        throw;
    }
    // From here the header is owned through dwUser until the driver reports it done.
    static_cast<void>(header.release());
}

void TMidiOutput::forgetPending(TMyMidiHdr* header) {
    pending_.erase(std::remove(pending_.begin(), pending_.end(), header), pending_.end());
}

void TMidiOutput::HandleNotice(winapi::TMessage& message) {
    if (message.Msg != winmm::MOM_DONE) {
        message.Result =
            winapi::DefWindowProcA(windowHandle_, message.Msg, message.WParam, message.LParam);
        return;
    }
    auto* midiHeader = reinterpret_cast<winmm::MIDIHDR*>(message.LParam);
    // Only a header this component sent is released, and only once.
    const auto sent = std::find_if(pending_.begin(), pending_.end(), [midiHeader](TMyMidiHdr* h) {
        return h->header() == midiHeader;
    });
    if (sent == pending_.end()) {
        return;
    }
    winmm::midiOutUnprepareHeader(outHandle_, midiHeader, sizeof(winmm::MIDIHDR));
    auto* header = reinterpret_cast<TMyMidiHdr*>(midiHeader->dwUser);
    forgetPending(header);
    delete header;
    if (Onmidioutput_) {
        Onmidioutput_(this);
    }
}

} // namespace ringscribe
