// The scripted modal seam for tests: expected boxes and dialogs with their answers.
#pragma once

#include "platform/vcl/ModalUi.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vcl::testing {

// The modal seam for tests: every message box, file dialog and modal window the code under
// test opens must have been expected, in order, and gets the scripted answer. Anything
// unexpected, or in another order, or with another text, fails the running test; so does an
// expectation still unanswered when the ScriptedUi goes. While it lives it replaces the real
// windows (setModalUi).
//
//     vcl::testing::ScriptedUi ui;
//     ui.expectOpenDialog("/tmp/tune.mid");   // the user confirms this file
//     ui.expectInformation("MIDI file consists of multiple channels. Cannot convert the MIDI
//     file."); form.TlBttnOpen->trigger(); EXPECT_TRUE(ui.done());
class ScriptedUi final : public ModalUi {
public:
    struct Box {
        MessageKind kind;
        std::string caption;
        std::string text;
    };

    ScriptedUi();
    ~ScriptedUi() override;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    // A message box of this kind and text; the user presses OK. The caption is checked too:
    // the application's title, or "Information" for the information box.
    void expectMessage(std::string text);
    void expectInformation(std::string text);
    void expectError(std::string text);
    // A file dialog; answer is the path the user confirms, nothing for Cancel.
    void expectOpenDialog(std::optional<std::string> answer);
    void expectSaveDialog(std::optional<std::string> answer);
    // A window shown modally with this caption. whileShown runs inside its real modal loop
    // (the window is visible and modal then) and should end the showing, for instance by
    // clicking a button; a window still open afterwards fails the test and is rejected.
    void expectModal(std::string caption, std::function<void(QDialog&)> whileShown = {});

    // Everything shown so far, expected or not, in order.
    const std::vector<Box>& boxes() const noexcept { return boxes_; }
    const std::vector<FileDialogRequest>& fileDialogs() const noexcept { return fileDialogs_; }
    // True when every expectation has been answered.
    bool done() const noexcept { return expected_.empty(); }

    void messageBox(MessageKind kind, const std::string& caption, const std::string& text) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    int showModal(QDialog& window) override;

private:
    enum class What { Box, FileDialog, Modal };
    struct Expectation {
        What what;
        MessageKind kind = MessageKind::Plain;
        FileDialogKind dialogKind = FileDialogKind::Open;
        std::string text;
        std::optional<std::string> answer;
        std::function<void(QDialog&)> whileShown;
    };

    static std::string describeExpected(const Expectation& expectation);
    std::optional<Expectation> next(What what, const std::string& description);

    ModalUi* previous_;
    std::deque<Expectation> expected_;
    std::vector<Box> boxes_;
    std::vector<FileDialogRequest> fileDialogs_;
};

std::string describe(MessageKind kind);

} // namespace vcl::testing
