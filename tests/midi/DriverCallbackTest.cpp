// Tests of the driver callback: which notices of an output device it posts.
#include "midi/DriverCallback.h"

#include "platform/winapi/Window.h"
#include "tests/support/NamedCase.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace ringscribe;

// What the driver callback posts for each notice of an output device: only a finished long
// message needs the user-interface thread, and it comes with the header's address.
struct CallbackCase : ringscribe::test::NamedCase {
    winapi::UINT message;
    std::vector<winapi::UINT> posted;
};

// A control block and a window that notes what arrives.
class DriverCallback : public testing::TestWithParam<CallbackCase> {
protected:
    void SetUp() override {
        window_ = winapi::AllocateHWnd([this](winapi::TMessage& message) {
            posted_.push_back(message.Msg);
            lParams_.push_back(message.LParam);
        });
        block_.notifyWindow = window_;
    }

    void TearDown() override { winapi::DeallocateHWnd(window_); }

    void call(winapi::UINT message, winapi::DWORD_PTR param1) {
        MidiDriverCallback(nullptr, message, reinterpret_cast<winapi::DWORD_PTR>(&block_), param1,
                           77);
        QCoreApplication::sendPostedEvents();
    }

    TCallbackBlock block_{};
    winapi::HWND window_ = nullptr;
    std::vector<winapi::UINT> posted_;
    std::vector<winapi::LPARAM> lParams_;
};

TEST_P(DriverCallback, PostsOnlyTheDoneNoticeWithTheHeadersAddress) {
    const CallbackCase& row = GetParam();
    call(row.message, 0x12345678);
    EXPECT_EQ(posted_, row.posted);
    EXPECT_EQ(lParams_, std::vector<winapi::LPARAM>(row.posted.size(), 0x12345678));
}

INSTANTIATE_TEST_SUITE_P(Messages, DriverCallback,
                         testing::Values(CallbackCase{"OpenNotice", winmm::MOM_OPEN, {}},
                                         CallbackCase{"CloseNotice", winmm::MOM_CLOSE, {}},
                                         CallbackCase{
                                             "DoneNotice", winmm::MOM_DONE, {winmm::MOM_DONE}}),
                         ringscribe::test::CaseName());

} // namespace
