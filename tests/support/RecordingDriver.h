// The recording driver: devices for tests that note every call and fail on request.
#pragma once

#include "platform/winmm/Driver.h"

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace winmm {

// A short message as a device receives it packed: status, then data1, then data2.
constexpr DWORD packed(int status, int data1, int data2) {
    return static_cast<DWORD>(status | data1 << 8 | data2 << 16);
}

// A driver for tests: named devices that send nothing anywhere but note every call, with its
// message or bytes, and answer any kind of call with a chosen result code. Safe to use from
// several threads.
class RecordingDriver : public std::enable_shared_from_this<RecordingDriver> {
public:
    enum class Call { Caps, Open, Prepare, Unprepare, Short, Long, Reset, Close };

    struct Record {
        Call call;
        int device;                      // -1 for the mapper
        DWORD message = 0;               // Short: the packed message as handed over
        std::vector<std::uint8_t> bytes; // Long: the header's bytes at the time of the call
        MIDIHDR* header = nullptr;       // Prepare, Unprepare, Long
    };

    // Makes a driver with the mapper (device -1) and the ports 0 to n-1 of these names, and
    // installs it as the device table.
    static std::shared_ptr<RecordingDriver> install(std::string mapperName,
                                                    std::vector<std::string> portNames);

    // Create with std::make_shared: the table's rows share the driver.
    RecordingDriver(std::string mapperName, std::vector<std::string> portNames);

    // Rows for a device table, all served by this driver.
    DeviceTable table();

    // Every later call of this kind, on any device, answers code without being carried out
    // (it is still recorded); MMSYSERR_NOERROR lets the calls through again.
    void failCall(Call call, MMRESULT code);
    // Every later call of this kind raises error instead of answering, as a backend that
    // broke the promise of Driver.h would (it is still recorded); failCall lifts it.
    void raiseFromCall(Call call, std::exception_ptr error);
    // The caps a device reports; by default its name, MOD_MAPPER or MOD_MIDIPORT, all channels.
    void setCaps(int device, const MIDIOUTCAPSA& caps);

    // Held long messages stay queued, as on a slow port, until completeHeld or a reset;
    // otherwise each is reported done before midiOutLongMsg returns.
    void holdLongMessages(bool hold);
    // Reports every held long message done, on the calling thread.
    void completeHeld();
    int heldCount() const;

    std::vector<Record> records() const;
    // The Short records' messages, in order.
    std::vector<DWORD> shortMessages() const;
    int callCount(Call call) const;
    void clearRecords();
    int openConnections() const;

private:
    class Device;
    class Connection;

    MMRESULT enter(Record record);
    void held(DriverNotices& notices, MIDIHDR& header);
    // Removes and returns the held headers of one connection, or of all when notices is null.
    std::vector<std::pair<DriverNotices*, MIDIHDR*>> takeHeld(const DriverNotices* notices);

    mutable std::mutex mutex_;
    std::vector<MIDIOUTCAPSA> caps_; // [0] is the mapper, [i + 1] port i
    struct Failure {
        Call call;
        MMRESULT code;
        std::exception_ptr error; // raised instead of answering code, when set
    };

    std::vector<Failure> failures_;
    std::vector<Record> records_;
    std::vector<std::pair<DriverNotices*, MIDIHDR*>> held_;
    bool hold_ = false;
    int openConnections_ = 0;
};

} // namespace winmm
