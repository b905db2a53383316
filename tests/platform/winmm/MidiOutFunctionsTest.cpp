// Tests of the midiOut functions over the recording driver.
#include "platform/winmm/Mmsystem.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RecordingDriver.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace winmm;
using Call = RecordingDriver::Call;

// Exercises the midiOut calls against a driver that records what it is told and can be made to
// refuse a call or hold long messages. A test opens a device, sends to it, and checks the answers,
// the header flags, the driver's records and the notices gathered by the callback. Those notices
// sit in one list shared by the tests and guarded by a mutex, since they may come from another
// thread. Taking them empties the list, which is also how a test discards the opening notice
// before watching for later ones.
struct Notice {
    HMIDIOUT device;
    UINT message;
    DWORD_PTR instance;
    DWORD_PTR param1;
    std::thread::id thread;
};

std::mutex noticesMutex;
std::vector<Notice> notices;

void noteNotice(HMIDIOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    std::lock_guard lock(noticesMutex);
    notices.push_back({device, message, instance, param1, std::this_thread::get_id()});
}

std::vector<Notice> takeNotices() {
    std::lock_guard lock(noticesMutex);
    return std::exchange(notices, {});
}

const auto noticeCallback = reinterpret_cast<DWORD_PTR>(&noteNotice);

// A recording mapper and two ports in place of the system's devices.
class MidiOutFunctions : public testing::Test {
protected:
    void SetUp() override {
        // The list outlives a test, so leftovers of an earlier one are dropped first.
        takeNotices();
        driver_ = RecordingDriver::install("Recorder Mapper", {"Port A", "Port B"});
    }

    void TearDown() override { installDeviceTable({}); }

    HMIDIOUT open(UINT deviceId) {
        HMIDIOUT device = nullptr;
        EXPECT_EQ(midiOutOpen(&device, deviceId, noticeCallback, 1234, CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        return device;
    }

    // A prepared header over bytes_.
    MIDIHDR prepared(HMIDIOUT device) {
        // Zeroed so that dwFlags starts clear and holds only what the calls set.
        MIDIHDR header{};
        header.lpData = bytes_;
        header.dwBufferLength = sizeof bytes_;
        EXPECT_EQ(midiOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
        // Returned by value, so the header sent later may lie at another address than the one
        // prepared: MHDR_PREPARED in dwFlags travels with the copy, and the data pointer still
        // leads to bytes_.
        return header;
    }

    std::shared_ptr<RecordingDriver> driver_;
    // The header holds only a pointer to these bytes, so they live in the fixture and not in the
    // helper that fills the header. The casts are needed because 0xF0 and 0xF7 do not fit a signed
    // char inside braces.
    char bytes_[6] = {char(0xF0), 0x7E, 0x7F, 0x09, 0x01, char(0xF7)};
};

TEST_F(MidiOutFunctions, CountsPortsAndReportsEachDevicesCaps) {
    // The mapper is not counted; it is reached by its own id, while 0 and 1 are the ports.
    EXPECT_EQ(midiOutGetNumDevs(), 2u);
    MIDIOUTCAPSA caps{};
    ASSERT_EQ(midiOutGetDevCapsA(MIDI_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Recorder Mapper");
    EXPECT_EQ(caps.wTechnology, MOD_MAPPER);
    ASSERT_EQ(midiOutGetDevCapsA(1, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Port B");

    EXPECT_EQ(midiOutGetDevCapsA(2, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    // A size one byte short counts as a bad parameter, not as a request for part of the record.
    EXPECT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiOutGetDevCapsA(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);

    driver_->failCall(Call::Caps, MMSYSERR_NODRIVER);
    EXPECT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NODRIVER);
    EXPECT_STREQ(caps.szPname, "Port B") << "a failed call must leave the record alone";
}

TEST_F(MidiOutFunctions, OpenAndCloseNotifyTheCallbackWithTheInstance) {
    HMIDIOUT device = open(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(driver_->openConnections(), 1);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(driver_->openConnections(), 0);

    const auto seen = takeNotices();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, MOM_OPEN);
    EXPECT_EQ(seen[1].message, MOM_CLOSE);
    for (const Notice& notice : seen) {
        EXPECT_EQ(notice.device, device);
        EXPECT_EQ(notice.instance, 1234u);
    }

    // The handle is dead now, and every call says so.
    EXPECT_EQ(midiOutClose(device), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutShortMsg(device, 0x90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutReset(device), MMSYSERR_INVALHANDLE);
    MIDIHDR header{};
    EXPECT_EQ(midiOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutUnprepareHeader(nullptr, &header, sizeof header), MMSYSERR_INVALHANDLE);
}

// One refused open. withHandle false passes a null address for the handle; driverAnswer is what
// the driver replies if it is asked, with 0 meaning success; expected is the code midiOutOpen has
// to return.
struct OpenCase : ringscribe::test::NamedCase {
    bool withHandle;
    UINT deviceId;
    DWORD_PTR callback;
    DWORD flags;
    MMRESULT driverAnswer;
    MMRESULT expected;
};

class RefusedOpen : public MidiOutFunctions, public testing::WithParamInterface<OpenCase> {};

TEST_P(RefusedOpen, AnswersTheCodeAndLeavesNothingOpen) {
    const OpenCase& row = GetParam();
    // In rows with a driverAnswer of 0 the driver would accept, so the refusal has to come from
    // midiOutOpen's own checks.
    driver_->failCall(Call::Open, row.driverAnswer);
    HMIDIOUT device = nullptr;
    EXPECT_EQ(
        midiOutOpen(row.withHandle ? &device : nullptr, row.deviceId, row.callback, 0, row.flags),
        row.expected);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(driver_->openConnections(), 0);
    EXPECT_TRUE(takeNotices().empty()) << "no MOM_OPEN for a failed open";
}

// 0xFFFFFFFE is one below MIDI_MAPPER: a single id means the mapper, not the whole range that is
// negative when signed. The other bad id, 2, is the first past the two ports. The last row has
// valid arguments, so the driver's own code has to come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOpen,
    testing::Values(
        OpenCase{"NoHandleAddress", false, 0, noticeCallback, CALLBACK_FUNCTION, 0,
                 MMSYSERR_INVALPARAM},
        OpenCase{"UnknownCallbackKind", true, 0, noticeCallback, 0x50000, 0, MMSYSERR_INVALFLAG},
        OpenCase{"FunctionWithoutAddress", true, 0, 0, CALLBACK_FUNCTION, 0, MMSYSERR_INVALPARAM},
        OpenCase{"DeviceBeyondTheTable", true, 2, noticeCallback, CALLBACK_FUNCTION, 0,
                 MMSYSERR_BADDEVICEID},
        OpenCase{"DeviceMinusTwo", true, 0xFFFFFFFE, noticeCallback, CALLBACK_FUNCTION, 0,
                 MMSYSERR_BADDEVICEID},
        OpenCase{"DriverRefuses", true, MIDI_MAPPER, noticeCallback, CALLBACK_FUNCTION,
                 MMSYSERR_ALLOCATED, MMSYSERR_ALLOCATED}),
    ringscribe::test::CaseName());

TEST_F(MidiOutFunctions, ShortMessagesReachTheDeviceAsPackedAndStrayStatusIsDropped) {
    HMIDIOUT device = open(MIDI_MAPPER);
    // The status is the low byte: 0x00643C90 is status 0x90 with data 0x3C and 0x64. Dropped
    // messages are answered with MMSYSERR_NOERROR too, so the caller cannot tell them from sent
    // ones.
    for (DWORD message :
         {0x00643C90u, 0x0000057Fu, 0x00000CC0u, 0x000000F0u, 0x000000F7u, 0x000000FEu}) {
        EXPECT_EQ(midiOutShortMsg(device, message), MMSYSERR_NOERROR);
    }
    // 0x7F is a data byte, F0 and F7 frame system exclusive: none begins a short message.
    EXPECT_EQ(driver_->shortMessages(), (std::vector<DWORD>{0x00643C90u, 0x00000CC0u, 0xFEu}));
    // The message went to the mapper, which the recorder files under -1.
    EXPECT_EQ(driver_->records().front().device, -1);

    driver_->failCall(Call::Short, MIDIERR_NOTREADY);
    EXPECT_EQ(midiOutShortMsg(device, 0x90), MIDIERR_NOTREADY);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(MidiOutFunctions, LongMessageIsQueuedUntilTheDriverReportsItFromItsThread) {
    driver_->holdLongMessages(true);
    HMIDIOUT device = open(1);
    MIDIHDR header{};
    header.lpData = bytes_;
    header.dwBufferLength = sizeof bytes_;
    EXPECT_EQ(midiOutLongMsg(device, &header, sizeof header), MIDIERR_UNPREPARED);
    header = prepared(device);
    EXPECT_EQ(header.dwFlags, MHDR_PREPARED);
    EXPECT_EQ(midiOutLongMsg(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags, MHDR_PREPARED | MHDR_INQUEUE);
    EXPECT_EQ(driver_->records().back().bytes,
              std::vector<std::uint8_t>({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));

    // While the driver holds it, the header and the device are not to be let go.
    EXPECT_EQ(midiOutLongMsg(device, &header, sizeof header), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiOutUnprepareHeader(device, &header, sizeof header), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiOutClose(device), MIDIERR_STILLPLAYING);

    takeNotices();
    std::thread driverThread([this] { driver_->completeHeld(); });
    // Read before the join, after which get_id no longer names the thread.
    const std::thread::id driverId = driverThread.get_id();
    driverThread.join();
    const auto seen = takeNotices();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, MOM_DONE);
    EXPECT_EQ(seen[0].param1, reinterpret_cast<DWORD_PTR>(&header));
    // The callback runs directly on the thread that completed the message and is not passed to the
    // one that opened the device.
    EXPECT_EQ(seen[0].thread, driverId);
    // MHDR_INQUEUE has given way to MHDR_DONE; MHDR_PREPARED stays until the owner unprepares the
    // header, which in turn leaves MHDR_DONE set.
    EXPECT_EQ(header.dwFlags, MHDR_PREPARED | MHDR_DONE);

    EXPECT_EQ(midiOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags, MHDR_DONE);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

// The instance of holdDoneNotice: the driver's thread stays inside the MOM_DONE notice, as
// inside an owner's slow callback, until the test lets it go. Waits are bounded so that a
// failing run still ends.
struct HeldNotice {
    static constexpr std::chrono::seconds bound{10};
    // Released by the callback once it runs, so the test knows the notice is under way.
    std::binary_semaphore entered{0};
    std::binary_semaphore release{0};
    // False if the wait ran out. The driver's thread writes it and the test reads it after the
    // join, so it needs no lock.
    bool released = false;
};

void holdDoneNotice(HMIDIOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    // The opening and closing notices come here too, before midiOutOpen and midiOutClose return;
    // waiting in them would stall the test until the bound ran out.
    if (message != MOM_DONE) {
        return;
    }
    auto* held = reinterpret_cast<HeldNotice*>(instance);
    held->entered.release();
    held->released = held->release.try_acquire_for(HeldNotice::bound);
}

TEST_F(MidiOutFunctions, CloseIsRefusedWhileTheDoneNoticeIsStillRunning) {
    driver_->holdLongMessages(true);
    HeldNotice held;
    HMIDIOUT device = nullptr;
    ASSERT_EQ(midiOutOpen(&device, 0, reinterpret_cast<DWORD_PTR>(&holdDoneNotice),
                          reinterpret_cast<DWORD_PTR>(&held), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    MIDIHDR header = prepared(device);
    ASSERT_EQ(midiOutLongMsg(device, &header, sizeof header), MMSYSERR_NOERROR);

    std::thread driverThread([this] { driver_->completeHeld(); });
    // Kept in a variable and asserted only after the join: leaving the test earlier would destroy
    // a joinable std::thread, which ends the whole process.
    const bool entered = held.entered.try_acquire_for(HeldNotice::bound);
    // The notice still reads its instance, which the owner frees once its close succeeds.
    const MMRESULT closeDuringNotice = midiOutClose(device);
    held.release.release();
    driverThread.join();

    ASSERT_TRUE(entered) << "the driver's thread never reached the notice";
    EXPECT_TRUE(held.released);
    EXPECT_EQ(closeDuringNotice, MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiOutUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR) << "the notice has returned";
}

TEST_F(MidiOutFunctions, ResetHandsBackEveryQueuedMessageBeforeReturning) {
    driver_->holdLongMessages(true);
    HMIDIOUT device = open(0);
    MIDIHDR first = prepared(device);
    MIDIHDR second = prepared(device);
    ASSERT_EQ(midiOutLongMsg(device, &first, sizeof first), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(device, &second, sizeof second), MMSYSERR_NOERROR);
    takeNotices();

    EXPECT_EQ(midiOutReset(device), MMSYSERR_NOERROR);
    // Taken straight after the reset, without waiting: both MOM_DONE notices must have come by the
    // time it returns, in the order the messages were queued.
    const auto seen = takeNotices();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].param1, reinterpret_cast<DWORD_PTR>(&first));
    EXPECT_EQ(seen[1].param1, reinterpret_cast<DWORD_PTR>(&second));
    EXPECT_EQ(driver_->heldCount(), 0);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(MidiOutFunctions, RefusedLongMessageStaysPreparedAndOutOfTheQueue) {
    HMIDIOUT device = open(0);
    MIDIHDR header = prepared(device);
    driver_->failCall(Call::Long, MMSYSERR_NOMEM);
    EXPECT_EQ(midiOutLongMsg(device, &header, sizeof header), MMSYSERR_NOMEM);
    // A refusal by the driver must not leave MHDR_INQUEUE set: no MOM_DONE will follow to clear
    // it, and the header would seem to be playing for good.
    EXPECT_EQ(header.dwFlags, MHDR_PREPARED);
    EXPECT_TRUE(takeNotices().size() == 1u) << "only MOM_OPEN, no MOM_DONE";
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR) << "nothing is queued";

    driver_->failCall(Call::Prepare, MMSYSERR_NOMEM);
    device = open(0);
    MIDIHDR unprepared{};
    unprepared.lpData = bytes_;
    unprepared.dwBufferLength = sizeof bytes_;
    EXPECT_EQ(midiOutPrepareHeader(device, &unprepared, sizeof unprepared), MMSYSERR_NOMEM);
    // MHDR_PREPARED appears only after the driver has agreed.
    EXPECT_EQ(unprepared.dwFlags, 0u);
    unprepared.dwBufferLength = 0;
    EXPECT_EQ(midiOutPrepareHeader(device, &unprepared, sizeof unprepared), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiOutClose(device), MMSYSERR_NOERROR);
}

TEST(MidiOutErrorText, EveryCodeTheDevicesAnswerHasItsOwnText) {
    std::vector<std::string> texts;
    for (MMRESULT code :
         {MMSYSERR_ERROR, MMSYSERR_BADDEVICEID, MMSYSERR_NOTENABLED, MMSYSERR_ALLOCATED,
          MMSYSERR_INVALHANDLE, MMSYSERR_NODRIVER, MMSYSERR_NOMEM, MMSYSERR_NOTSUPPORTED,
          MMSYSERR_BADERRNUM, MMSYSERR_INVALFLAG, MMSYSERR_INVALPARAM, MIDIERR_UNPREPARED,
          MIDIERR_STILLPLAYING, MIDIERR_NOTREADY, MIDIERR_NODEVICE, MIDIERR_NOSOUNDFONT,
          MIDIERR_NOAUDIO}) {
        char text[128];
        ASSERT_EQ(midiOutGetErrorTextA(code, text, sizeof text), MMSYSERR_NOERROR) << code;
        EXPECT_GT(std::strlen(text), 10u) << code;
        texts.emplace_back(text);
    }
    // unique drops only adjacent repeats, so the texts are sorted first; if it returns the end,
    // nothing was dropped and all 17 differ.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end()) << "two codes share a text";
}

TEST(MidiOutErrorText, UnknownCodeSmallBufferAndNoBuffer) {
    char text[128] = "untouched";
    EXPECT_EQ(midiOutGetErrorTextA(12345, text, sizeof text), MMSYSERR_BADERRNUM);
    // Lies just past the start of the MIDIERR range yet has no text: being in the range is not
    // enough.
    EXPECT_EQ(midiOutGetErrorTextA(MIDIERR_BASE + 2, text, sizeof text), MMSYSERR_BADERRNUM);
    EXPECT_STREQ(text, "untouched");

    char small[8];
    ASSERT_EQ(midiOutGetErrorTextA(MIDIERR_NOAUDIO, small, sizeof small), MMSYSERR_NOERROR);
    // Eight bytes hold seven characters and the terminator; a shortened text still counts as
    // success.
    EXPECT_STREQ(small, "No audi");
    EXPECT_EQ(midiOutGetErrorTextA(MIDIERR_NOAUDIO, nullptr, 128), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiOutGetErrorTextA(MIDIERR_NOAUDIO, small, 0), MMSYSERR_INVALPARAM);
}

// The length counts the status byte itself; 0 marks a byte that cannot begin a short message.
struct LengthCase : ringscribe::test::NamedCase {
    std::uint8_t status;
    int length;
};

class ShortMessageLength : public testing::TestWithParam<LengthCase> {};

TEST_P(ShortMessageLength, MatchesTheStatus) {
    EXPECT_EQ(shortMessageLength(GetParam().status), GetParam().length);
}

// From 0x80 to 0xEF the high four bits decide and the low four are the channel, so 0x9F is as long
// as 0x90. From 0xF0 up the whole byte decides: 0xF1 takes one data byte, 0xF2 two, 0xF6 none.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ShortMessageLength,
    testing::Values(LengthCase{"DataByte", 0x7F, 0}, LengthCase{"NoteOff", 0x80, 3},
                    LengthCase{"NoteOnChannel16", 0x9F, 3}, LengthCase{"KeyPressure", 0xA0, 3},
                    LengthCase{"Controller", 0xB3, 3}, LengthCase{"ProgramChange", 0xC0, 2},
                    LengthCase{"ChannelPressure", 0xDF, 2}, LengthCase{"PitchBend", 0xE0, 3},
                    LengthCase{"SysexStart", 0xF0, 0}, LengthCase{"TimeCode", 0xF1, 2},
                    LengthCase{"SongPosition", 0xF2, 3}, LengthCase{"SongSelect", 0xF3, 2},
                    LengthCase{"TuneRequest", 0xF6, 1}, LengthCase{"SysexEnd", 0xF7, 0},
                    LengthCase{"Clock", 0xF8, 1}, LengthCase{"SystemReset", 0xFF, 1}),
    ringscribe::test::CaseName());

} // namespace
