// Where a dialog stands beside the window it belongs to, so that it leaves the window in view.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ringscribe {

// The top-left corner of a dialog's frame of `dialog` size beside the frame `window`: to its
// right where `screen` has room there, else to its left, level with its top; then moved as
// little as needed to lie within `screen` (its top-left corner within it first, where the
// dialog is larger than the screen).
QPoint besideWindow(const QRect& window, const QSize& dialog, const QRect& screen);

} // namespace ringscribe
