// A dialog's place beside its window, within the screen.
#include "app/BesideWindow.h"

#include <algorithm>

namespace ringscribe {

QPoint besideWindow(const QRect& window, const QSize& dialog, const QRect& screen) {
    const int right = window.right() + 1;
    const bool roomOnTheRight = right + dialog.width() <= screen.right() + 1;
    const int x = roomOnTheRight ? right : window.left() - dialog.width();
    // The far edge first, so that the near one wins for a dialog larger than the screen.
    const auto within = [](int position, int length, int first, int last) {
        return std::max(first, std::min(position, last + 1 - length));
    };
    return {within(x, dialog.width(), screen.left(), screen.right()),
            within(window.top(), dialog.height(), screen.top(), screen.bottom())};
}

} // namespace ringscribe
