// A window's frame kept on the desktop's screens.
#include "app/OnScreen.h"

#include <algorithm>

namespace ringscribe {

QPoint keptWithin(const QRect& frame, const QRect& screen) {
    // The far edge first, so that the near one wins for a frame larger than the screen.
    const auto within = [](int position, int length, int first, int last) {
        return std::max(first, std::min(position, last + 1 - length));
    };
    return {within(frame.left(), frame.width(), screen.left(), screen.right()),
            within(frame.top(), frame.height(), screen.top(), screen.bottom())};
}

QPoint onScreens(const QRect& frame, const std::vector<QRect>& screens) {
    if (screens.empty()) {
        return frame.topLeft();
    }
    const auto area = [&frame](const QRect& screen) {
        const QRect shared = frame.intersected(screen);
        return static_cast<long long>(shared.width()) * shared.height();
    };
    const QRect* best = &screens.front();
    for (const QRect& screen : screens) {
        if (screen.contains(frame)) {
            return frame.topLeft();
        }
        if (area(screen) > area(*best)) {
            best = &screen;
        }
    }
    return keptWithin(frame, *best);
}

} // namespace ringscribe
