// How our windows are set up and placed: a window placed by its frame, and the dialog form.
#pragma once

class QPoint;
class QSize;
class QString;
class QWidget;

namespace vcl {

// Places a window that has not been shown yet with the top-left corner of its frame (the
// window manager's border and title bar) at a screen position: the designed positions of our
// windows are those of their frames.
void placeWindow(QWidget& window, const QPoint& frameTopLeft);

// Gives a secondary window the dialog border (fixed size, a close box, no minimise or maximise
// box), its caption and client size, the button-face colour and our 11-pixel face, and lets it
// close with the main window.
void setUpDialogForm(QWidget& window, const QString& caption, QSize clientSize);

} // namespace vcl
