// Tests of the millisecond counter and global memory.
#include "platform/winapi/Kernel.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace winapi;

// Pins down the 32-bit tick counter, its mapping onto the steady clock, and the handle-based
// global memory calls. The counter tests run on the system clock or on a source that reads a local
// variable, which they take out again before that variable goes. The memory tests share a fixture
// that compares the number of live blocks before and after, so each has to free what it allocated.
class GlobalMemory : public testing::Test {
protected:
    void TearDown() override {
        // Runs even when a failed ASSERT ended the test early, so a filter holding references to
        // that test's locals is not left behind.
        hooks::setGlobalAllocFilter({});
        EXPECT_EQ(hooks::liveGlobalBlocks(), liveAtStart_) << "a test leaked a block";
    }

    int liveAtStart_ = hooks::liveGlobalBlocks();
};

TEST(TickCount, FollowsTheTestSourceAndReturnsToTheSystemClock) {
    DWORD now = 0xFFFFFFF0u;
    hooks::setTickSource([&now] { return now; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    now = 0x10;
    EXPECT_EQ(GetTickCount(), 0x10u);
    hooks::setTickSource({});

    const DWORD first = GetTickCount();
    const DWORD second = GetTickCount();
    // The system clock never runs backwards; the 32-bit difference is right across a wrap.
    EXPECT_LT(static_cast<DWORD>(second - first), 1000u);
}

// The moment a count is reached lies on the steady clock's millisecond boundary at which the
// counter turns to it: a wait that ends there finds the counter at that count.
TEST(TickCount, ReachesACountAtTheBoundaryOfItsMillisecond) {
    using std::chrono::milliseconds;
    // The cast turns -3 into 0xFFFFFFFD, and adding that modulo 2^32 gives a count three behind
    // the present one.
    for (const std::int32_t ahead : {5, 1, 0, -3}) {
        const DWORD count = GetTickCount() + static_cast<DWORD>(ahead);
        const auto moment = TickCountReaches(count).time_since_epoch();
        const auto millis = std::chrono::floor<milliseconds>(moment);
        EXPECT_EQ(moment, millis) << ahead;
        // The count is the low 32 bits of the steady clock's milliseconds, so the cast drops the
        // higher ones before comparing.
        EXPECT_EQ(static_cast<DWORD>(millis.count()), count) << ahead;
    }
}

TEST(TickCount, ReachesACountAcrossTheWrapAndFromTheTestSource) {
    DWORD now = 0xFFFFFFFEu;
    hooks::setTickSource([&now] { return now; });
    const auto before = std::chrono::steady_clock::now();
    // 3 ms ahead across the wrap, and 2 ms behind.
    const auto ahead = TickCountReaches(0x1u) - before;
    // Counted forward modulo 2^32, 0xFFFFFFFC lies 0xFFFFFFFE ahead of the counter; it has to be
    // read as the signed distance -2.
    const auto behind = TickCountReaches(0xFFFFFFFCu) - before;
    const auto after = std::chrono::steady_clock::now() - before;
    hooks::setTickSource({});
    // The function may take its own time anywhere between the two clock readings, so its result
    // may exceed the exact distance from `before` by up to `after`.
    EXPECT_GE(ahead, std::chrono::milliseconds(3));
    EXPECT_LE(ahead, std::chrono::milliseconds(3) + after);
    EXPECT_GE(behind, -std::chrono::milliseconds(2));
    EXPECT_LE(behind, -std::chrono::milliseconds(2) + after);
}

TEST_F(GlobalMemory, ZeroInitBlockStartsZeroedAndOthersDoNot) {
    HGLOBAL zeroed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(zeroed, nullptr);
    ASSERT_NE(plain, nullptr);
    const auto* zeroBytes = static_cast<const std::uint8_t*>(GlobalLock(zeroed));
    const auto* plainBytes = static_cast<const std::uint8_t*>(GlobalLock(plain));
    ASSERT_NE(zeroBytes, nullptr);
    ASSERT_NE(plainBytes, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(zeroBytes, zeroBytes + 100),
              std::vector<std::uint8_t>(100));
    // Memory left unset could still happen to be zero; this holds reliably only if a plain block
    // is given nonzero content.
    EXPECT_NE(plainBytes[0], 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zeroBytes) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(GlobalSize(zeroed), 100u);
    // Both blocks are still locked once here; freeing has to succeed all the same, and null is the
    // answer for success.
    EXPECT_EQ(GlobalFree(zeroed), nullptr);
    EXPECT_EQ(GlobalFree(plain), nullptr);
}

TEST_F(GlobalMemory, LockCountRisesAndFallsAndAFreedHandleIsDead) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    void* first = GlobalLock(block);
    void* second = GlobalLock(block);
    EXPECT_EQ(first, second) << "a block must not move while locked";
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
    // The result tells whether the block is still locked: going from 2 to 1 gives TRUE, from 1 to
    // 0 FALSE.
    EXPECT_EQ(GlobalUnlock(block), TRUE);
    EXPECT_EQ(GlobalUnlock(block), FALSE);
    EXPECT_EQ(GlobalUnlock(block), FALSE) << "unlocking an unlocked block";

    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block) << "a second free must be refused";
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(block), 0u);
}

TEST_F(GlobalMemory, FilterSeesEachRequestAndCanMakeItFail) {
    std::vector<std::pair<UINT, std::size_t>> asked;
    hooks::setGlobalAllocFilter([&asked](UINT flags, std::size_t bytes) {
        asked.emplace_back(flags, bytes);
        return bytes != 13;
    });
    EXPECT_EQ(GlobalAlloc(0x2042, 13), nullptr);
    HGLOBAL granted = GlobalAlloc(GMEM_FIXED, 12);
    EXPECT_NE(granted, nullptr);
    GlobalFree(granted);
    // The refused request is noted too, and the flags arrive as the caller passed them.
    EXPECT_EQ(asked, (std::vector<std::pair<UINT, std::size_t>>{{0x2042, 13}, {GMEM_FIXED, 12}}));

    hooks::setGlobalAllocFilter({});
    HGLOBAL again = GlobalAlloc(0x2042, 13);
    EXPECT_NE(again, nullptr);
    GlobalFree(again);
}

} // namespace
