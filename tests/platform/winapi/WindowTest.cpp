// Tests of hidden windows and posted messages.
#include "platform/winapi/Window.h"

#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/Exceptions.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace winapi;

// Exercises hidden windows whose messages are queued by PostMessageA and handed to the window's
// method later, when Qt's posted events are sent. The fixture's window notes what it receives
// together with the receiving thread, and the tests compare those notes after delivering by hand.
// Further windows are made where a test destroys one early, lets it destroy itself or lets its
// method throw.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};

// A hidden window that notes every message it is handed.
class WindowFixture : public testing::Test {
protected:
    void SetUp() override {
        window_ = AllocateHWnd([this](TMessage& message) {
            received_.push_back(
                {message.Msg, message.WParam, message.LParam, std::this_thread::get_id()});
        });
    }

    void TearDown() override { DeallocateHWnd(window_); }

    static void deliverPosted() { QCoreApplication::sendPostedEvents(); }

    HWND window_ = nullptr;
    std::vector<Received> received_;
};

TEST_F(WindowFixture, PostedMessagesArriveLaterInOrderWithTheirParameters) {
    EXPECT_EQ(PostMessageA(window_, 0x3C9, 0, -5), TRUE);
    // The lParam needs 47 bits, so it arrives whole only if nothing on the way narrows it to 32.
    EXPECT_EQ(PostMessageA(window_, WM_USER, 7, 0x7FFFFFFFFFFFLL), TRUE);
    EXPECT_TRUE(received_.empty()) << "posting must not deliver at once";

    deliverPosted();
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[0].message, 0x3C9u);
    EXPECT_EQ(received_[0].lParam, -5);
    EXPECT_EQ(received_[1].message, WM_USER);
    EXPECT_EQ(received_[1].wParam, 7u);
    EXPECT_EQ(received_[1].lParam, 0x7FFFFFFFFFFFLL);
}

TEST_F(WindowFixture, PostsFromOtherThreadsArriveOnTheWindowsThreadInEachThreadsOrder) {
    constexpr int perThread = 200;
    std::vector<std::thread> posters;
    for (WPARAM poster = 0; poster < 3; ++poster) {
        posters.emplace_back([this, poster] {
            for (LPARAM index = 0; index < perThread; ++index) {
                // wParam names the poster and lParam its running index, which lets the check below
                // follow each thread's order by itself.
                PostMessageA(window_, WM_USER, poster, index);
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    // With the posters joined, all 600 messages are queued; they are delivered on this thread, so
    // received_ needs no lock.
    deliverPosted();

    ASSERT_EQ(received_.size(), 3u * perThread);
    std::vector<LPARAM> next(3, 0);
    for (const Received& message : received_) {
        EXPECT_EQ(message.thread, std::this_thread::get_id());
        // Each poster has its own expected index, so messages of different posters may interleave
        // freely.
        EXPECT_EQ(message.lParam, next[message.wParam]++) << "from poster " << message.wParam;
    }
}

TEST_F(WindowFixture, DestroyedWindowDropsItsQueueAndRefusesPosts) {
    int otherCount = 0;
    HWND other = AllocateHWnd([&otherCount](TMessage&) { ++otherCount; });
    PostMessageA(other, WM_USER, 0, 0);
    PostMessageA(window_, WM_USER, 0, 0);
    DeallocateHWnd(other);
    EXPECT_EQ(PostMessageA(other, WM_USER, 0, 0), FALSE);
    // Destroying a handle that is already dead has to be harmless.
    DeallocateHWnd(other);

    deliverPosted();
    EXPECT_EQ(otherCount, 0);
    EXPECT_EQ(received_.size(), 1u) << "the live window keeps its message";
    EXPECT_EQ(PostMessageA(nullptr, WM_USER, 0, 0), FALSE);
}

TEST_F(WindowFixture, MethodThatDestroysItsOwnWindowGetsNoFurtherMessages) {
    int handled = 0;
    HWND self = nullptr;
    // Captures self by reference because the handle is known only after AllocateHWnd returns.
    self = AllocateHWnd([&handled, &self](TMessage&) {
        ++handled;
        DeallocateHWnd(self);
    });
    PostMessageA(self, WM_USER, 0, 0);
    // Already queued when the first message destroys the window, so it has to be dropped: handled
    // stays at 1.
    PostMessageA(self, WM_USER, 1, 0);
    deliverPosted();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(PostMessageA(self, WM_USER, 0, 0), FALSE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WindowFixture, ErrorOfTheMethodGoesToTheErrorDisplayAndTheNextMessageStillArrives) {
    std::vector<std::string> shown;
    // The handler refers to the local list, so the previous one is put back before the test ends.
    const auto previous = vcl::setExceptionHandler(
        [&shown](const std::exception& error) { shown.emplace_back(error.what()); });
    int handled = 0;
    HWND failing = AllocateHWnd([&handled](TMessage& message) {
        ++handled;
        if (message.WParam == 1) {
            throw vcl::Exception("device gone");
        }
    });
    PostMessageA(failing, WM_USER, 1, 0);
    PostMessageA(failing, WM_USER, 2, 0);
    deliverPosted();
    DeallocateHWnd(failing);
    vcl::setExceptionHandler(previous);

    // Two calls and one shown error: the exception neither escaped the delivery nor stopped the
    // queue.
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(shown, std::vector<std::string>{"device gone"});
}

TEST(DefWindowProc, AnswersZero) {
    EXPECT_EQ(DefWindowProcA(nullptr, WM_USER, 1, 2), 0);
}

} // namespace
