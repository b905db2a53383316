// The modal seam: message boxes, file dialogs and modal windows, replaced by tests.
#pragma once

#include "platform/vcl/MessageSink.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QFileDialog;
class QMessageBox;

namespace vcl {

// The three message boxes of the system, all modal with a single OK button.
enum class MessageKind {
    Plain,       // no icon, captioned with the application's title
    Information, // information icon, caption "Information"
    Error,       // error icon, captioned with the application's title: the default error display
};

enum class FileDialogKind { Open, Save };

// Options of the file dialogs, under the names the program was designed with.
enum FileDialogOption : unsigned {
    ofHideReadOnly = 1U << 0,    // no read-only check box
    ofPathMustExist = 1U << 1,   // the folder of the chosen name must exist
    ofFileMustExist = 1U << 2,   // the chosen file must exist
    ofEnableSizing = 1U << 3,    // the dialog can be resized
    ofOverwritePrompt = 1U << 4, // ask before a save replaces a file
};

// One choice of the file type list: "MIDI files (*.mid)" showing the files "*.mid". Several
// patterns are separated by ";".
struct FileFilter {
    std::string description;
    std::string patterns;

    bool operator==(const FileFilter&) const = default;
};

// Everything a file dialog is opened with.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title; // empty: "Open" or "Save As"
    std::vector<FileFilter> filters;
    int filterIndex = 1;  // one-based index of the filter selected at first
    std::string fileName; // filled in when the dialog opens
    std::string initialDir;
    std::string defaultExt;
    unsigned options = 0;
};

// The seam through which every modal box and dialog of the program is run. The program runs
// the Qt windows (QtModalUi); tests install a replacement with scripted answers, so that no
// test waits for a user and a box nobody expected fails the test. User-interface thread only.
class ModalUi : public MessageSink {
public:
    // Shows a modal message box with one OK button; returns once it has been closed.
    virtual void messageBox(MessageKind kind, const std::string& caption,
                            const std::string& text) = 0;
    // Runs a file dialog modally: the confirmed full path, or nothing when it was cancelled.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    // Shows a window of the program modally; returns its modal result once it has closed.
    virtual int showModal(QDialog& window) = 0;

    // The plain and the information message box.
    void showMessage(const std::string& text) final;
    void showInformation(const std::string& text) final;
    // The default error display's box; text is shown as it is given.
    void showError(const std::string& text);
};

// The real windows: Qt message boxes and Qt file dialogs, over the modal window showing or else
// the main window (see TApplication::MainForm), centred on the screen without either.
class QtModalUi final : public ModalUi {
public:
    void messageBox(MessageKind kind, const std::string& caption, const std::string& text) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    int showModal(QDialog& window) override;
};

// The Qt windows QtModalUi runs, built and set up, with their owner, but not shown.
std::unique_ptr<QMessageBox> makeMessageBox(MessageKind kind, const std::string& caption,
                                            const std::string& text);
std::unique_ptr<QFileDialog> makeFileDialog(const FileDialogRequest& request);

// The Qt name filter of a file type: patterns separated by spaces, and "*.*", which means
// every file, as "*" (on this system a name need not have a dot).
std::string qtNameFilter(const FileFilter& filter);

// The seam in use: the one installed last, else the real windows.
ModalUi& modalUi();
// Installs a replacement (nullptr restores the real windows); returns the one it replaces.
ModalUi* setModalUi(ModalUi* ui);

} // namespace vcl
