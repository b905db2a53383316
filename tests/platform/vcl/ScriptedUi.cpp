// The scripted modal seam for tests: checks each box and dialog against the script.
#include "tests/platform/vcl/ScriptedUi.h"

#include "platform/vcl/Application.h"

#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace vcl::testing {

namespace {

// Stands in for the user while a test runs: expectations wait in the queue expected_, and each
// box, file dialog or modal window the code under test opens is held against the front one. The
// expect methods append entries, so they must run before the code that opens the window.
// messageBox, fileDialog and showModal all go through next(), which hands over the front entry or
// fails the test, and then compare the details themselves. Entries left over are reported by the
// destructor.
std::string describeDialog(FileDialogKind kind) {
    return kind == FileDialogKind::Open ? "open dialog" : "save dialog";
}

} // namespace

std::string describe(MessageKind kind) {
    switch (kind) {
    case MessageKind::Plain:
        return "plain message box";
    case MessageKind::Information:
        return "information box";
    case MessageKind::Error:
        return "error box";
    }
    // Reached only by a value outside the cases above; without a default label the compiler can
    // warn when a new kind is added.
    return "message box";
}

std::string ScriptedUi::describeExpected(const Expectation& expectation) {
    switch (expectation.what) {
    case What::Box:
        return describe(expectation.kind) + " \"" + expectation.text + "\"";
    case What::FileDialog:
        return describeDialog(expectation.dialogKind);
    case What::Modal:
        break;
    }
    return "modal window \"" + expectation.text + "\"";
}

// Keeps what setModalUi returns so the destructor can put it back; nested instances must therefore
// go in reverse order of creation.
ScriptedUi::ScriptedUi() : previous_(setModalUi(this)) {}

ScriptedUi::~ScriptedUi() {
    setModalUi(previous_);
    for (const auto& expectation : expected_) {
        ADD_FAILURE() << "expected but never shown: " << describeExpected(expectation);
    }
}

void ScriptedUi::expectMessage(std::string text) {
    expected_.push_back({What::Box, MessageKind::Plain, {}, std::move(text), {}, {}});
}

void ScriptedUi::expectInformation(std::string text) {
    expected_.push_back({What::Box, MessageKind::Information, {}, std::move(text), {}, {}});
}

void ScriptedUi::expectError(std::string text) {
    expected_.push_back({What::Box, MessageKind::Error, {}, std::move(text), {}, {}});
}

void ScriptedUi::expectOpenDialog(std::optional<std::string> answer) {
    // The values follow the field order of Expectation. An empty {} here gives a zero value, not
    // the field's default initialiser, which does no harm because kind is read for boxes only.
    expected_.push_back({What::FileDialog, {}, FileDialogKind::Open, {}, std::move(answer), {}});
}

void ScriptedUi::expectSaveDialog(std::optional<std::string> answer) {
    expected_.push_back({What::FileDialog, {}, FileDialogKind::Save, {}, std::move(answer), {}});
}

void ScriptedUi::expectModal(std::string caption, std::function<void(QDialog&)> whileShown) {
    expected_.push_back({What::Modal, {}, {}, std::move(caption), {}, std::move(whileShown)});
}

// Compares only the type of window; kind and text are left to the callers. On a mismatch the front
// entry stays queued: with an open dialog scripted, an error box coming first fails the test, and
// a later open dialog still finds its entry.
std::optional<ScriptedUi::Expectation> ScriptedUi::next(What what, const std::string& description) {
    if (expected_.empty()) {
        ADD_FAILURE() << "nobody expected the " << description;
        return std::nullopt;
    }
    if (expected_.front().what != what) {
        ADD_FAILURE() << "the " << description << " came where the test expected the "
                      << describeExpected(expected_.front());
        return std::nullopt;
    }
    // Moved out first, because pop_front destroys the element.
    auto expectation = std::move(expected_.front());
    expected_.pop_front();
    return expectation;
}

void ScriptedUi::messageBox(MessageKind kind, const std::string& caption, const std::string& text) {
    // Recorded before the check, so boxes() also holds the unexpected ones.
    boxes_.push_back({kind, caption, text});
    const auto expectation = next(What::Box, describe(kind) + " \"" + text + "\"");
    if (!expectation) {
        return;
    }
    EXPECT_EQ(describe(kind), describe(expectation->kind)) << "text: " << text;
    EXPECT_EQ(text, expectation->text);
    const std::string expectedCaption =
        kind == MessageKind::Information ? "Information" : Application().Title();
    EXPECT_EQ(caption, expectedCaption) << "caption of the " << describe(kind);
}

std::optional<std::string> ScriptedUi::fileDialog(const FileDialogRequest& request) {
    fileDialogs_.push_back(request);
    const auto expectation = next(What::FileDialog, describeDialog(request.kind));
    if (!expectation) {
        // The same value as a scripted Cancel, so the caller goes on as if the user had backed
        // out.
        return std::nullopt;
    }
    EXPECT_EQ(describeDialog(request.kind), describeDialog(expectation->dialogKind));
    return expectation->answer;
}

int ScriptedUi::showModal(QDialog& window) {
    const std::string caption = window.windowTitle().toStdString();
    auto expectation = next(What::Modal, "modal window \"" + caption + "\"");
    if (!expectation) {
        // Returns without exec(), since an unscripted window would have nobody to close it and the
        // test would hang.
        return QDialog::Rejected;
    }
    EXPECT_EQ(caption, expectation->text);
    // Runs inside the window's own modal loop, once that loop has started.
    QTimer::singleShot(0, &window, [&window, whileShown = std::move(expectation->whileShown)] {
        // Empty when expectModal got no action; a window that does not close itself then fails the
        // check below.
        if (whileShown) {
            whileShown(window);
        }
        if (window.isVisible()) {
            ADD_FAILURE() << "modal window \"" << window.windowTitle().toStdString()
                          << "\" still open after the test's actions";
            // Ends exec(), so the test carries on after the failure.
            window.reject();
        }
    });
    return window.exec();
}

} // namespace vcl::testing
