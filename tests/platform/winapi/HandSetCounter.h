// The millisecond counter a test sets, standing in for the system's while the object lives.
#pragma once

#include "platform/winapi/Kernel.h"

namespace winapi::testing {

// A base of the fixtures that fire the playback timer by hand: GetTickCount reads `now` from
// construction to destruction, so around the fixture's SetUp and TearDown both.
class HandSetCounter {
public:
    explicit HandSetCounter(DWORD start = 1000) : now(start) {
        hooks::setTickSource([this] { return now; });
    }
    ~HandSetCounter() { hooks::setTickSource({}); }
    HandSetCounter(const HandSetCounter&) = delete;
    HandSetCounter& operator=(const HandSetCounter&) = delete;

    DWORD now;
};

} // namespace winapi::testing
