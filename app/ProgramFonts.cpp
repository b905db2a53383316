// Loading the faces the program carries in its resources.
#include "app/ProgramFonts.h"

#include <QDir>
#include <QFontDatabase>

namespace ringscribe {

void addProgramFonts() {
    static bool added = false;
    if (added) {
        return;
    }
    added = true;
    const QDir fonts(":/fonts", "*.ttf");
    for (const QString& file : fonts.entryList()) {
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    }
}

} // namespace ringscribe
