// A dialog's place beside its window, within the screen.
#include "app/BesideWindow.h"

#include "app/OnScreen.h"

namespace ringscribe {

QPoint besideWindow(const QRect& window, const QSize& dialog, const QRect& screen) {
    const int right = window.right() + 1;
    const bool roomOnTheRight = right + dialog.width() <= screen.right() + 1;
    const int x = roomOnTheRight ? right : window.left() - dialog.width();
    return keptWithin(QRect(QPoint(x, window.top()), dialog), screen);
}

} // namespace ringscribe
