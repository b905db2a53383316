// The settings the program keeps between runs, with QSettings under the program's name.
#pragma once

#include <QPoint>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

namespace ringscribe {

// What the program remembers for the user: the main window's size and place, the folders last
// opened from and saved into, the lengths of the last list shown, and the files opened last.
// Each call reads or writes the store at once (QSettings, "ringscribe" for organisation and
// program: ~/.config/ringscribe/ringscribe.conf on Linux). A value missing or of the wrong
// type reads as never set. User-interface thread only.
class ProgramSettings {
public:
    // How many files File > Open Recent lists.
    static constexpr std::size_t recentFileCount = 8;

    struct WindowPlace {
        QPoint frameTopLeft;
        QSize size; // of the window without its frame
    };
    std::optional<WindowPlace> windowPlace() const;
    void setWindowPlace(const WindowPlace& place);

    // The folder remembered, or its nearest enclosing folder that still exists: a folder
    // removed or renamed since does not send the dialog nowhere. "" when none is remembered or
    // none of its folders remains.
    std::string openFolder() const;
    void setOpenFolder(const std::string& folder);
    std::string saveFolder() const;
    void setSaveFolder(const std::string& folder);

    // Whether the last list shown gave only the phone's lengths.
    std::optional<bool> phoneLengths() const;
    void setPhoneLengths(bool phoneLengths);

    // The files opened last, the latest first, at most recentFileCount.
    std::vector<std::string> recentFiles() const;
    // Puts `path`, made absolute, first, once; the oldest falls off beyond recentFileCount.
    void addRecentFile(const std::string& path);
    void clearRecentFiles();
};

} // namespace ringscribe
