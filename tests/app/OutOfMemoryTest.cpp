// Tests of the window when memory runs out while it converts a loaded song: the user is told that
// the song is too large, and the window goes on. Its own program, since it replaces the global
// allocation functions to make one allocation fail.
#include "tests/app/AppFixture.h"
#include "tests/app/Melody.h"
#include "tests/support/NamedCase.h"

#include <QAction>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {

// While not 0, the next allocation of at least this many bytes fails as when the system has no
// more to give, and disarms it. Blocks that large come from conversions of long parts here, not
// from the small allocations of the window's own work.
std::atomic<std::size_t> failingSize{0};

void* allocate(std::size_t size) {
    std::size_t armed = failingSize.load();
    if (armed != 0 && size >= armed && failingSize.compare_exchange_strong(armed, 0)) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace ringscribe::test {
namespace {

// One track of 6000 eighths rising and falling over two octaves, more than a list holds: its
// lists take blocks of well over 64 KB.
Bytes longMelody() {
    Melody melody;
    for (int i = 0; i < 6000; ++i) {
        melody.note(60 + (i % 24 < 12 ? i % 12 : 12 - i % 12), 240);
    }
    return melody.bytes();
}

constexpr std::size_t failingBlock = 64 * 1024;

struct ConversionCase : NamedCase {
    QAction* TForm1::*command;
};

class OutOfMemory : public App, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(OutOfMemory, InAConversionSaysTheSongIsTooLargeAndTheWindowGoesOn) {
    ui.expectOpenDialog(writeFile("long.mid", longMelody()));
    ui.expectInformation("Size of MIDI file exceeds limit of 999 notes");
    Form1->TlBttnOpen->trigger();
    ASSERT_TRUE(FileLoaded);
    const std::string firstRow = row(1);

    ui.expectError("The MIDI file is too large to load.");
    failingSize = failingBlock;
    (Form1->*GetParam().command)->trigger();
    EXPECT_EQ(failingSize, 0U) << "no allocation failed";
    failingSize = 0;
    EXPECT_TRUE(ui.done());

    // The list on view and what it is stay as they were.
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(row(1), firstRow);
    EXPECT_FALSE(Form1->PhoneLengths1->isChecked());
    EXPECT_EQ(statusText(), "long.mid - 120 bpm");

    openThroughDialog(writeFile("one.mid", shortMelody()));
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(row(2), "002:  |C2|(1/4)");
    EXPECT_EQ(statusText(), "one.mid - 120 bpm");
}

INSTANTIATE_TEST_SUITE_P(Conversions, OutOfMemory,
                         ::testing::Values(ConversionCase{"PhoneLengths", &TForm1::PhoneLengths1},
                                           ConversionCase{"CopyRtttl", &TForm1::CopyRtttl1}),
                         CaseName());

} // namespace
} // namespace ringscribe::test
