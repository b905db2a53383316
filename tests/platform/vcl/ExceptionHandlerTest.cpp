// Tests of the guard that runs handlers and of the hook of the default error display, without
// any application object.
#include "platform/vcl/ExceptionHandler.h"

#include "platform/vcl/Exceptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vcl {
namespace {

// Starts every test without an installed handler and puts back whatever was installed.
class GuardedHandler : public testing::Test {
protected:
    void SetUp() override { previous_ = setExceptionHandler({}); }
    void TearDown() override { setExceptionHandler(previous_); }

    // Installs a handler that notes the text of every error it is given.
    void noteErrors() {
        setExceptionHandler(
            [this](const std::exception& error) { shown_.emplace_back(error.what()); });
    }

    std::vector<std::string> shown_;

private:
    ExceptionHandler previous_;
};

TEST_F(GuardedHandler, ErrorGoesToTheInstalledHandlerAndTheCallerGoesOn) {
    noteErrors();
    bool finished = false;
    EXPECT_FALSE(runGuarded([&finished] {
        throw EInOutError("Disk full");
        finished = true;
    }));
    EXPECT_FALSE(finished);
    EXPECT_EQ(shown_, std::vector<std::string>{"Disk full"});

    EXPECT_TRUE(runGuarded([] {}));
    EXPECT_EQ(shown_.size(), 1U) << "a handler that succeeds shows nothing";
}

TEST_F(GuardedHandler, WithoutAnInstalledHandlerTheErrorPassesOnWhole) {
    // The error keeps its own type on the way out; a copy of its base would lose it.
    EXPECT_THROW(runGuarded([] { throw EListError(3); }), EListError);
}

TEST_F(GuardedHandler, InstallingAnswersThePreviousHandlerAndAnEmptyOneUninstalls) {
    noteErrors();
    const ExceptionHandler noting = setExceptionHandler({});
    EXPECT_THROW(runGuarded([] { throw Exception("Gone"); }), Exception);
    EXPECT_TRUE(shown_.empty());

    EXPECT_FALSE(setExceptionHandler(noting)) << "none was installed";
    EXPECT_FALSE(runGuarded([] { throw Exception("Back"); }));
    EXPECT_EQ(shown_, std::vector<std::string>{"Back"});
}

} // namespace
} // namespace vcl
