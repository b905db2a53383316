// Tests of the output device's pinned memory: blocks and long-message headers.
#include "midi/PinnedMemory.h"

#include "midi/OutputError.h"
#include "midi/OutputMessage.h"
#include "platform/winapi/Kernel.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace ringscribe;
using winapi::hooks::liveGlobalBlocks;

// Checks that a test leaves no pinned block behind, and lets it make allocations fail.
class PinnedMemory : public testing::Test {
protected:
    // The filter goes first: it may refer to locals of the finished test, and it would otherwise
    // stay in force for the next one.
    void TearDown() override {
        winapi::hooks::setGlobalAllocFilter({});
        EXPECT_EQ(liveGlobalBlocks(), liveAtStart_) << "a pinned block leaked";
    }

    // Lets the first allowed allocations through and fails the rest.
    static void allowAllocations(int allowed) {
        winapi::hooks::setGlobalAllocFilter(
            [allowed](winapi::UINT, std::size_t) mutable { return allowed-- > 0; });
    }

    // Taken when the fixture is built, before the test body runs, so blocks that were already live
    // do not count as leaks.
    int liveAtStart_ = liveGlobalBlocks();
};

TEST_F(PinnedMemory, NewPinnedBlockIsZeroedLockedAndAskedWithThePinnedFlags) {
    std::vector<winapi::UINT> flags;
    winapi::hooks::setGlobalAllocFilter([&flags](winapi::UINT asked, std::size_t) {
        flags.push_back(asked);
        return true;
    });
    winapi::HGLOBAL handle = nullptr;
    auto* bytes = static_cast<std::uint8_t*>(NewPinnedBlock(300, handle));
    ASSERT_NE(bytes, nullptr);
    // Comparing the whole list also shows that exactly one allocation was made.
    EXPECT_EQ(flags, std::vector<winapi::UINT>{0x2042});
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 300), std::vector<std::uint8_t>(300));
    EXPECT_EQ(winapi::GlobalSize(handle), 300u);
    // The block comes back locked once, which is what keeps the returned pointer usable until the
    // block is freed.
    EXPECT_EQ(winapi::GlobalFlags(handle) & winapi::GMEM_LOCKCOUNT, 1u);
    FreePinnedBlock(handle);
    EXPECT_EQ(winapi::GlobalFlags(handle), winapi::GMEM_INVALID_HANDLE);
    // A failed allocation leaves a null handle, so freeing one has to be accepted.
    FreePinnedBlock(nullptr);
}

TEST_F(PinnedMemory, FailedAllocationGivesNothingAndAZeroHandle) {
    allowAllocations(0);
    // A non-null start value shows that the function itself clears the handle on failure.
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
        const TMyMidiHdr header(0);
        EXPECT_EQ(header.header(), nullptr);
        EXPECT_EQ(header.buffer(), nullptr);
        EXPECT_EQ(liveGlobalBlocks(), liveAtStart_);
    }
    // Checked again after the scope, so that destroying an empty header is seen to free nothing it
    // never had.
    EXPECT_EQ(liveGlobalBlocks(), liveAtStart_);
}

TEST_F(PinnedMemory, HeaderPointsAtItsZeroedBufferAndFreesBothBlocks) {
    {
        const TMyMidiHdr header(5);
        const winmm::MIDIHDR* midiHeader = header.header();
        ASSERT_NE(midiHeader, nullptr);
        // One block holds the MIDIHDR and the other the data it points to.
        EXPECT_EQ(liveGlobalBlocks(), liveAtStart_ + 2);
        EXPECT_EQ(midiHeader->lpData, reinterpret_cast<char*>(header.buffer()));
        EXPECT_EQ(midiHeader->dwBufferLength, 5u);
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

// The blocks allocated before the one that fails.
struct FailureCase : test::NamedCase {
    // The header block is allocated first, so 0 makes that one fail and 1 lets it through and
    // fails the data block.
    int allowed;
};

// TestWithParam would bring in a second testing::Test base beside the one of PinnedMemory, so only
// the parameter interface is added.
class HeaderAllocationFailure : public PinnedMemory,
                                public testing::WithParamInterface<FailureCase> {};

TEST_P(HeaderAllocationFailure, RaisesAndKeepsNothing) {
    allowAllocations(GetParam().allowed);
    try {
        // When the data block fails, the header block already exists, and C++ runs no destructor
        // for an object whose constructor threw. The constructor must therefore release it itself,
        // which the count in TearDown verifies.
        TMyMidiHdr header(10);
        FAIL() << "no exception";
    } catch (const EmidioutputError& error) {
        EXPECT_EQ(error.message(), outputResultText(winmm::MMSYSERR_NOMEM));
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, HeaderAllocationFailure,
                         testing::Values(FailureCase{"HeaderBlock", 0},
                                         FailureCase{"DataBlock", 1}),
                         test::CaseName());

} // namespace
