// The help window: its layout and the help text from the resources.
#include "app/HelpWindow.h"

#include "app/Authors.h"
#include "platform/vcl/Clicks.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/WindowForms.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace ringscribe {

TAboutBox1* AboutBox1 = nullptr;

namespace {

// The help text's lines were broken for a narrower face than ours: at its own spacing three of
// them are wider than the text area and would wrap, each leaving one word alone on a line. Set
// 0.4 pixel tighter, every line fits with a few pixels to spare, and the line height, on which
// the text area's 1600 pixels depend, stays that of the 11-pixel face.
QFont helpTextFont() {
    QFont font = vcl::sansSerifFont(11);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    return font;
}

} // namespace

QString helpText() {
    QFile file(":/help.txt");
    file.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(file.readAll());
    text.replace("%AUTHORS%", authorName).replace("%CONTACT%", contactAddress);
    // The last line ends the text; a final line break would add an empty 121st line.
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    return text;
}

TAboutBox1::TAboutBox1() {
    vcl::setUpDialogForm(*this, "Help", QSize(298, 213));

    OKButton = new QPushButton("OK", this);
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setGeometry(4, 11, 289, 159);
    ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ScrollBox1->setLineWidth(2);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The scrolled area: the text area 4 pixels below its top.
    auto* content = new QWidget;
    content->setFixedSize(263, 1604);
    content->setBackgroundRole(QPalette::Button);
    Memo1 = new QPlainTextEdit(content);
    Memo1->setGeometry(6, 4, 257, 1600);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setBackgroundRole(QPalette::Button);
    Memo1->viewport()->setBackgroundRole(QPalette::Button);
    Memo1->document()->setDocumentMargin(1);
    Memo1->setFont(helpTextFont());
    Memo1->setPlainText(helpText());
    ScrollBox1->setWidget(content);

    setTabOrder(OKButton, ScrollBox1);
    setTabOrder(ScrollBox1, Memo1);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(OKButton); });
    vcl::placeWindow(*this, QPoint(589, 215));
}

void TAboutBox1::showInFront() {
    show();
    raise();
    activateWindow();
}

void TAboutBox1::OKButtonClick(QObject* /*Sender*/) {
    AboutBox1->hide();
}

void TAboutBox1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shownBefore_) {
        shownBefore_ = true;
        // The window opens at the end of the text; the user scrolls up to read it.
        ScrollBox1->verticalScrollBar()->setValue(ScrollBox1->verticalScrollBar()->maximum());
        OKButton->setFocus();
    }
}

} // namespace ringscribe
