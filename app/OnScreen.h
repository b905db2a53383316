// Keeping a window's frame on the desktop's screens.
#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

namespace ringscribe {

// The top-left corner of `frame` moved as little as needed to lie within `screen`; where the
// frame is larger than the screen, its top-left corner stays within it.
QPoint keptWithin(const QRect& frame, const QRect& screen);

// The top-left corner where `frame` stands on the desktop whose screens have the available
// areas `screens`: where it is, when it lies whole within one of them; otherwise kept within
// the screen that holds the most of it, or, when it lies on none (a place remembered from a
// screen since removed), within the first, the primary screen. No screens: where it is.
QPoint onScreens(const QRect& frame, const std::vector<QRect>& screens);

} // namespace ringscribe
