// Tests of the output device's pinned memory: blocks, long-message headers and the driver
// callback's ring and notices.
#include "midi/DriverCallback.h"
#include "midi/OutputError.h"
#include "midi/OutputMessage.h"
#include "midi/PinnedMemory.h"
#include "platform/winapi/Kernel.h"
#include "platform/winapi/Window.h"

#include <QCoreApplication>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace ringscribe;
using winapi::hooks::liveGlobalBlocks;

// Checks that a test leaves no pinned block behind, and lets it make allocations fail.
class PinnedMemory : public testing::Test {
protected:
    // The allocation filter outlives a test, so it is removed first; otherwise a failing one would
    // carry over into the next test. The count is then compared with the one taken at the start.
    void TearDown() override {
        winapi::hooks::setGlobalAllocFilter({});
        EXPECT_EQ(liveGlobalBlocks(), liveAtStart_) << "a pinned block leaked";
    }

    // Lets the first allowed allocations through and fails the rest.
    static void allowAllocations(int allowed) {
        // The lambda keeps its own countdown between calls. With allowed = 1 the first call sees 1
        // and passes, the second sees 0 and fails, and later ones see negative numbers and fail
        // too.
        winapi::hooks::setGlobalAllocFilter(
            [allowed](winapi::UINT, std::size_t) mutable { return allowed-- > 0; });
    }

    // Taken when the fixture is constructed, before the test body runs, so blocks that were
    // already alive do not count as leaks.
    int liveAtStart_ = liveGlobalBlocks();
};

TEST_F(PinnedMemory, NewPinnedBlockIsZeroedLockedAndAskedWithThePinnedFlags) {
    std::vector<winapi::UINT> flags;
    // Here the filter serves as a recorder: it notes the flags and lets the allocation go ahead.
    winapi::hooks::setGlobalAllocFilter([&flags](winapi::UINT asked, std::size_t) {
        flags.push_back(asked);
        return true;
    });
    winapi::HGLOBAL handle = nullptr;
    auto* bytes = static_cast<std::uint8_t*>(NewPinnedBlock(300, handle));
    ASSERT_NE(bytes, nullptr);
    // Comparing the whole vector also proves that a single allocation was made.
    EXPECT_EQ(flags, std::vector<winapi::UINT>{0x2042});
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 300), std::vector<std::uint8_t>(300));
    EXPECT_EQ(winapi::GlobalSize(handle), 300u);
    EXPECT_EQ(winapi::GlobalFlags(handle) & winapi::GMEM_LOCKCOUNT, 1u);
    FreePinnedBlock(handle);
    // A freed handle must no longer be known.
    EXPECT_EQ(winapi::GlobalFlags(handle), winapi::GMEM_INVALID_HANDLE);
    // Freeing a null handle is allowed and does nothing, so an owner need not check whether it
    // ever got a block.
    FreePinnedBlock(nullptr);
}

TEST_F(PinnedMemory, FailedAllocationGivesNothingAndAZeroHandle) {
    allowAllocations(0);
    // The handle starts out non-null, so finding null afterwards shows that the failed call itself
    // cleared it.
    winapi::HGLOBAL handle = reinterpret_cast<winapi::HGLOBAL>(1);
    EXPECT_EQ(NewPinnedBlock(16, handle), nullptr);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(PinnedMemory, NewEventIsEmpty) {
    const TMyMidiEvent event;
    EXPECT_EQ(event.status, 0);
    EXPECT_EQ(event.data1, 0);
    EXPECT_EQ(event.data2, 0);
    EXPECT_EQ(event.timeStamp, 0u);
    EXPECT_EQ(event.longLength, 0);
    EXPECT_EQ(event.longData, nullptr);
}

TEST_F(PinnedMemory, HeaderOfSizeZeroAllocatesNothing) {
    {
        // The inner scope ends the header's life before the last count, so the destructor is
        // tested with no blocks to free.
        const TMyMidiHdr header(0);
        EXPECT_EQ(header.header(), nullptr);
        EXPECT_EQ(header.buffer(), nullptr);
        EXPECT_EQ(liveGlobalBlocks(), liveAtStart_);
    }
    EXPECT_EQ(liveGlobalBlocks(), liveAtStart_);
}

TEST_F(PinnedMemory, HeaderPointsAtItsZeroedBufferAndFreesBothBlocks) {
    {
        const TMyMidiHdr header(5);
        const winmm::MIDIHDR* midiHeader = header.header();
        ASSERT_NE(midiHeader, nullptr);
        // Two blocks belong to one header: the MIDIHDR itself and the data it points at.
        EXPECT_EQ(liveGlobalBlocks(), liveAtStart_ + 2);
        EXPECT_EQ(midiHeader->lpData, reinterpret_cast<char*>(header.buffer()));
        EXPECT_EQ(midiHeader->dwBufferLength, 5u);
        // Flags of zero mean that the header is neither prepared nor queued with a driver yet.
        EXPECT_EQ(midiHeader->dwFlags, 0u);
        EXPECT_EQ(midiHeader->dwUser, 0u);
        EXPECT_EQ(midiHeader->lpNext, nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(header.buffer(), header.buffer() + 5),
                  std::vector<std::uint8_t>(5));
        EXPECT_EQ(winapi::GlobalSize(header.bufferMemory()), 5u);
        EXPECT_EQ(winapi::GlobalSize(header.headerMemory()), sizeof(winmm::MIDIHDR));
    }
    EXPECT_EQ(liveGlobalBlocks(), liveAtStart_);
}

// The parameter is the number of allocations that succeed before one fails. With 0 the header
// block is refused. With 1 the header block exists and the data block is refused, so the
// constructor must give the first one back before it raises; the inherited TearDown finds it if it
// does not.
class HeaderAllocationFailure : public PinnedMemory, public testing::WithParamInterface<int> {};

TEST_P(HeaderAllocationFailure, RaisesAndKeepsNothing) {
    allowAllocations(GetParam());
    try {
        TMyMidiHdr header(10);
        FAIL() << "no exception";
    } catch (const EmidioutputError& error) {
        EXPECT_EQ(error.message(), outputResultText(winmm::MMSYSERR_NOMEM));
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, HeaderAllocationFailure, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "HeaderBlock" : "DataBlock";
                         });

TEST(RingPut, FillsToCapacityWrapsAndThenDrops) {
    std::array<TRingEntry, 2> entries{};
    // The ring starts empty: the put position is at the first slot, there is room for two entries,
    // and none are held.
    TEventRing ring{entries.data(), entries.data() + entries.size(), entries.data(), 2, 0};
    EXPECT_TRUE(RingPut(ring, {1, 0x90, nullptr}));
    EXPECT_EQ(ring.nextPut, entries.data() + 1);
    EXPECT_TRUE(RingPut(ring, {2, 0x80, nullptr}));
    // The put position now equals the ring's start, just as it did when the ring was empty, so
    // only the count tells a full ring from an empty one.
    EXPECT_EQ(ring.nextPut, ring.ringStart) << "a put into the last slot wraps";
    EXPECT_EQ(ring.count, 2);

    // The put position points at slot 0, which still holds an unread entry. The put must be
    // refused without overwriting it, which the stamps 1 and 2 below confirm.
    EXPECT_FALSE(RingPut(ring, {3, 0xB0, nullptr}));
    EXPECT_EQ(ring.count, 2);
    EXPECT_EQ(entries[0].stamp, 1u);
    EXPECT_EQ(entries[0].shortMessage, 0x90u);
    EXPECT_EQ(entries[1].stamp, 2u);
}

// One row of the callback table: what the driver reports, how the control block is set up, and
// what must follow in the ring and at the window. For short data param1 is the packed message, for
// long data and finished output the address of a header.
struct CallbackCase {
    const char* name;
    winapi::UINT message;
    winapi::DWORD_PTR param1;
    bool withRing;
    bool longOnly;
    bool stored;
    std::vector<winapi::UINT> posted;
};

// GoogleTest finds this by argument type and prints the row's name in failures in place of the
// struct's raw bytes.
void PrintTo(const CallbackCase& row, std::ostream* os) {
    *os << row.name;
}

// A control block with a one-slot ring (when asked) and a window that notes what arrives.
class DriverCallback : public testing::TestWithParam<CallbackCase> {
protected:
    void SetUp() override {
        window_ = winapi::AllocateHWnd([this](winapi::TMessage& message) {
            posted_.push_back(message.Msg);
            lParams_.push_back(message.LParam);
        });
        block_.notifyWindow = window_;
    }

    // The window's handler captures this fixture, so the window must go before the fixture does.
    void TearDown() override { winapi::DeallocateHWnd(window_); }

    void call(winapi::UINT message, winapi::DWORD_PTR param1) {
        MidiDriverCallback(nullptr, message, reinterpret_cast<winapi::DWORD_PTR>(&block_), param1,
                           77);
        // The callback posts its notices instead of delivering them. Sending the posted events
        // here brings them to the window before the test looks at what arrived.
        QCoreApplication::sendPostedEvents();
    }

    // With a single slot, a second entry that nobody has read before is enough to overflow the
    // ring.
    std::array<TRingEntry, 1> slots_{};
    TEventRing ring_{slots_.data(), slots_.data() + 1, slots_.data(), 1, 0};
    TCallbackBlock block_{};
    winapi::HWND window_ = nullptr;
    std::vector<winapi::UINT> posted_;
    std::vector<winapi::LPARAM> lParams_;
};

TEST_P(DriverCallback, StoresAndPostsAsTheMessageAsks) {
    const CallbackCase& row = GetParam();
    block_.eventRing = row.withRing ? &ring_ : nullptr;
    block_.longOnly = row.longOnly;
    call(row.message, row.param1);

    EXPECT_EQ(ring_.count, row.stored ? 1 : 0);
    if (row.stored) {
        EXPECT_EQ(slots_[0].stamp, 77u);
        // An entry carries either a packed short message or a header address, and the other field
        // must be zero. Just MIM_DATA is short; long data and long errors carry the address.
        const bool isShort = row.message == winmm::MIM_DATA;
        EXPECT_EQ(slots_[0].shortMessage, isShort ? row.param1 : 0u);
        EXPECT_EQ(reinterpret_cast<winapi::DWORD_PTR>(slots_[0].longHeader),
                  isShort ? 0u : row.param1);
    }
    EXPECT_EQ(posted_, row.posted);
}

// 0x643C90 packs status 0x90 lowest, then key 0x3C and velocity 0x64. 0xFE and 0xF8 are filtered
// out by comparing the whole value, so 0x1FE is stored although its low byte is 0xFE. Whatever is
// stored is announced as MIM_DATA, long data and long errors included, while a finished output
// block is posted as MOM_DONE and needs no ring. The header addresses are made up, so the callback
// must pass them on without reading through them.
INSTANTIATE_TEST_SUITE_P(
    Messages, DriverCallback,
    testing::Values(
        CallbackCase{"ShortData", winmm::MIM_DATA, 0x643C90, true, false, true, {winmm::MIM_DATA}},
        CallbackCase{"ActiveSensing", winmm::MIM_DATA, 0xFE, true, false, false, {}},
        CallbackCase{"TimingClock", winmm::MIM_DATA, 0xF8, true, false, false, {}},
        CallbackCase{
            "WholeValueCompared", winmm::MIM_DATA, 0x1FE, true, false, true, {winmm::MIM_DATA}},
        CallbackCase{"ShortDataWhenLongOnly", winmm::MIM_DATA, 0x90, true, true, false, {}},
        CallbackCase{"LongDataWhenLongOnly",
                     winmm::MIM_LONGDATA,
                     0x5000,
                     true,
                     true,
                     true,
                     {winmm::MIM_DATA}},
        CallbackCase{
            "LongError", winmm::MIM_LONGERROR, 0x6000, true, false, true, {winmm::MIM_DATA}},
        CallbackCase{"InputErrorIsNotData", winmm::MIM_ERROR, 0x90, true, false, false, {}},
        CallbackCase{"OutputDeviceHasNoRing", winmm::MIM_DATA, 0x90, false, false, false, {}},
        CallbackCase{"OpenNotice", winmm::MOM_OPEN, 0, true, false, false, {}},
        CallbackCase{"CloseNotice", winmm::MOM_CLOSE, 0, true, false, false, {}},
        CallbackCase{
            "DoneNotice", winmm::MOM_DONE, 0x7000, false, false, false, {winmm::MOM_DONE}}),
    [](const testing::TestParamInfo<CallbackCase>& info) { return info.param.name; });

// This test shares the fixture but not the table, so it has no row and must not call GetParam().
TEST_F(DriverCallback, DoneCarriesTheHeaderAddressAndAFullRingPostsTheOverflowNotice) {
    block_.eventRing = &ring_;
    call(winmm::MOM_DONE, 0x12345678);
    ASSERT_EQ(lParams_.size(), 1u);
    EXPECT_EQ(lParams_[0], 0x12345678);

    // The first message takes the one slot, which the MOM_DONE before it left free. The second
    // finds the ring full, and WM_USER is posted in place of MIM_DATA.
    call(winmm::MIM_DATA, 0x90);
    call(winmm::MIM_DATA, 0x80);
    EXPECT_EQ(posted_,
              (std::vector<winapi::UINT>{winmm::MOM_DONE, winmm::MIM_DATA, winapi::WM_USER}));
    EXPECT_EQ(slots_[0].shortMessage, 0x90u) << "the entry that did not fit is dropped";
}

} // namespace
