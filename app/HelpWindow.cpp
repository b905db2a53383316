// The help window: its layout and the help text from the resources.
#include "app/HelpWindow.h"

#include "app/Authors.h"
#include "platform/vcl/Clicks.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/WindowForms.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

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

// The last line ends a text; a final line break would add an empty line after it.
QString resourceText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    return text;
}

// A read-only-looking text area of the help's face, on the window's colour.
QPlainTextEdit* helpTextArea(QWidget* parent, const QString& text) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setFrameStyle(QFrame::NoFrame);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setBackgroundRole(QPalette::Button);
    memo->viewport()->setBackgroundRole(QPalette::Button);
    memo->document()->setDocumentMargin(1);
    memo->setFont(helpTextFont());
    memo->setPlainText(text);
    return memo;
}

// The height in pixels that shows every line of a text area of this width.
int heightOfAllLines(QPlainTextEdit& memo, int width) {
    memo.resize(width, memo.height());
    QTextDocument& text = *memo.document();
    qreal height = 2 * text.documentMargin();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        height += text.documentLayout()->blockBoundingRect(block).height();
    }
    return static_cast<int>(std::ceil(height));
}

} // namespace

QString helpText() {
    return resourceText(":/help.txt")
        .replace("%AUTHORS%", authorName)
        .replace("%CONTACT%", contactAddress);
}

QString guideText() {
    return resourceText(":/guide.txt");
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

    // The scrolled area: the help text 4 pixels below its top, the guide a blank line below it.
    constexpr int guideGap = 16;
    auto* content = new QWidget;
    content->setBackgroundRole(QPalette::Button);
    Memo1 = helpTextArea(content, helpText());
    Memo1->setGeometry(6, 4, 257, 1600);
    Memo2 = helpTextArea(content, guideText());
    Memo2->setGeometry(6, 1604 + guideGap, 257, heightOfAllLines(*Memo2, 257));
    content->setFixedSize(263, Memo2->geometry().bottom() + 1 + 4);
    ScrollBox1->setWidget(content);

    setTabOrder(OKButton, ScrollBox1);
    setTabOrder(ScrollBox1, Memo1);
    setTabOrder(Memo1, Memo2);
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
        // The text is read from its top, where its contents are listed.
        ScrollBox1->verticalScrollBar()->setValue(0);
        OKButton->setFocus();
    }
}

} // namespace ringscribe
