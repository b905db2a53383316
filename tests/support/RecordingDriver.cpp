// The recording driver's devices and connections.
#include "tests/support/RecordingDriver.h"

#include <algorithm>

namespace winmm {

// Gives tests MIDI output devices whose calls pass through one shared driver. A device or
// connection hands each call to enter, which records it and then answers with the failure set for
// that kind of call, or MMSYSERR_NOERROR; the call's effect follows only on success. Long messages
// end in a done notice, at once or after waiting in held_. The driver's one mutex guards this
// state and is not recursive, so notices go out with it released: a receiver may call back into
// the driver.
class RecordingDriver::Connection : public MidiOutConnection {
public:
    Connection(std::shared_ptr<RecordingDriver> driver, int device, DriverNotices& notices)
        : driver_(std::move(driver)), device_(device), notices_(notices) {}

    // The count falls here, not in close(): a closed connection still counts until it is
    // destroyed.
    ~Connection() override {
        std::lock_guard lock(driver_->mutex_);
        --driver_->openConnections_;
    }

    MMRESULT prepare(MIDIHDR& header) override {
        return driver_->enter({Call::Prepare, device_, 0, {}, &header});
    }

    MMRESULT unprepare(MIDIHDR& header) override {
        return driver_->enter({Call::Unprepare, device_, 0, {}, &header});
    }

    MMRESULT shortMsg(DWORD message) override {
        return driver_->enter({Call::Short, device_, message, {}, nullptr});
    }

    MMRESULT longMsg(MIDIHDR& header) override {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(header.lpData);
        // The bytes are copied into the record now, since the caller may reuse its buffer later.
        const MMRESULT result = driver_->enter(
            {Call::Long, device_, 0, {bytes, bytes + header.dwBufferLength}, &header});
        // After an error code or an exception the header is neither queued nor reported done.
        if (result == MMSYSERR_NOERROR) {
            driver_->held(notices_, header);
        }
        return result;
    }

    // Flushes the messages held for this connection's notices, in the order they were sent. A
    // failed reset leaves them queued.
    MMRESULT reset() override {
        const MMRESULT result = driver_->enter({Call::Reset, device_, 0, {}, nullptr});
        if (result == MMSYSERR_NOERROR) {
            for (const auto& [notices, header] : driver_->takeHeld(&notices_)) {
                notices->done(*header);
            }
        }
        return result;
    }

    // Only records the call: held messages stay queued and the count of open connections is
    // unchanged.
    MMRESULT close() override { return driver_->enter({Call::Close, device_, 0, {}, nullptr}); }

private:
    std::shared_ptr<RecordingDriver> driver_;
    int device_;
    // Not owned: the receiver must outlive the connection and any message still held for it.
    DriverNotices& notices_;
};

class RecordingDriver::Device : public MidiOutDevice {
public:
    Device(std::shared_ptr<RecordingDriver> driver, int device)
        : driver_(std::move(driver)), device_(device) {}

    MMRESULT caps(MIDIOUTCAPSA& caps) override {
        const MMRESULT result = driver_->enter({Call::Caps, device_, 0, {}, nullptr});
        if (result == MMSYSERR_NOERROR) {
            // enter has released the mutex by now; holding it across both steps would deadlock.
            std::lock_guard lock(driver_->mutex_);
            // The mapper, device -1, reads entry 0; port 2 reads entry 3.
            caps = driver_->caps_[static_cast<std::size_t>(device_ + 1)];
        }
        return result;
    }

    MMRESULT open(DriverNotices& notices, std::unique_ptr<MidiOutConnection>& connection) override {
        const MMRESULT result = driver_->enter({Call::Open, device_, 0, {}, nullptr});
        if (result == MMSYSERR_NOERROR) {
            {
                // The lock ends before connection is assigned: a connection already there is
                // destroyed by the assignment, and its destructor takes the same mutex.
                std::lock_guard lock(driver_->mutex_);
                ++driver_->openConnections_;
            }
            connection = std::make_unique<Connection>(driver_, device_, notices);
        }
        return result;
    }

private:
    std::shared_ptr<RecordingDriver> driver_;
    int device_;
};

std::shared_ptr<RecordingDriver> RecordingDriver::install(std::string mapperName,
                                                          std::vector<std::string> portNames) {
    // The table needs shared_from_this, which works only once a shared_ptr owns the driver, so the
    // constructor cannot build it.
    auto driver = std::make_shared<RecordingDriver>(std::move(mapperName), std::move(portNames));
    installDeviceTable(driver->table());
    return driver;
}

RecordingDriver::RecordingDriver(std::string mapperName, std::vector<std::string> portNames) {
    const auto makeCaps = [](const std::string& name, std::uint16_t technology) {
        MIDIOUTCAPSA caps{};
        caps.vDriverVersion = 0x0100;
        setProductName(caps, name.c_str());
        caps.wTechnology = technology;
        caps.wChannelMask = 0xFFFF;
        return caps;
    };
    // The mapper must come first: every lookup adds 1 to the device number.
    caps_.push_back(makeCaps(mapperName, MOD_MAPPER));
    for (const std::string& name : portNames) {
        caps_.push_back(makeCaps(name, MOD_MIDIPORT));
    }
}

DeviceTable RecordingDriver::table() {
    DeviceTable table;
    table.mapper = std::make_shared<Device>(shared_from_this(), -1);
    std::lock_guard lock(mutex_);
    // With two ports caps_ has three entries, so the loop makes devices 0 and 1.
    for (std::size_t port = 0; port + 1 < caps_.size(); ++port) {
        table.ports.push_back(std::make_shared<Device>(shared_from_this(), static_cast<int>(port)));
    }
    return table;
}

void RecordingDriver::failCall(Call call, MMRESULT code) {
    std::lock_guard lock(mutex_);
    // Dropping the earlier entry keeps at most one failure for each kind of call, so the latest
    // setting wins.
    std::erase_if(failures_, [call](const Failure& failure) { return failure.call == call; });
    if (code != MMSYSERR_NOERROR) {
        failures_.push_back({call, code, nullptr});
    }
}

void RecordingDriver::raiseFromCall(Call call, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    std::erase_if(failures_, [call](const Failure& failure) { return failure.call == call; });
    // The code only counts if error is null; the call then succeeds.
    failures_.push_back({call, MMSYSERR_NOERROR, std::move(error)});
}

void RecordingDriver::setCaps(int device, const MIDIOUTCAPSA& caps) {
    std::lock_guard lock(mutex_);
    // An unknown device number makes at() throw std::out_of_range, -2 included, as it wraps to a
    // huge index.
    caps_.at(static_cast<std::size_t>(device + 1)) = caps;
}

void RecordingDriver::holdLongMessages(bool hold) {
    std::lock_guard lock(mutex_);
    // Turning holding off does not release messages already queued.
    hold_ = hold;
}

void RecordingDriver::completeHeld() {
    for (const auto& [notices, header] : takeHeld(nullptr)) {
        notices->done(*header);
    }
}

int RecordingDriver::heldCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(held_.size());
}

std::vector<RecordingDriver::Record> RecordingDriver::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<DWORD> RecordingDriver::shortMessages() const {
    std::lock_guard lock(mutex_);
    std::vector<DWORD> messages;
    for (const Record& record : records_) {
        if (record.call == Call::Short) {
            messages.push_back(record.message);
        }
    }
    return messages;
}

int RecordingDriver::callCount(Call call) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                          [call](const Record& r) { return r.call == call; }));
}

void RecordingDriver::clearRecords() {
    std::lock_guard lock(mutex_);
    // Failures that were set and held messages stay in force.
    records_.clear();
}

int RecordingDriver::openConnections() const {
    std::lock_guard lock(mutex_);
    return openConnections_;
}

MMRESULT RecordingDriver::enter(Record record) {
    std::lock_guard lock(mutex_);
    const Call call = record.call;
    // Recorded before the failure is looked up, so that refused and raising calls show up too.
    records_.push_back(std::move(record));
    const auto failure = std::find_if(failures_.begin(), failures_.end(),
                                      [call](const Failure& entry) { return entry.call == call; });
    if (failure == failures_.end()) {
        return MMSYSERR_NOERROR;
    }
    if (failure->error) {
        std::rethrow_exception(failure->error);
    }
    return failure->code;
}

void RecordingDriver::held(DriverNotices& notices, MIDIHDR& header) {
    {
        // The block ends the lock before done is called below.
        std::lock_guard lock(mutex_);
        if (hold_) {
            held_.emplace_back(&notices, &header);
            return;
        }
    }
    notices.done(header);
}

std::vector<std::pair<DriverNotices*, MIDIHDR*>>
RecordingDriver::takeHeld(const DriverNotices* notices) {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<DriverNotices*, MIDIHDR*>> taken;
    // The predicate also collects: it runs once for each entry, so every match is taken once and
    // the rest stay queued.
    std::erase_if(held_, [&](const auto& entry) {
        if (notices != nullptr && entry.first != notices) {
            return false;
        }
        taken.push_back(entry);
        return true;
    });
    return taken;
}

} // namespace winmm
