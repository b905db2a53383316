// The allowance a load's memory budget takes: a scoped one on its thread, the standard elsewhere.
#include "midi/LoadBudget.h"

#include "midi/SmfReader.h"
#include "platform/vcl/Exceptions.h"
#include "tests/midi/SmfBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace ringscribe {
namespace {

using test::Bytes;
using test::SmfBuilder;

// What loading `bytes` gave: the error's text, empty for none, and the tracks kept.
struct Outcome {
    std::string error;
    std::size_t tracks = 0;
};

Outcome load(const Bytes& bytes) {
    Outcome outcome;
    SmfContents contents;
    try {
        decodeSmfBytes(bytes, contents);
    } catch (const vcl::EInOutError& error) {
        outcome.error = error.message();
    }
    outcome.tracks = contents.tracks.size();
    return outcome;
}

// 400 tiny tracks in 4.4 KB: each costs the load far more than ten times its 11 bytes, which
// only a small allowance notices.
Bytes tinyTracks() {
    SmfBuilder file;
    file.header(1, 400, 96);
    for (int i = 0; i < 400; ++i) {
        file.chunk("MTrk", {0x00, 0xC0, 0x05});
    }
    return file.bytes();
}

TEST(LoadAllowanceTest, ASmallAllowanceHoldsOnlyTheLoadsOfItsThreadWhileItLives) {
    const Bytes file = tinyTracks();
    {
        const ScopedLoadAllowance small(
            {.perFileByte = 10, .beyondFile = 16 * 1024, .compareEvery = 1024});
        const Outcome limited = load(file);
        EXPECT_EQ(limited.error, tooLargeText);
        EXPECT_EQ(limited.tracks, 0u);

        Outcome elsewhere;
        std::thread([&] { elsewhere = load(file); }).join();
        EXPECT_EQ(elsewhere.error, "");
        EXPECT_EQ(elsewhere.tracks, 400u);
    }
    const Outcome after = load(file);
    EXPECT_EQ(after.error, "");
    EXPECT_EQ(after.tracks, 400u);
}

} // namespace
} // namespace ringscribe
