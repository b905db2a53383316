// The help window: the help text in a scroll box, shown modelessly.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace ringscribe {

// The help window: a modeless window with the help text in a scroll box, and below it the
// guide to the commands added since. Created hidden at start-up and only hidden and shown again
// afterwards, so it keeps the text and the scroll position the user left; it opens at the top.
class TAboutBox1 : public QDialog {
public:
    TAboutBox1();

    QPushButton* OKButton;
    QScrollArea* ScrollBox1;
    QPlainTextEdit* Memo1;
    // The guide, as tall as its lines, below Memo1 in the same scroll box.
    QPlainTextEdit* Memo2;

    // Makes the window visible and brings it to the front.
    void showInFront();

    void OKButtonClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shownBefore_ = false;
};

// The help window, created at start-up.
extern TAboutBox1* AboutBox1;

// The 120 lines of the help text, with the author and the contact address filled in.
QString helpText();
// The guide to choosing the melody, the phone list, sections, RTTTL, the ring tones, printing
// and the converter.
QString guideText();

} // namespace ringscribe
