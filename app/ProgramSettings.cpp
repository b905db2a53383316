// The program's remembered settings in QSettings.
#include "app/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <algorithm>

namespace ringscribe {

namespace {

// Stores and fetches the window place, two folders, a list option and the recent files, holding no
// state between calls. Readers go through one typed lookup that yields nothing for an unusable
// value, and some then check or repair what they got. Writers store under the same keys, so
// changing a key's text orphans the value already kept. Paths are local 8-bit strings to callers
// and QString in the store, converted on the way in and out.
const char* const windowPlaceKey = "window/place";
const char* const windowSizeKey = "window/size";
const char* const openFolderKey = "folders/open";
const char* const saveFolderKey = "folders/save";
const char* const phoneLengthsKey = "list/phoneLengths";
const char* const recentFilesKey = "recentFiles";

// QSettings cannot be copied, so this must return the unnamed object directly; a named local would
// not compile.
QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "ringscribe", "ringscribe");
}

// canConvert looks at the types, not the content. That leniency is needed: in an INI store a list
// of one file reads back as a plain string, which still converts to a QStringList of one.
template <typename T> std::optional<T> read(const char* key) {
    const QVariant value = store().value(key);
    if (!value.isValid() || !value.canConvert<T>()) {
        return std::nullopt;
    }
    return value.value<T>();
}

std::string nearestExistingFolder(const char* key) {
    const std::optional<QString> remembered = read<QString>(key);
    if (!remembered || remembered->isEmpty()) {
        return "";
    }
    // Cleaning resolves ".." first, so that each step below really goes to the enclosing folder.
    QString folder = QDir::cleanPath(*remembered);
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // The root is its own parent, so an equal parent means there is nowhere left to climb;
        // without this test the loop could run forever.
        if (parent == folder) {
            return "";
        }
        folder = parent;
    }
    return folder.toLocal8Bit().toStdString();
}

QString fromPath(const std::string& path) {
    return QString::fromLocal8Bit(path);
}

} // namespace

std::optional<ProgramSettings::WindowPlace> ProgramSettings::windowPlace() const {
    const std::optional<QPoint> place = read<QPoint>(windowPlaceKey);
    const std::optional<QSize> size = read<QSize>(windowSizeKey);
    // Place and size count only together. isValid() refuses a negative width or height but accepts
    // 0 x 0.
    if (!place || !size || !size->isValid()) {
        return std::nullopt;
    }
    return WindowPlace{*place, *size};
}

void ProgramSettings::setWindowPlace(const WindowPlace& place) {
    QSettings settings = store();
    settings.setValue(windowPlaceKey, place.frameTopLeft);
    settings.setValue(windowSizeKey, place.size);
}

std::string ProgramSettings::openFolder() const {
    return nearestExistingFolder(openFolderKey);
}

void ProgramSettings::setOpenFolder(const std::string& folder) {
    store().setValue(openFolderKey, fromPath(folder));
}

std::string ProgramSettings::saveFolder() const {
    return nearestExistingFolder(saveFolderKey);
}

void ProgramSettings::setSaveFolder(const std::string& folder) {
    store().setValue(saveFolderKey, fromPath(folder));
}

std::optional<bool> ProgramSettings::phoneLengths() const {
    return read<bool>(phoneLengthsKey);
}

void ProgramSettings::setPhoneLengths(bool phoneLengths) {
    store().setValue(phoneLengthsKey, phoneLengths);
}

std::vector<std::string> ProgramSettings::recentFiles() const {
    std::vector<std::string> files;
    for (const QString& file : read<QStringList>(recentFilesKey).value_or(QStringList())) {
        // The limit is applied on reading too: of ten stored names, two of them empty, the other
        // eight are returned.
        if (!file.isEmpty() && files.size() < recentFileCount) {
            files.push_back(file.toLocal8Bit().toStdString());
        }
    }
    return files;
}

void ProgramSettings::addRecentFile(const std::string& path) {
    // A name given relative to the folder the program started in still opens from another.
    const std::string absolute =
        QFileInfo(fromPath(path)).absoluteFilePath().toLocal8Bit().toStdString();
    std::vector<std::string> files = recentFiles();
    // Erasing before inserting moves a known file up instead of listing it twice: A, B, C with C
    // added becomes C, A, B.
    std::erase(files, absolute);
    files.insert(files.begin(), absolute);
    // The minimum matters: resizing a shorter list straight to recentFileCount would pad it with
    // empty names.
    files.resize(std::min(files.size(), recentFileCount));
    QStringList stored;
    for (const std::string& file : files) {
        stored << fromPath(file);
    }
    store().setValue(recentFilesKey, stored);
}

void ProgramSettings::clearRecentFiles() {
    store().remove(recentFilesKey);
}

} // namespace ringscribe
