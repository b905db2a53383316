// The face of our windows.
#include "platform/vcl/Fonts.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace vcl {

QFont sansSerifFont(int pixelHeight, bool bold) {
    // A narrow face: the window sizes are laid out for its widths. The program carries it among
    // its resources; plain DejaVu Sans stands in where it is missing.
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace vcl
