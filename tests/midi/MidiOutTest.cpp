// Tests of TMidiOutput over the recording driver, the synthesizer and this machine.
#include "midi/MidiOut.h"

#include "midi/PinnedMemory.h"
#include "platform/winapi/Kernel.h"
#include "platform/winmm/SynthDevice.h"
#include "tests/platform/winmm/SynthLoad.h"
#include "tests/support/NamedCase.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/RecordingDriver.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

using namespace ringscribe;
using Call = winmm::RecordingDriver::Call;

// Raises the expected EmidioutputError text, or fails.
#define EXPECT_MIDI_ERROR(statement, text)                                                         \
    try {                                                                                          \
        statement;                                                                                 \
        ADD_FAILURE() << "no EmidioutputError from " #statement;                                   \
    } catch (const EmidioutputError& error) {                                                      \
        EXPECT_EQ(error.message(), text);                                                          \
    }

// A TMidiOutput over a recording mapper and three ports, two of them of the same name.
class MidiOutput : public testing::Test {
protected:
    // The mapper has number -1 and the ports 0, 1 and 2, so Port A exists as both 0 and 2. The
    // driver is in place before the component is made, and its records then show every call the
    // component causes.
    void SetUp() override {
        driver_ =
            winmm::RecordingDriver::install("Recorder Mapper", {"Port A", "Port B", "Port A"});
        output_ = std::make_unique<TMidiOutput>(nullptr);
    }

    // The order matters. The component goes first, while its driver is still installed and can
    // take the closing calls. Then waiting notices are delivered, and the allocation filter is
    // lifted so that it cannot reach later tests. The block count comes last, when everything that
    // could free a block has run.
    void TearDown() override {
        output_.reset();
        QCoreApplication::sendPostedEvents();
        winapi::hooks::setGlobalAllocFilter({});
        winmm::installDeviceTable({});
        EXPECT_EQ(winapi::hooks::liveGlobalBlocks(), liveAtStart_) << "a pinned block leaked";
    }

    // A failed ASSERT leaves only this helper, not the calling test, which would then go on with a
    // closed device.
    void openMapper() {
        output_->setDeviceID(-1);
        ASSERT_TRUE(output_->OpenDevice());
    }

    // Taken when the fixture is constructed, before SetUp, so the tests compare differences and do
    // not depend on blocks that existed earlier.
    int liveAtStart_ = winapi::hooks::liveGlobalBlocks();
    std::shared_ptr<winmm::RecordingDriver> driver_;
    std::unique_ptr<TMidiOutput> output_;
};

TEST_F(MidiOutput, NewComponentIsClosedWithNothingSelected) {
    EXPECT_EQ(output_->portState(), TPortState::closed);
    EXPECT_EQ(output_->DeviceID(), 0);
    EXPECT_EQ(output_->ProductName(), "");
    // The count covers the three ports and leaves out the mapper. The highest number that can be
    // selected is therefore 2.
    EXPECT_EQ(output_->deviceCount(), 3);
    EXPECT_EQ(output_->callbackBlock(), nullptr);
    // The window exists from construction on, whereas the control block is made only by
    // OpenDevice, which writes this window's handle into it.
    EXPECT_NE(output_->windowHandle(), nullptr);
    EXPECT_FALSE(output_->CloseDevice());
    EXPECT_TRUE(driver_->records().empty())
        << "construction and closing a closed device ask nothing";
}

TEST_F(MidiOutput, SelectingByNumberTakesNameAndCapabilities) {
    winmm::MIDIOUTCAPSA caps{};
    caps.vDriverVersion = 0x0A0B;
    winmm::setProductName(caps, "Tuned Mapper");
    // Only the low byte becomes the device kind: 0x1207 & 0xFF is 0x07. The high byte is set here
    // so that a missing mask would show.
    caps.wTechnology = 0x1207;
    caps.wVoices = 24;
    caps.wNotes = 48;
    caps.wChannelMask = 0x00FF;
    caps.dwSupport = 0x0C;
    driver_->setCaps(-1, caps);

    output_->setDeviceID(-1);
    EXPECT_EQ(output_->DeviceID(), -1);
    EXPECT_EQ(output_->ProductName(), "Tuned Mapper");
    EXPECT_EQ(output_->driverRelease(), 0x0A0Bu);
    EXPECT_EQ(output_->deviceKind(), 0x07) << "the low byte of wTechnology";
    EXPECT_EQ(output_->voiceCount(), 24);
    EXPECT_EQ(output_->noteCount(), 48);
    EXPECT_EQ(output_->channelBits(), 0x00FF);
    EXPECT_EQ(output_->supportBits(), 0x0Cu);

    output_->setDeviceID(1);
    EXPECT_EQ(output_->ProductName(), "Port B");
    EXPECT_EQ(output_->deviceKind(), winmm::MOD_MIDIPORT);
}

struct DeviceIdCase : test::NamedCase {
    int id;
};

// MidiOutput is already a testing::Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class InvalidDeviceId : public MidiOutput, public testing::WithParamInterface<DeviceIdCase> {};

TEST_P(InvalidDeviceId, IsRefusedAndChangesNothing) {
    output_->setDeviceID(1);
    // Selecting device 1 has itself read capabilities. Clearing the records makes the zero below
    // prove that a bad number is refused before the driver is asked.
    driver_->clearRecords();
    EXPECT_MIDI_ERROR(output_->setDeviceID(GetParam().id), "Invalid device ID");
    EXPECT_EQ(output_->DeviceID(), 1);
    EXPECT_EQ(output_->ProductName(), "Port B");
    EXPECT_EQ(driver_->callCount(Call::Caps), 0);
}

INSTANTIATE_TEST_SUITE_P(Numbers, InvalidDeviceId,
                         testing::Values(DeviceIdCase{"DeviceCount", 3},
                                         DeviceIdCase{"MinusTwo", -2},
                                         DeviceIdCase{"FarBeyond", 1000000}),
                         test::CaseName());

// The number is stored before the capabilities are read. If that read fails, DeviceID already says
// 0 while ProductName still belongs to device 1, so a caller that catches the error must not treat
// the two as a pair.
TEST_F(MidiOutput, FailedCapsKeepTheNewNumberAndTheOldName) {
    output_->setDeviceID(1);
    driver_->failCall(Call::Caps, winmm::MMSYSERR_NODRIVER);
    EXPECT_MIDI_ERROR(output_->setDeviceID(0), TMidiOutput::ResultText(winmm::MMSYSERR_NODRIVER));
    EXPECT_EQ(output_->DeviceID(), 0);
    EXPECT_EQ(output_->ProductName(), "Port B");
    EXPECT_EQ(output_->lastResult(), winmm::MMSYSERR_NODRIVER);
}

TEST_F(MidiOutput, SelectingByNameTakesTheMapperFirstThenTheLowestNumber) {
    output_->setProductName("Port A");
    EXPECT_EQ(output_->DeviceID(), 0);
    output_->setProductName("Recorder Mapper");
    EXPECT_EQ(output_->DeviceID(), -1);

    // Giving the mapper the name of device 1 makes two matches, which shows that the search begins
    // at -1 and not at 0.
    winmm::MIDIOUTCAPSA caps{};
    winmm::setProductName(caps, "Port B");
    driver_->setCaps(-1, caps);
    driver_->clearRecords();
    output_->setProductName("Port B");
    EXPECT_EQ(output_->DeviceID(), -1) << "the mapper wins over device 1 of the same name";

    // Port is only the beginning of the installed names. The whole name has to match, and a search
    // without a match leaves the former selection in place.
    EXPECT_MIDI_ERROR(output_->setProductName("Port"), "MIDI output Device Port not installed");
    EXPECT_EQ(output_->DeviceID(), -1);
    EXPECT_EQ(output_->ProductName(), "Port B");
}

TEST_F(MidiOutput, SearchByNameAsksTheDevicesInOrderAndStopsAtAFailure) {
    output_->setProductName("Port B");
    std::vector<int> asked;
    for (const auto& record : driver_->records()) {
        asked.push_back(record.device);
    }
    // The search stops at device 1, then the selection reads its capabilities again.
    EXPECT_EQ(asked, (std::vector<int>{-1, 0, 1, 1}));

    // The search begins with the mapper, and its first failing query ends it with the driver's own
    // text. Port A at number 0 is never reached, and device 1 stays selected.
    driver_->failCall(Call::Caps, winmm::MIDIERR_NODEVICE);
    EXPECT_MIDI_ERROR(output_->setProductName("Port A"),
                      TMidiOutput::ResultText(winmm::MIDIERR_NODEVICE));
    EXPECT_EQ(output_->DeviceID(), 1);
}

// A name set between beginLoading and endLoading is neither stored nor looked up later. That is
// why a port that does not exist raises no error here and the driver sees no call.
TEST_F(MidiOutput, NameIsIgnoredWhileLoading) {
    output_->beginLoading();
    output_->setProductName("No Such Port");
    output_->endLoading();
    EXPECT_EQ(output_->ProductName(), "");
    EXPECT_TRUE(driver_->records().empty());
}

TEST_F(MidiOutput, SelectionWhileOpenIsRefused) {
    openMapper();
    EXPECT_MIDI_ERROR(output_->setDeviceID(0), "Change to DeviceID while device was open");
    EXPECT_MIDI_ERROR(output_->setProductName("Port A"),
                      "Change to ProductName while device was open");
    EXPECT_EQ(output_->DeviceID(), -1);
    EXPECT_EQ(output_->ProductName(), "Recorder Mapper");
}

TEST_F(MidiOutput, OpenCloseAndOpenAgainReuseTheControlBlock) {
    openMapper();
    const TCallbackBlock* block = output_->callbackBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->notifyWindow, output_->windowHandle());
    // A lock count of 1 shows that the block is pinned. The driver gets its address as callback
    // data, so it must not move while the device is open.
    EXPECT_EQ(winapi::GlobalFlags(block->blockMemory) & winapi::GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(output_->portState(), TPortState::open);

    EXPECT_TRUE(output_->CloseDevice());
    EXPECT_EQ(output_->portState(), TPortState::closed);
    EXPECT_EQ(output_->callbackBlock(), block) << "the block outlives the close";
    EXPECT_TRUE(output_->OpenDevice());
    EXPECT_EQ(output_->callbackBlock(), block);
    // One block more than at the start, after two opens, means the second open allocated nothing
    // new.
    EXPECT_EQ(winapi::hooks::liveGlobalBlocks(), liveAtStart_ + 1);
    EXPECT_EQ(driver_->callCount(Call::Open), 2);
}

TEST_F(MidiOutput, RefusedOpenAnswersFalseAndReleasesTheBlock) {
    output_->setDeviceID(0);
    driver_->failCall(Call::Open, winmm::MMSYSERR_ALLOCATED);
    EXPECT_FALSE(output_->OpenDevice());
    EXPECT_EQ(output_->portState(), TPortState::closed);
    EXPECT_EQ(output_->lastResult(), winmm::MMSYSERR_ALLOCATED);
    EXPECT_EQ(output_->callbackBlock(), nullptr);
    // The block is allocated before the driver is asked to open, so a refusal has to give it back.
    // Otherwise each failed attempt would leave one behind.
    EXPECT_EQ(winapi::hooks::liveGlobalBlocks(), liveAtStart_);

    TMyMidiEvent event;
    event.status = 0x90;
    // The open state is checked before the message is packed, so the driver sees no short message
    // at all.
    EXPECT_MIDI_ERROR(output_->SendEvent(event), "MIDI Output device not open");
    EXPECT_EQ(driver_->callCount(Call::Short), 0);
}

// The filter turns down every global allocation, so the control block cannot be made. OpenDevice
// reports this through its result and lastResult, not by raising an error, and never reaches the
// driver.
TEST_F(MidiOutput, OpenWithoutMemoryForTheBlockAnswersFalseWithoutAskingTheDriver) {
    winapi::hooks::setGlobalAllocFilter([](winapi::UINT, std::size_t) { return false; });
    EXPECT_FALSE(output_->OpenDevice());
    EXPECT_EQ(output_->lastResult(), winmm::MMSYSERR_NOMEM);
    EXPECT_EQ(driver_->callCount(Call::Open), 0);
}

// The driver holds the address of the control block for as long as the device is open. A second
// open that replaced or freed the block would leave the driver with a dead address, so the call
// returns false before anything is touched.
TEST_F(MidiOutput, SecondOpenWhileOpenFailsAndKeepsTheBlockTheDeviceUses) {
    openMapper();
    const TCallbackBlock* block = output_->callbackBlock();
    EXPECT_FALSE(output_->OpenDevice());
    EXPECT_EQ(output_->callbackBlock(), block);
    EXPECT_EQ(output_->portState(), TPortState::open);
    EXPECT_EQ(driver_->callCount(Call::Open), 1);
    output_->SendShort(0xC0, 5, 0);
    // The status is the lowest byte and the first data byte comes next: 0xC0 | 5 << 8 is 0x05C0.
    EXPECT_EQ(driver_->shortMessages(), std::vector<winmm::DWORD>{0x05C0});
}

TEST_F(MidiOutput, SendShortPacksStatusThenDataBytes) {
    openMapper();
    output_->SendShort(0x90, 60, 100);
    TMyMidiEvent event;
    event.status = 0x80;
    event.data1 = 0x3C;
    event.data2 = 0x40;
    output_->SendEvent(event);
    // 60 is 0x3C and 100 is 0x64, so the first message is 0x90 | 0x3C << 8 | 0x64 << 16 =
    // 0x00643C90. SendEvent packs the fields of an event in the same way.
    EXPECT_EQ(driver_->shortMessages(), (std::vector<winmm::DWORD>{0x00643C90, 0x00403C80}));

    driver_->failCall(Call::Short, winmm::MIDIERR_NOTREADY);
    EXPECT_MIDI_ERROR(output_->SendShort(0x90, 60, 100),
                      TMidiOutput::ResultText(winmm::MIDIERR_NOTREADY));
    EXPECT_EQ(output_->lastResult(), winmm::MIDIERR_NOTREADY);
}

TEST_F(MidiOutput, LongMessageLivesUntilTheDriverReportsItThenOnmidioutputFires) {
    openMapper();
    // The driver keeps long messages until completeHeld, which lets the test look at the time
    // between sending and completion.
    driver_->holdLongMessages(true);
    std::vector<vcl::TComponent*> senders;
    output_->setOnmidioutput([&senders](vcl::TComponent* sender) { senders.push_back(sender); });

    TMyMidiEvent event;
    event.longLength = 6;
    event.longData = std::make_unique<std::uint8_t[]>(6);
    const std::uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    std::copy(std::begin(reset), std::end(reset), event.longData.get());
    output_->SendEvent(event);
    // The caller's buffer is freed while the driver still holds the message. This is allowed
    // because the component sends from a pinned block of its own.
    event.longData.reset();

    const auto records = driver_->records();
    ASSERT_EQ(records.back().call, Call::Long);
    EXPECT_EQ(records.back().bytes, std::vector<std::uint8_t>(std::begin(reset), std::end(reset)));
    EXPECT_EQ(winapi::hooks::liveGlobalBlocks(), liveAtStart_ + 3) << "block, header, data";

    // The driver reports from its own thread; the notice reaches the component through its window.
    std::thread driverThread([this] { driver_->completeHeld(); });
    // The join guarantees that the driver has reported before the next check. An empty list then
    // means the notice is waiting in the event queue, not that it has yet to be sent.
    driverThread.join();
    EXPECT_TRUE(senders.empty()) << "nothing happens before the window's message is handled";
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(senders, std::vector<vcl::TComponent*>{output_.get()});
    // The header is unprepared when the window handles the notice, on the thread that runs the
    // event loop and not on the driver's thread.
    EXPECT_EQ(driver_->callCount(Call::Unprepare), 1);
    EXPECT_EQ(winapi::hooks::liveGlobalBlocks(), liveAtStart_ + 1) << "header and data released";
    EXPECT_TRUE(output_->CloseDevice());
}

struct LongFailure : ringscribe::test::NamedCase {
    Call failing;
    // The unprepare calls expected after the failure. If preparing failed there is nothing to
    // undo, so 0. If the send was refused, the header was already prepared and has to be undone
    // once.
    int unprepares;
};

class FailedLongMessage : public MidiOutput, public testing::WithParamInterface<LongFailure> {};

TEST_P(FailedLongMessage, RaisesTheTextAndReleasesItsHeader) {
    openMapper();
    driver_->failCall(GetParam().failing, winmm::MMSYSERR_NOMEM);
    const std::uint8_t bytes[] = {0xF0, 0x01, 0xF7};
    EXPECT_MIDI_ERROR(output_->SendLong(bytes, 3), TMidiOutput::ResultText(winmm::MMSYSERR_NOMEM));
    EXPECT_EQ(driver_->callCount(Call::Unprepare), GetParam().unprepares);
    EXPECT_EQ(winapi::hooks::liveGlobalBlocks(), liveAtStart_ + 1) << "only the control block";
    EXPECT_TRUE(output_->CloseDevice()) << "nothing stays queued";
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedLongMessage,
                         testing::Values(LongFailure{"Prepare", Call::Prepare, 0},
                                         LongFailure{"Send", Call::Long, 1}),
                         ringscribe::test::CaseName());

TEST_F(MidiOutput, EmptyLongMessageIsRefusedAndNothingIsSent) {
    openMapper();
    // Selecting and opening the device were recorded too. Clearing them lets the empty list below
    // prove that the length is checked before a header is prepared.
    driver_->clearRecords();
    const std::uint8_t byte = 0xF0;
    EXPECT_MIDI_ERROR(output_->SendLong(&byte, 0), "MIDI long message without data");
    EXPECT_TRUE(driver_->records().empty());
}

TEST_F(MidiOutput, RefusedCloseKeepsTheDeviceOpen) {
    openMapper();
    driver_->failCall(Call::Close, winmm::MMSYSERR_ERROR);
    EXPECT_MIDI_ERROR(output_->CloseDevice(), TMidiOutput::ResultText(winmm::MMSYSERR_ERROR));
    // A refused close leaves the state open and the connection usable, as the next send shows, so
    // the caller can simply try again.
    EXPECT_EQ(output_->portState(), TPortState::open);
    output_->SendShort(0x90, 1, 2);
    // Setting the result to no error ends the failure, so the second close goes through and the
    // teardown finds no block left over.
    driver_->failCall(Call::Close, winmm::MMSYSERR_NOERROR);
    EXPECT_TRUE(output_->CloseDevice());
}

TEST_F(MidiOutput, DestroyingAnOpenComponentClosesTheDevice) {
    openMapper();
    output_.reset();
    EXPECT_EQ(driver_->records().back().call, Call::Close);
    // No long message is outstanding, so there is nothing to fetch back and the component closes
    // without a reset.
    EXPECT_EQ(driver_->callCount(Call::Reset), 0);
    EXPECT_EQ(driver_->openConnections(), 0);
}

TEST_F(MidiOutput, DestroyingWhileTheDriverHoldsALongMessageResetsThenClosesAndFreesAll) {
    openMapper();
    driver_->holdLongMessages(true);
    int completions = 0;
    output_->setOnmidioutput([&completions](vcl::TComponent*) { ++completions; });
    const std::uint8_t bytes[] = {0xF0, 0x01, 0xF7};
    output_->SendLong(bytes, 3);
    output_->SendLong(bytes, 3);

    output_.reset();
    QCoreApplication::sendPostedEvents();
    const auto records = driver_->records();
    ASSERT_GE(records.size(), 2u);
    // The reset makes the driver give up both held messages. It has to come before the close,
    // because winmm refuses to close a device that still has buffers queued. These are the last
    // two calls, with nothing between them.
    EXPECT_EQ(records[records.size() - 2].call, Call::Reset);
    EXPECT_EQ(records.back().call, Call::Close);
    EXPECT_EQ(driver_->heldCount(), 0);
    EXPECT_EQ(completions, 0) << "the component is gone; its notices with it";
    // The fixture checks that every pinned block was freed.
}

// How the driver fails the component's last calls while it is destroyed.
struct DriverFailure : ringscribe::test::NamedCase {
    Call failing;
    std::function<void(winmm::RecordingDriver& driver, Call call)> breakCall;
};

class DestroyedOverAFailingDriver : public MidiOutput,
                                    public testing::WithParamInterface<DriverFailure> {};

TEST_P(DestroyedOverAFailingDriver, NothingEscapesAndTheDriverKeepsWhatItCanReach) {
    openMapper();
    driver_->holdLongMessages(true);
    const std::uint8_t bytes[] = {0xF0, 0x01, 0xF7};
    output_->SendLong(bytes, 3);
    // The handle, the control block and the header are noted now, because the component that knows
    // them is gone when the test cleans up. They are still valid then only because the component
    // leaves them allocated.
    const winmm::HMIDIOUT device = output_->outputHandle();
    const TCallbackBlock* block = output_->callbackBlock();
    winmm::MIDIHDR* header = driver_->records().back().header;
    GetParam().breakCall(*driver_, GetParam().failing);

    output_.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(driver_->records().back().call, GetParam().failing);
    // The connection is still open, so the driver may yet use the control block and the header.
    // Leaving all three blocks allocated costs some memory, but freeing them would let a late
    // callback read released memory.
    EXPECT_EQ(driver_->openConnections(), 1);
    EXPECT_EQ(winapi::hooks::liveGlobalBlocks(), liveAtStart_ + 3) << "block, header, data";

    // The driver finishes with what it was left: a held message calls back with the control
    // block, the header is still prepared. Then the test frees what the component could not.
    driver_->failCall(GetParam().failing, winmm::MMSYSERR_NOERROR);
    // The cleanup follows the order of use: complete the message, unprepare its header, free the
    // header, close the device. The control block goes last, since the callback works on it.
    driver_->completeHeld();
    EXPECT_EQ(winmm::midiOutUnprepareHeader(device, header, sizeof *header),
              winmm::MMSYSERR_NOERROR);
    // The header's dwUser holds the address of the TMyMidiHdr it belongs to. Deleting that object
    // releases the header and data blocks, which the teardown's count confirms.
    delete reinterpret_cast<TMyMidiHdr*>(header->dwUser);
    EXPECT_EQ(winmm::midiOutClose(device), winmm::MMSYSERR_NOERROR);
    FreePinnedBlock(block->blockMemory);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DestroyedOverAFailingDriver,
    testing::Values(DriverFailure{"CloseRefused", Call::Close,
                                  [](winmm::RecordingDriver& driver, Call call) {
                                      driver.failCall(call, winmm::MMSYSERR_ERROR);
                                  }},
                    DriverFailure{"CloseRaisesAStandardError", Call::Close,
                                  [](winmm::RecordingDriver& driver, Call call) {
                                      driver.raiseFromCall(
                                          call, std::make_exception_ptr(std::bad_alloc()));
                                  }},
                    DriverFailure{"CloseRaisesSomethingElse", Call::Close,
                                  [](winmm::RecordingDriver& driver, Call call) {
                                      // An int is no std::exception, so a handler for that type
                                      // alone would let it pass. An exception that leaves a
                                      // destructor normally ends the program.
                                      driver.raiseFromCall(call, std::make_exception_ptr(42));
                                  }},
                    DriverFailure{"ResetRaises", Call::Reset,
                                  [](winmm::RecordingDriver& driver, Call call) {
                                      // Here the reset is the last call recorded, so the component
                                      // does not go on to close a device whose reset raised.
                                      driver.raiseFromCall(call, std::make_exception_ptr(
                                                                     std::runtime_error("gone")));
                                  }}),
    ringscribe::test::CaseName());

TEST_F(MidiOutput, ResultTextOfAnUnknownCodeSaysItIsOutOfRange) {
    EXPECT_EQ(TMidiOutput::ResultText(999), "Specified error number is out of range");
    EXPECT_EQ(output_->ResultText(winmm::MIDIERR_NOAUDIO),
              "No audio output could be opened for the MIDI synthesizer.");
}

TEST_F(MidiOutput, OtherWindowMessagesGoToDefaultProcessing) {
    // The last field is the result, preset to 99. Finding 0 afterwards shows that default
    // processing wrote it and that the message was not merely ignored.
    winapi::TMessage message{winapi::WM_USER, 1, 2, 99};
    output_->HandleNotice(message);
    EXPECT_EQ(message.Result, 0);
}

// Root mean square of a stretch of interleaved samples.
double loudness(const std::vector<float>& samples) {
    double sum = 0;
    for (float sample : samples) {
        sum += static_cast<double>(sample) * sample;
    }
    // An empty stretch counts as silence, which avoids a division by zero.
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(MidiOutputOnTheSynthesizer, NoteOnSoundsAndNoteOffFallsSilentAgain) {
    // The audio is rendered into memory when the test asks for it, so the test needs no sound
    // hardware and time advances only with each render call.
    auto audio = std::make_shared<winmm::MemoryAudio>();
    winmm::test::LoadWatch load;
    winmm::DeviceTable table;
    table.mapper =
        std::make_shared<winmm::SynthDevice>(winmm::defaultSoundfonts(), audio, load.options());
    winmm::installDeviceTable(std::move(table));

    TMidiOutput output(nullptr);
    output.setDeviceID(-1);
    EXPECT_EQ(output.ProductName(), winmm::SynthDevice::productName);
    ASSERT_TRUE(output.OpenDevice());
    // The loading has to have finished successfully before loudness is measured. Otherwise silence
    // could simply mean that no sounds were available yet.
    ASSERT_EQ(load.wait(), winmm::MMSYSERR_NOERROR);
    // The number of frames in a tenth of a second, for example 4410 at a rate of 44100.
    const int tenth = audio->sampleRate() / 10;
    EXPECT_LT(loudness(audio->render(tenth)), 1e-5) << "silent before any note";

    output.SendShort(0x90, 60, 100);
    EXPECT_GT(loudness(audio->render(tenth)), 1e-3) << "silence is below 1e-5";

    output.SendShort(0x80, 60, 0);
    // The note dies away within its release time; two seconds is far beyond it. Once silent,
    // the output may close: nothing more is rendered then.
    std::vector<float> last;
    // Twenty steps of a tenth make the two seconds. Only the last step is kept, so the check sees
    // the end of the decay and not the note itself.
    for (int step = 0; step < 20; ++step) {
        last = audio->render(tenth);
    }
    float peak = 0;
    for (float sample : last) {
        // The peak is stricter than the mean used above, since a single loud sample cannot be
        // averaged away.
        peak = std::max(peak, std::abs(sample));
    }
    EXPECT_LT(peak, 1e-4);

    EXPECT_TRUE(output.CloseDevice());
    winmm::installDeviceTable({});
}

TEST(MidiOutputOnThisMachine, MapperWithoutAudioOutputFailsToOpenQuietly) {
    OutputCapture capture;
    winmm::installDeviceTable(winmm::systemDeviceTable());
    bool opened = false;
    {
        // The inner scope destroys the component, and closes the device if it opened, before the
        // table is emptied. The captured text therefore covers opening, closing and destruction.
        TMidiOutput output(nullptr);
        output.setDeviceID(-1);
        opened = output.OpenDevice();
        EXPECT_EQ(output.portState(), opened ? TPortState::open : TPortState::closed);
        // Whether the device opens depends on the machine. If it does not, the reason must be the
        // missing audio output, and the control block must have been released.
        if (!opened) {
            EXPECT_EQ(output.lastResult(), winmm::MIDIERR_NOAUDIO);
            EXPECT_EQ(output.callbackBlock(), nullptr);
        }
    }
    winmm::installDeviceTable({});
    EXPECT_EQ(capture.text(), "");
    // GTEST_SKIP returns from the test at once, so it stands after the cleanup and after the check
    // that nothing was printed.
    if (opened) {
        GTEST_SKIP() << "this machine has an audio output";
    }
}

} // namespace
