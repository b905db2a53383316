// The midiOut functions over the device table: handles, header flags, result texts.
#include "platform/winmm/Driver.h"
#include "platform/winmm/Soundfonts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace winmm {

namespace {

// An open device as the caller knows it; HMIDIOUT is this record's address, and is looked up
// in the set of live handles before any use, so a stale or made-up handle is refused.
class OpenHandle final : public DriverNotices {
public:
    OpenHandle(MidiOutProc callback, DWORD_PTR instance)
        : callback_(callback), instance_(instance) {}

    HMIDIOUT handle() { return reinterpret_cast<HMIDIOUT>(this); }

    // Runs the callback on the calling thread with param2 fixed at 0; a handle opened with
    // CALLBACK_NULL has no callback and drops the notice. No lock of this layer is held here, so
    // the callback may call midiOut functions itself.
    void notify(UINT message, DWORD_PTR param1) {
        if (callback_ != nullptr) {
            callback_(handle(), message, instance_, param1, 0);
        }
    }

    void done(MIDIHDR& header) override {
        std::atomic_ref<DWORD> flags(header.dwFlags);
        // Stored before the notice, so that a callback handling MOM_DONE already sees the header
        // as done and out of the queue, and midiOutUnprepareHeader or another midiOutLongMsg
        // accepts it from there.
        flags.store((flags.load() & ~MHDR_INQUEUE) | MHDR_DONE);
        notify(MOM_DONE, reinterpret_cast<DWORD_PTR>(&header));
        // Only now may midiOutClose succeed: its caller then frees the callback's instance and
        // this record may be deleted on another thread, so nothing here is touched after.
        --queued;
    }

    // Filled in by the device's open; midiOutClose closes it before the record is deleted.
    std::unique_ptr<MidiOutConnection> connection;
    // Long messages accepted and not yet fully reported. MHDR_INQUEUE marks a single header, this
    // count covers the whole handle and is what holds back midiOutClose.
    std::atomic<int> queued{0};

private:
    MidiOutProc callback_;
    DWORD_PTR instance_;
};

// The mutex guards both the table and the set of handles. It is not recursive and is released
// before any device, connection or callback is called, so those may come back into midiOut
// functions. The set holds plain pointers: midiOutOpen gives up ownership to it and midiOutClose
// deletes.
struct State {
    std::mutex mutex;
    std::optional<DeviceTable> table;
    std::unordered_set<OpenHandle*> handles;
};

State& state() {
    static State instance;
    return instance;
}

// The caller must hold the mutex. The system's table is built once and then kept, so its ports
// stay as they were found until installDeviceTable replaces them. An installed table without
// devices counts as a table too and is not rebuilt.
DeviceTable& tableLocked(State& s) {
    if (!s.table) {
        s.table = systemDeviceTable();
    }
    return *s.table;
}

// Returns a shared pointer, so the device outlives the lock even if installDeviceTable swaps the
// table while the caller still uses it. An empty pointer means no such device, which includes a
// table without a mapper.
std::shared_ptr<MidiOutDevice> deviceAt(UINT deviceId) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    DeviceTable& table = tableLocked(s);
    if (deviceId == MIDI_MAPPER) {
        return table.mapper;
    }
    if (deviceId < table.ports.size()) {
        return table.ports[deviceId];
    }
    return nullptr;
}

OpenHandle* find(HMIDIOUT device) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The cast value is only compared with the set's entries; nothing is read through it until it
    // is found there.
    auto* handle = reinterpret_cast<OpenHandle*>(device);
    return s.handles.count(handle) == 1 ? handle : nullptr;
}

// A larger size than this record is accepted, a smaller one is refused.
bool validHeader(const MIDIHDR* header, UINT headerSize) {
    return header != nullptr && headerSize >= sizeof(MIDIHDR);
}

// Read atomically because done() may change the flags on a device's thread at the same moment.
DWORD flagsOf(MIDIHDR& header) {
    return std::atomic_ref<DWORD>(header.dwFlags).load();
}

// Clears first and sets afterwards, so a bit named in both ends up set.
void setFlags(MIDIHDR& header, DWORD set, DWORD clear) {
    std::atomic_ref<DWORD> flags(header.dwFlags);
    flags.store((flags.load() & ~clear) | set);
}

struct ErrorText {
    MMRESULT code;
    const char* text;
};

// Searched from the top by midiOutGetErrorTextA; a result code without a row here is answered with
// MMSYSERR_BADERRNUM.
constexpr ErrorText errorTexts[] = {
    {MMSYSERR_NOERROR, "No error."},
    {MMSYSERR_ERROR, "The MIDI driver reported an unspecified error."},
    {MMSYSERR_BADDEVICEID, "There is no MIDI output device with that number."},
    {MMSYSERR_NOTENABLED, "The MIDI driver is not enabled."},
    {MMSYSERR_ALLOCATED, "The MIDI device is already in use."},
    {MMSYSERR_INVALHANDLE, "The MIDI device handle is not valid; the device may be closed."},
    {MMSYSERR_NODRIVER, "No MIDI driver is installed."},
    {MMSYSERR_NOMEM, "There is not enough memory for the MIDI operation."},
    {MMSYSERR_NOTSUPPORTED, "The MIDI driver does not support this operation."},
    {MMSYSERR_BADERRNUM, "The error number is not known."},
    {MMSYSERR_INVALFLAG, "An invalid flag was passed to the MIDI driver."},
    {MMSYSERR_INVALPARAM, "An invalid parameter was passed to the MIDI driver."},
    {MIDIERR_UNPREPARED, "The MIDI message header has not been prepared."},
    {MIDIERR_STILLPLAYING, "The MIDI device is still sending a message."},
    {MIDIERR_NOTREADY, "The MIDI device is busy."},
    {MIDIERR_NODEVICE, "The MIDI port is no longer present."},
    {MIDIERR_NOSOUNDFONT, noSoundfontText},
    {MIDIERR_NOAUDIO, "No audio output could be opened for the MIDI synthesizer."},
};

} // namespace

// A backend that has nothing to prepare can leave these two as they are: MHDR_PREPARED is kept by
// the midiOut functions, not by the connection.
MMRESULT MidiOutConnection::prepare(MIDIHDR&) {
    return MMSYSERR_NOERROR;
}
MMRESULT MidiOutConnection::unprepare(MIDIHDR&) {
    return MMSYSERR_NOERROR;
}

DeviceTable installDeviceTable(DeviceTable table) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // If no table was in place yet, the one returned is empty; the system's table is not built
    // just to be handed back.
    DeviceTable previous = s.table ? std::move(*s.table) : DeviceTable{};
    s.table = std::move(table);
    return previous;
}

void setProductName(MIDIOUTCAPSA& caps, const char* name) {
    std::memset(caps.szPname, 0, sizeof caps.szPname);
    // At most 31 characters are copied into the 32 zeroed bytes, so the last byte stays zero
    // whatever the name's length.
    std::strncpy(caps.szPname, name, sizeof caps.szPname - 1);
}

int shortMessageLength(std::uint8_t status) {
    if (status < 0x80 || status == 0xF0 || status == 0xF7) {
        return 0;
    }
    if (status < 0xF0) {
        // The low four bits are the channel and do not affect the length: 0xC5 gives kind 0xC0 and
        // 2 bytes, 0x93 gives 0x90 and 3 bytes.
        const std::uint8_t kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    // 0xF4 to 0xF6 and 0xF8 to 0xFF stand alone, without data bytes.
    default:
        return 1;
    }
}

UINT midiOutGetNumDevs() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<UINT>(tableLocked(s).ports.size());
}

MMRESULT midiOutGetDevCapsA(UINT deviceId, MIDIOUTCAPSA* caps, UINT capsSize) {
    if (caps == nullptr || capsSize < sizeof(MIDIOUTCAPSA)) {
        return MMSYSERR_INVALPARAM;
    }
    const auto device = deviceAt(deviceId);
    if (!device) {
        return MMSYSERR_BADDEVICEID;
    }
    // The device fills a zeroed local record, so the caller's is left untouched when the query
    // fails.
    MIDIOUTCAPSA answer{};
    const MMRESULT result = device->caps(answer);
    if (result == MMSYSERR_NOERROR) {
        *caps = answer;
    }
    return result;
}

MMRESULT midiOutOpen(HMIDIOUT* device, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags) {
    if (device == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    // The flags are compared as a whole, so any additional bit is refused.
    if (flags != CALLBACK_NULL && flags != CALLBACK_FUNCTION) {
        return MMSYSERR_INVALFLAG;
    }
    if (flags == CALLBACK_FUNCTION && callback == 0) {
        return MMSYSERR_INVALPARAM;
    }
    const auto row = deviceAt(deviceId);
    if (!row) {
        return MMSYSERR_BADDEVICEID;
    }
    const auto proc =
        flags == CALLBACK_FUNCTION ? reinterpret_cast<MidiOutProc>(callback) : nullptr;
    auto handle = std::make_unique<OpenHandle>(proc, instance);
    // The record exists before the device is opened because it is also the device's DriverNotices.
    // On failure it is destroyed together with whatever connection was set, and the caller's
    // handle is not written.
    const MMRESULT result = row->open(*handle, handle->connection);
    if (result != MMSYSERR_NOERROR) {
        return result;
    }
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.handles.insert(handle.get());
    }
    *device = handle->handle();
    // The handle is already registered and stored for the caller, so the callback can use it
    // during MOM_OPEN. Ownership is released before the call, and nothing here touches the record
    // afterwards.
    handle.release()->notify(MOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT device) {
    OpenHandle* handle = find(device);
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (handle->queued.load() > 0) {
        return MIDIERR_STILLPLAYING;
    }
    // If the connection refuses to close, the handle stays registered and usable, and the caller
    // may try again.
    const MMRESULT result = handle->connection->close();
    if (result != MMSYSERR_NOERROR) {
        return result;
    }
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.handles.erase(handle);
    }
    // The handle is out of the set by now, so a midiOut call made with it during MOM_CLOSE gets
    // MMSYSERR_INVALHANDLE.
    handle->notify(MOM_CLOSE, 0);
    delete handle;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT device, DWORD message) {
    OpenHandle* handle = find(device);
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // For 0x007F3C90 the low byte is 0x90, length 3, and the message goes on; a low byte of 0x3C
    // is a data byte, and the call succeeds without reaching the device.
    if (shortMessageLength(static_cast<std::uint8_t>(message & 0xFF)) == 0) {
        return MMSYSERR_NOERROR;
    }
    return handle->connection->shortMsg(message);
}

MMRESULT midiOutPrepareHeader(HMIDIOUT device, MIDIHDR* header, UINT headerSize) {
    OpenHandle* handle = find(device);
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!validHeader(header, headerSize) || header->lpData == nullptr ||
        header->dwBufferLength == 0) {
        return MMSYSERR_INVALPARAM;
    }
    // Preparing twice is harmless: the connection is not asked again.
    if ((flagsOf(*header) & MHDR_PREPARED) != 0) {
        return MMSYSERR_NOERROR;
    }
    const MMRESULT result = handle->connection->prepare(*header);
    if (result == MMSYSERR_NOERROR) {
        setFlags(*header, MHDR_PREPARED, 0);
    }
    return result;
}

MMRESULT midiOutLongMsg(HMIDIOUT device, MIDIHDR* header, UINT headerSize) {
    OpenHandle* handle = find(device);
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!validHeader(header, headerSize)) {
        return MMSYSERR_INVALPARAM;
    }
    const DWORD flags = flagsOf(*header);
    if ((flags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    if ((flags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    // Flag and count must be in place before the connection gets the header, since it may report
    // done() before longMsg returns. Set afterwards, they would mark a finished header as queued.
    setFlags(*header, MHDR_INQUEUE, MHDR_DONE);
    ++handle->queued;
    const MMRESULT result = handle->connection->longMsg(*header);
    if (result != MMSYSERR_NOERROR) {
        // A refused header is never reported through done(), so its mark and its count are taken
        // back here.
        --handle->queued;
        setFlags(*header, 0, MHDR_INQUEUE);
    }
    return result;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT device, MIDIHDR* header, UINT headerSize) {
    OpenHandle* handle = find(device);
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!validHeader(header, headerSize)) {
        return MMSYSERR_INVALPARAM;
    }
    const DWORD flags = flagsOf(*header);
    if ((flags & MHDR_PREPARED) == 0) {
        return MMSYSERR_NOERROR;
    }
    // A header still queued belongs to the device; it must come back through done() before it can
    // be unprepared.
    if ((flags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    const MMRESULT result = handle->connection->unprepare(*header);
    if (result == MMSYSERR_NOERROR) {
        setFlags(*header, 0, MHDR_PREPARED);
    }
    return result;
}

MMRESULT midiOutReset(HMIDIOUT device) {
    OpenHandle* handle = find(device);
    if (handle == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // The queued headers come back through done(), which lowers the count, so a midiOutClose held
    // back by them can succeed afterwards.
    return handle->connection->reset();
}

MMRESULT midiOutGetErrorTextA(MMRESULT result, char* text, UINT textSize) {
    if (text == nullptr || textSize == 0) {
        return MMSYSERR_INVALPARAM;
    }
    const auto it = std::find_if(std::begin(errorTexts), std::end(errorTexts),
                                 [result](const ErrorText& entry) { return entry.code == result; });
    if (it == std::end(errorTexts)) {
        return MMSYSERR_BADERRNUM;
    }
    // One byte is kept for the terminator: with textSize 5, "No error." becomes "No e". The
    // refusal of size 0 above keeps the subtraction from wrapping.
    const std::size_t length = std::min<std::size_t>(std::strlen(it->text), textSize - 1);
    std::memcpy(text, it->text, length);
    text[length] = '\0';
    return MMSYSERR_NOERROR;
}

} // namespace winmm
