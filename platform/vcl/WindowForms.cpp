// Placing a window by its frame, and the dialog form of secondary windows.
#include "platform/vcl/WindowForms.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Fonts.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

namespace vcl {

void placeWindow(QWidget& window, const QPoint& frameTopLeft) {
    // Qt takes the position given to a window not yet shown as that of its frame, but forgets
    // that when it resizes the window as it shows it, which it does to a window never given a
    // size: the window is given its size first.
    if (!window.testAttribute(Qt::WA_Resized)) {
        window.adjustSize();
    }
    window.move(frameTopLeft);
}

void setUpDialogForm(QWidget& window, const QString& caption, QSize clientSize) {
    window.setWindowTitle(caption);
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setFont(sansSerifFont(11));
    window.setBackgroundRole(QPalette::Button);
    window.setFixedSize(clientSize);
    setClosesWithMainForm(window);
}

} // namespace vcl
