// The main window's desktop conveniences: what it remembers between runs, File > Open Recent,
// Quit, and the list's Copy.
#include "app/MainWindow.h"
#include "app/OnScreen.h"
#include "app/ProgramSettings.h"
#include "notelist/TextExport.h"
#include "platform/vcl/Clicks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StringGridView.h"
#include "platform/vcl/WindowForms.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <vector>

namespace ringscribe {

namespace {

// The designed place of the window's frame, where the screen has room for it.
constexpr QPoint designedPlace(403, 215);
// Room left for the window's frame, which is known only once the window manager has drawn it.
constexpr int frameAllowance = 24;

std::vector<QRect> availableScreens() {
    std::vector<QRect> screens;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.push_back(primary->availableGeometry());
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            screens.push_back(screen->availableGeometry());
        }
    }
    return screens;
}

std::string folderOf(const std::string& path) {
    return QFileInfo(QString::fromLocal8Bit(path)).absolutePath().toLocal8Bit().toStdString();
}

} // namespace

// The size is never below the opening size, which the window cannot shrink under anyway.
void TForm1::restoreSettings() {
    const ProgramSettings settings;
    const std::optional<ProgramSettings::WindowPlace> place = settings.windowPlace();
    resize(place ? place->size.expandedTo(minimumSizeHint()) : minimumSizeHint());
    const QRect frame(place ? place->frameTopLeft : designedPlace,
                      size() + QSize(frameAllowance, frameAllowance));
    vcl::placeWindow(*this, onScreens(frame, availableScreens()));
    if (const std::optional<bool> phoneLengths = settings.phoneLengths()) {
        PhoneLengths1->setChecked(*phoneLengths);
        chooserPhoneLengths_ = *phoneLengths;
    }
    fillOpenRecent();
}

void TForm1::rememberPlace() const {
    ProgramSettings().setWindowPlace({pos(), size()});
}

void TForm1::fillOpenRecent() {
    OpenRecent1->clear();
    const std::vector<std::string> files = ProgramSettings().recentFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i];
        // The number is the item's key; the name is shown as it is, "&" included.
        const QString name = QString::fromLocal8Bit(path).replace('&', "&&");
        QAction* item = OpenRecent1->addAction(QString("&%1 %2").arg(i + 1).arg(name));
        vcl::onClick(*item, [this, path] { openRecent(path); });
    }
    OpenRecent1->addSeparator();
    OpenRecent1->addAction(ClearRecent1);
    ClearRecent1->setEnabled(!files.empty());
}

// A file that no longer opens says why through the default error display, as Open would, and
// stays in the list: a folder on a drive not mounted today may be back tomorrow.
void TForm1::openRecent(const std::string& path) {
    if (state() == State::playing) {
        return;
    }
    OpenDialog1->setFileName(path);
    loadMidiFile(path);
}

void TForm1::ClearRecent1Click(QObject* /*Sender*/) {
    ProgramSettings().clearRecentFiles();
    fillOpenRecent();
}

void TForm1::rememberOpenFolder(const std::string& path) {
    ProgramSettings().setOpenFolder(folderOf(path));
}

void TForm1::rememberSaveFolder(const std::string& path) {
    ProgramSettings().setSaveFolder(folderOf(path));
}

std::string TForm1::inSaveFolder(const std::string& proposed) const {
    const std::string folder = ProgramSettings().saveFolder();
    if (folder.empty()) {
        return proposed;
    }
    const QString name = QFileInfo(QString::fromLocal8Bit(proposed)).fileName();
    return (QString::fromLocal8Bit(folder) + '/' + name).toLocal8Bit().toStdString();
}

void TForm1::Quit1Click(QObject* /*Sender*/) {
    close();
}

// Blank rows past the list copy nothing; without a list there is nothing to copy.
void TForm1::CopyEntries1Click(QObject* /*Sender*/) {
    if (!listed_) {
        return;
    }
    const std::string lines = noteListEntryLines(listed_->list(), StringGrid1->SelectedRows());
    if (!lines.empty()) {
        QGuiApplication::clipboard()->setText(QString::fromLocal8Bit(lines));
    }
}

} // namespace ringscribe
