// The modal seam's real side: Qt message boxes, file dialogs and modal windows.
#include "platform/vcl/ModalUi.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Fonts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <utility>

namespace vcl {

namespace {

QString fromBytes(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

// Room a title bar takes beside its caption: the window icon and up to three boxes (minimise,
// maximise, close) with their margins, as common window managers draw them.
constexpr int titleBarRoom = 120;

// A box only as wide as a short text ("Load a File first") has a title bar too narrow for its
// caption, which the window manager then shortens to "...". Title bars set the caption in a
// bold face of about the desktop's size; the box is made wide enough for that and the room
// beside it. Called once the box is set up: QMessageBox builds its layout anew on some changes.
void makeRoomForCaption(QMessageBox& box) {
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + titleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// The window a box or a dialog opens over: the modal window showing (a box raised from the
// melody chooser stands over the chooser), else the main window. Qt centres a dialog over its
// parent and keeps it above it.
QWidget* dialogOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return Application().MainForm();
}

ModalUi*& installedUi() {
    static ModalUi* ui = nullptr;
    return ui;
}

} // namespace

void ModalUi::showMessage(const std::string& text) {
    messageBox(MessageKind::Plain, Application().Title(), text);
}

void ModalUi::showInformation(const std::string& text) {
    messageBox(MessageKind::Information, "Information", text);
}

void ModalUi::showError(const std::string& text) {
    messageBox(MessageKind::Error, Application().Title(), text);
}

void QtModalUi::messageBox(MessageKind kind, const std::string& caption, const std::string& text) {
    makeMessageBox(kind, caption, text)->exec();
}

std::optional<std::string> QtModalUi::fileDialog(const FileDialogRequest& request) {
    const auto dialog = makeFileDialog(request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().constFirst().toLocal8Bit().toStdString();
}

int QtModalUi::showModal(QDialog& window) {
    return window.exec();
}

std::unique_ptr<QMessageBox> makeMessageBox(MessageKind kind, const std::string& caption,
                                            const std::string& text) {
    auto box = std::make_unique<QMessageBox>(dialogOwner());
    switch (kind) {
    case MessageKind::Plain:
        box->setIcon(QMessageBox::NoIcon);
        break;
    case MessageKind::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case MessageKind::Error:
        box->setIcon(QMessageBox::Critical);
        break;
    }
    box->setWindowTitle(fromBytes(caption));
    // Plain text: a file name or a system message must never be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(fromBytes(text));
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setFont(sansSerifFont(11));
    makeRoomForCaption(*box);
    return box;
}

std::string qtNameFilter(const FileFilter& filter) {
    std::string description = filter.description;
    // Qt reads the patterns from a trailing "(...)"; ours come from the patterns field.
    if (const auto open = description.rfind('(');
        open != std::string::npos && !description.empty() && description.back() == ')') {
        description.erase(open);
        while (!description.empty() && description.back() == ' ') {
            description.pop_back();
        }
    }
    std::string patterns;
    std::size_t start = 0;
    while (start <= filter.patterns.size()) {
        const auto end = std::min(filter.patterns.find(';', start), filter.patterns.size());
        std::string pattern = filter.patterns.substr(start, end - start);
        if (pattern == "*.*") {
            pattern = "*";
        }
        if (!pattern.empty()) {
            patterns += (patterns.empty() ? "" : " ") + pattern;
        }
        start = end + 1;
    }
    return description + " (" + patterns + ")";
}

std::unique_ptr<QFileDialog> makeFileDialog(const FileDialogRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(dialogOwner());
    const bool save = request.kind == FileDialogKind::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setWindowTitle(request.title.empty() ? (save ? "Save As" : "Open")
                                                 : fromBytes(request.title));
    // An existing file for an open dialog that asks for one; otherwise any name, whose folder
    // Qt's dialog always requires to exist.
    dialog->setFileMode((request.options & ofFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite,
                      (request.options & ofOverwritePrompt) == 0);
    dialog->setSizeGripEnabled((request.options & ofEnableSizing) != 0);

    QStringList nameFilters;
    for (const auto& filter : request.filters) {
        nameFilters << fromBytes(qtNameFilter(filter));
    }
    dialog->setNameFilters(nameFilters);
    if (request.filterIndex >= 1 && request.filterIndex <= nameFilters.size()) {
        dialog->selectNameFilter(nameFilters.at(request.filterIndex - 1));
    }
    if (!request.defaultExt.empty()) {
        dialog->setDefaultSuffix(fromBytes(request.defaultExt));
    }
    if (!request.initialDir.empty()) {
        dialog->setDirectory(fromBytes(request.initialDir));
    }
    if (!request.fileName.empty()) {
        const QFileInfo name(fromBytes(request.fileName));
        if (request.initialDir.empty() && !name.path().isEmpty()) {
            dialog->setDirectory(name.absolutePath());
        }
        dialog->selectFile(name.fileName());
    }
    return dialog;
}

ModalUi& modalUi() {
    static QtModalUi realWindows;
    return installedUi() != nullptr ? *installedUi() : realWindows;
}

ModalUi* setModalUi(ModalUi* ui) {
    return std::exchange(installedUi(), ui);
}

} // namespace vcl
