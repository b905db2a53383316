// Tests of the application object and the default error display.
#include "platform/vcl/Application.h"

#include "platform/vcl/Clicks.h"
#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/Exceptions.h"
#include "tests/platform/vcl/ScriptedUi.h"
#include "tests/support/NamedCase.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using vcl::Application;
using vcl::testing::ScriptedUi;

// The first string of each case goes to the NamedCase base and the next two to these members, so
// the initialisers must keep this order.
struct FullStopCase : ringscribe::test::NamedCase {
    const char* message;
    const char* shown;
};

class ErrorDisplayText : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(ErrorDisplayText, AppendsAFullStopOnlyWhenMissing) {
    EXPECT_EQ(vcl::errorDisplayText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorDisplayText,
    ::testing::Values(
        FullStopCase{"WithoutStop", "Read beyond end of file", "Read beyond end of file."},
        FullStopCase{"WithStop", "MIDI Output device not open.", "MIDI Output device not open."},
        // Only a full stop counts: other closing marks still get one.
        FullStopCase{"EndingInParenthesis", "List index out of bounds (3)",
                     "List index out of bounds (3)."},
        FullStopCase{"Empty", "", "."}),
    ringscribe::test::CaseName());

// The error must stop at the wrapper that vcl::onClick puts round the handler. Triggering twice
// shows that the connection survives a raised error: the handler starts again and a second box
// appears.
TEST(DefaultErrorDisplay, ShowsWhatAHandlerRaisedAndTheProgramGoesOn) {
    ScriptedUi ui;
    QAction action;
    int started = 0;
    int finished = 0;
    vcl::onClick(action, [&] {
        ++started;
        throw vcl::EInOutError("File not found");
        // Never reached, because the throw leaves the handler first; the zero checked below
        // confirms it.
        ++finished;
    });
    // One expectation for each trigger. The handler's text has no full stop, so "File not found"
    // is awaited as "File not found."
    ui.expectError("File not found.");
    ui.expectError("File not found.");
    action.trigger();
    action.trigger();
    EXPECT_EQ(started, 2);
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(ui.boxes().size(), 2U);
    EXPECT_EQ(ui.boxes()[0].caption, "Ringscribe");
    EXPECT_TRUE(ui.done());
}

// std::runtime_error does not come from the vcl exceptions, yet it takes the same path and gains
// the same full stop. The button also covers onClick for a widget, where the other tests use an
// action.
TEST(DefaultErrorDisplay, ShowsErrorsFromOutsideOurLayerToo) {
    ScriptedUi ui;
    QPushButton button;
    vcl::onClick(button, [] { throw std::runtime_error("disk full"); });
    ui.expectError("disk full.");
    button.click();
    EXPECT_TRUE(ui.done());
}

// std::bad_alloc's own text means nothing to the user; a text of its own replaces it.
TEST(DefaultErrorDisplay, SaysMemoryRanOutInTheProgramsWords) {
    ScriptedUi ui;
    QAction action;
    vcl::onClick(action, [] { throw std::bad_alloc(); });
    ui.expectError("Out of memory.");
    action.trigger();

    // The text belongs to the application object that all tests in this program share, so it is
    // kept here and put back at the end; otherwise later tests would meet the changed words.
    const std::string previous = Application().OutOfMemoryText();
    Application().setOutOfMemoryText("The song is too large.");
    ui.expectError("The song is too large.");
    action.trigger();
    Application().setOutOfMemoryText(previous);
    EXPECT_TRUE(ui.done());
}

// The flag proves that the handler ran; without it, an empty list of boxes could also mean that
// the click never arrived.
TEST(DefaultErrorDisplay, AHandlerThatSucceedsShowsNothing) {
    ScriptedUi ui;
    QAction action;
    bool ran = false;
    vcl::onClick(action, [&] { ran = true; });
    action.trigger();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ui.boxes().empty());
}

// The result is false once the error has been raised and shown, and true when the handler returns
// normally.
TEST(DefaultErrorDisplay, RunGuardedReportsWhetherTheHandlerRaised) {
    ScriptedUi ui;
    ui.expectError("Disk error.");
    EXPECT_FALSE(vcl::runGuarded([] { throw vcl::Exception("Disk error."); }));
    EXPECT_TRUE(vcl::runGuarded([] {}));
}

TEST(MessageBoxes, PlainAndInformationBoxesCarryTheirCaptions) {
    ScriptedUi ui;
    ui.expectMessage("Load a File first");
    ui.expectInformation("Size of MIDI file exceeds limit of 999 notes");
    vcl::modalUi().showMessage("Load a File first");
    vcl::modalUi().showInformation("Size of MIDI file exceeds limit of 999 notes");
    ASSERT_EQ(ui.boxes().size(), 2U);
    EXPECT_EQ(ui.boxes()[0].caption, "Ringscribe");
    EXPECT_EQ(ui.boxes()[1].caption, "Information");
}

// Counts the tooltip requests that reach it.
class TooltipCounter : public QWidget {
public:
    int tooltips = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            ++tooltips;
        }
        // Counting does not consume the event: the base class still handles it as usual.
        return QWidget::event(event);
    }
};

TEST(Hints, TooltipsReachWidgetsOnlyWhileHintsAreOn) {
    TooltipCounter widget;
    widget.setToolTip("Open a MIDI file");
    // sendEvent delivers at once and does not take ownership, so one request on the stack serves
    // both deliveries and the counter can be checked straight after each.
    QHelpEvent request(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));

    Application().setShowHint(false);
    QApplication::sendEvent(&widget, &request);
    EXPECT_EQ(widget.tooltips, 0);

    Application().setShowHint(true);
    QApplication::sendEvent(&widget, &request);
    EXPECT_EQ(widget.tooltips, 1);
}

// The help window has no parent, so closing the main form would not close it by itself;
// setClosesWithMainForm ties the two together.
TEST(Run, ClosingTheMainWindowEndsTheLoopAndTakesTheOtherWindowsAlong) {
    QWidget mainForm;
    QWidget helpWindow;
    vcl::setClosesWithMainForm(helpWindow);
    helpWindow.show();
    // A zero timer fires only once an event loop is running, so the form closes inside Run and not
    // before it.
    QTimer::singleShot(0, &mainForm, [&] { mainForm.close(); });
    // Should the loop not end, this ends it with a status that fails the test.
    QTimer failSafe;
    // Being a local object, the timer is destroyed with the test and cannot end the loop of a
    // later one.
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, [] { QApplication::exit(1); });
    failSafe.start(10000);
    EXPECT_EQ(Application().Run(mainForm), 0);
    EXPECT_FALSE(helpWindow.isVisible());
}

} // namespace
