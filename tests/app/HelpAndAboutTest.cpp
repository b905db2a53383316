// Tests of the help window and the About box.
#include "app/Authors.h"
#include "tests/app/AppFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

using HelpWindow = App;
using AboutBoxTest = App;

// Counts only the top-level windows that are both of the help window's type and visible. A hidden
// one adds nothing, and a second instance made by mistake would raise the result to 2.
int visibleHelpWindows() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (dynamic_cast<TAboutBox1*>(window) != nullptr && window->isVisible()) {
            ++count;
        }
    }
    return count;
}

// Whether the given line of the help text (or of the guide below it) lies wholly inside the
// scroll box's view.
bool lineInView(int line, QPlainTextEdit* memo = AboutBox1->Memo1) {
    const QTextBlock block = memo->document()->findBlockByNumber(line - 1);
    QTextCursor cursor(block);
    // The cursor goes to the end of the text so that two corners describe the line: the top left
    // at its start and the bottom right at its end. A line cut off at either edge of the view then
    // fails.
    cursor.movePosition(QTextCursor::EndOfBlock);
    const QRect start = memo->cursorRect(QTextCursor(block));
    const QRect end = memo->cursorRect(cursor);
    // Cursor rectangles are in the coordinates of the memo's own viewport. The memo is the content
    // being scrolled, so the points have to be mapped to the scroll box's viewport before they say
    // anything about what can be seen.
    QWidget* view = AboutBox1->ScrollBox1->viewport();
    const QRect visible = view->rect();
    return visible.contains(memo->viewport()->mapTo(view, start.topLeft())) &&
           visible.contains(memo->viewport()->mapTo(view, end.bottomRight()));
}

// Asks three times by two different actions. The count going from 0 to 1 and no further shows that
// both actions reach the same window.
TEST_F(HelpWindow, IsCreatedHiddenAndShownOnceHoweverOftenAsked) {
    EXPECT_EQ(visibleHelpWindows(), 0);
    Form1->show();
    Form1->TlBttnHelp->trigger();
    Form1->TlBttnHelp->trigger();
    Form1->Help2->trigger();
    EXPECT_EQ(visibleHelpWindows(), 1);
    EXPECT_TRUE(AboutBox1->isVisible());
    EXPECT_FALSE(AboutBox1->isModal());
    EXPECT_TRUE(QTest::qWaitForWindowActive(AboutBox1));
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(HelpWindow, HasItsDesignedPlaceSizeAndButton) {
    EXPECT_EQ(AboutBox1->windowTitle(), "Help");
    EXPECT_EQ(AboutBox1->size(), QSize(298, 213));
    // The position of its frame; the offscreen platform draws none.
    EXPECT_EQ(AboutBox1->pos(), QPoint(589, 215));
    EXPECT_FALSE(AboutBox1->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(AboutBox1->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(AboutBox1->OKButton->isDefault());
    EXPECT_EQ(AboutBox1->OKButton->geometry(), QRect(111, 180, 75, 25));
    EXPECT_EQ(AboutBox1->ScrollBox1->geometry(), QRect(4, 11, 289, 159));
    // The memo is 1600 pixels high inside a box of 159, so it is the scroll box that scrolls the
    // text, which is why the tests below read and set the box's scroll bar.
    EXPECT_EQ(AboutBox1->Memo1->size(), QSize(257, 1600));
    EXPECT_FALSE(AboutBox1->Memo1->isReadOnly());
}

TEST_F(HelpWindow, HoldsTheHundredAndTwentyLinesOfHelp) {
    const QTextDocument* text = AboutBox1->Memo1->document();
    // An assertion, because looking up a line past the end yields an invalid block with empty
    // text, and every check below would then fail for the same reason.
    ASSERT_EQ(text->blockCount(), 120);
    const auto line = [&](int number) {
        return text->findBlockByNumber(number - 1).text().toStdString();
    };
    EXPECT_EQ(line(1), "Ringscribe");
    EXPECT_EQ(line(2), std::string(37, '-'));
    EXPECT_EQ(line(33), std::string(61, '-'));
    EXPECT_EQ(line(38), "12: C# 3 (1/16)");
    EXPECT_EQ(line(61), "*   : Insert a pause");
    EXPECT_EQ(line(88), "Good luck with programming your S25.");
    EXPECT_EQ(line(92), std::string(42, '-'));
    // The address is only a part of this line, hence a search and not a comparison.
    EXPECT_NE(line(103).find(contactAddress), std::string::npos);
    EXPECT_EQ(line(116), authorName);
    EXPECT_EQ(line(117), "31 december 1999");
    EXPECT_EQ(line(119), std::string(24, '-'));
    EXPECT_EQ(line(120), "END OF HELP");
}

// Every line of the help text is one line of the text area: a wrapped line would leave a word
// alone on the next, and with enough of them "END OF HELP" would fall out of reach of the
// scroll bar.
void expectNoLineWraps(QPlainTextEdit* memo) {
    QTextDocument* text = memo->document();
    // The widths measured below hold for one font only. QFontInfo reports the font really in use,
    // so a silent substitution is noticed here and not as a puzzling wrap further down.
    EXPECT_EQ(QFontInfo(memo->font()).family().toStdString(), "DejaVu Sans Condensed");
    const QFontMetricsF metrics(memo->font());
    // The document keeps its margin at the left and at the right. With a viewport of 250 pixels
    // and a margin of 4, 242 remain for text.
    const qreal room = memo->viewport()->width() - 2 * text->documentMargin();
    qreal widest = 0;
    int widestLine = 0;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const int line = block.blockNumber() + 1;
        text->documentLayout()->blockBoundingRect(block); // lays the line out
        // The line count is valid only after the call above: a block that has not been laid out
        // yet can report 0 lines.
        EXPECT_EQ(block.layout()->lineCount(), 1) << "line " << line << " wraps";
        const qreal width = metrics.horizontalAdvance(block.text());
        if (width > widest) {
            widest = width;
            widestLine = line;
        }
    }
    // One check on the widest line covers the others, and its message tells which line to shorten
    // and by how much. Of several equally wide lines the first is named.
    EXPECT_LE(widest, room) << "line " << widestLine << " is " << widest << " pixels wide";
}

TEST_F(HelpWindow, NoLineOfTheHelpTextOrTheGuideWraps) {
    Form1->TlBttnHelp->trigger();
    for (QPlainTextEdit* memo : {AboutBox1->Memo1, AboutBox1->Memo2}) {
        // Both memos go through the same checks, so a failure needs this label to tell whose line
        // number it reports.
        SCOPED_TRACE(memo == AboutBox1->Memo1 ? "help text" : "guide");
        expectNoLineWraps(memo);
    }
}

// Lines 40 to 44 explain "12: C# 3 (1/16)" in two columns made of spaces; the explanations
// start one below the other.
TEST_F(HelpWindow, TheExplanationTableKeepsItsColumns) {
    Form1->TlBttnHelp->trigger();
    QTextDocument* text = AboutBox1->Memo1->document();
    std::vector<qreal> starts;
    for (int line = 40; line <= 44; ++line) {
        const QTextBlock block = text->findBlockByNumber(line - 1);
        text->documentLayout()->blockBoundingRect(block);
        // The explanation is the first word after the first run of spaces.
        const QString content = block.text();
        // For a line such as "C#   sharp" the first loop stops at column 2, on the first space,
        // and the second at column 5, on the "s". A single space would end the first word too.
        int column = 0;
        while (column < content.size() && content[column] != ' ') {
            ++column;
        }
        while (column < content.size() && content[column] == ' ') {
            ++column;
        }
        // Without a word after the spaces the column would be the end of the text, and its
        // position would say nothing about the table.
        ASSERT_LT(column, content.size()) << "line " << line;
        starts.push_back(block.layout()->lineAt(0).cursorToX(column));
    }
    const auto [left, right] = std::minmax_element(starts.begin(), starts.end());
    // In a proportional font spaces cannot bring every explanation to the same pixel, so a small
    // spread is allowed: starts at 80 and 81.5 pass, 80 and 83 do not.
    EXPECT_LE(*right - *left, 2.0) << "explanations start between " << *left << " and " << *right;
}

TEST_F(HelpWindow, OpensAtTheTopAndKeepsWhereTheUserLeftIt) {
    Form1->TlBttnHelp->trigger();
    QScrollBar* scroll = AboutBox1->ScrollBox1->verticalScrollBar();
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_TRUE(lineInView(1));
    EXPECT_FALSE(lineInView(120));

    // Leaves the window at the bottom, hides it with OK and asks for it by the other action, so a
    // position reset on either path would show.
    scroll->setValue(scroll->maximum());
    AboutBox1->OKButton->click();
    EXPECT_FALSE(AboutBox1->isVisible());
    Form1->Help2->trigger();
    EXPECT_EQ(scroll->value(), scroll->maximum());
    // Also guards the comparison above, which would hold trivially if the scroll bar had no range.
    EXPECT_FALSE(lineInView(1));
}

// The guide follows the help text, whose lines stay as they were, and scrolls wholly into view:
// its first line once the help text has ended, its last at the end of the scroll bar.
TEST_F(HelpWindow, TheGuideFollowsTheHelpTextAndEveryLineOfItCanBeRead) {
    Form1->TlBttnHelp->trigger();
    QPlainTextEdit* guide = AboutBox1->Memo2;
    EXPECT_EQ(guide->toPlainText(), guideText());
    // bottom() is the last row inside a rectangle, so "greater" already means that the two do not
    // overlap.
    EXPECT_GT(guide->geometry().top(), AboutBox1->Memo1->geometry().bottom());
    EXPECT_EQ(guide->width(), AboutBox1->Memo1->width());
    const QTextDocument* text = guide->document();
    EXPECT_EQ(text->firstBlock().text(), "Ringscribe's other commands");
    for (const char* topic :
         {"5. Choosing the melody", "6. The phone list", "7. Sections", "8. RTTTL",
          "9. Ring tones for other phones", "10. Printing", "11. The converter ringscribe-notes"}) {
        // find() returns a null cursor when the topic is absent. Each search starts at the top, so
        // the order of the topics is not checked.
        EXPECT_FALSE(text->find(topic).isNull()) << topic;
    }

    QScrollBar* scroll = AboutBox1->ScrollBox1->verticalScrollBar();
    scroll->setValue(AboutBox1->Memo1->geometry().bottom());
    EXPECT_TRUE(lineInView(1, guide));
    scroll->setValue(scroll->maximum());
    EXPECT_TRUE(lineInView(text->blockCount(), guide));
    // The line eight above the last is in view at the same scroll position, so the end of the
    // guide is not squeezed in alone.
    EXPECT_TRUE(lineInView(text->blockCount() - 8, guide));
}

TEST_F(HelpWindow, KeepsTextTypedIntoItWhileHiddenAndShownAgain) {
    Form1->TlBttnHelp->trigger();
    // A new cursor on a document stands at position 0, so the notes land in front of the first
    // word, without needing focus or key events.
    QTextCursor cursor(AboutBox1->Memo1->document());
    cursor.insertText("my notes ");
    AboutBox1->close();
    EXPECT_FALSE(AboutBox1->isVisible());
    Form1->TlBttnHelp->trigger();
    // Text filled in afresh on closing or showing would read "Ringscribe" alone here.
    EXPECT_EQ(AboutBox1->Memo1->document()->firstBlock().text(), "my notes Ringscribe");
}

TEST_F(AboutBoxTest, IsShownModallyAndClosedWithOk) {
    Form1->show();
    bool wasModal = false;
    // The answer is registered before the trigger, since the dialog is open only while the trigger
    // runs. Modality has to be read inside it too: afterwards the box is hidden.
    ui.expectModal("About", [&](QDialog& window) {
        wasModal = window.isVisible() && QApplication::activeModalWidget() == &window;
        AboutBox->OKButton->click();
    });
    Form1->About1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(AboutBox->isVisible());
    EXPECT_EQ(AboutBox->result(), QDialog::Accepted);
}

TEST_F(AboutBoxTest, ReopensWhereTheUserLeftIt) {
    QPoint centred;
    // The two answers serve the two triggers below in this order. The first notes the opening
    // place, moves the box and cancels; the second notes where it comes back.
    ui.expectModal("About", [&](QDialog& window) {
        centred = window.pos();
        window.move(window.pos() + QPoint(40, 30));
        window.reject();
    });
    QPoint reopened;
    ui.expectModal("About", [&](QDialog& window) {
        reopened = window.pos();
        window.accept();
    });
    Form1->About1->trigger();
    Form1->About1->trigger();
    EXPECT_EQ(reopened, centred + QPoint(40, 30));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The box is centred by its own rectangle. At 298 by 213 its centre is (148, 106), so on an
    // 800 by 600 screen at the origin, with centre (399, 299), it opens at (251, 193).
    EXPECT_EQ(centred, screen.center() - AboutBox->rect().center());
}

TEST_F(AboutBoxTest, NamesTheProgramItsVersionAndItsAuthors) {
    EXPECT_EQ(AboutBox->windowTitle(), "About");
    EXPECT_EQ(AboutBox->size(), QSize(298, 213));
    EXPECT_EQ(AboutBox->Product->text(), "Ringscribe");
    EXPECT_TRUE(AboutBox->Product->font().bold());
    EXPECT_EQ(AboutBox->Product->font().pixelSize(), 16);
    EXPECT_EQ(AboutBox->Version->text(), "Version 1.0");
    EXPECT_TRUE(AboutBox->Credit->text().contains(authorName));
    EXPECT_EQ(AboutBox->Comments->text(), "31 December 1999");
    EXPECT_TRUE(AboutBox->Comments->wordWrap());
    // Two lines, both inside the label.
    const QRect comment = AboutBox->Comments->fontMetrics().boundingRect(
        QRect(0, 0, AboutBox->Comments->width(), 1000), Qt::TextWordWrap, "31 December 1999");
    // The text was measured at the label's width with height to spare. At most the label's height
    // means nothing is cut off, and more than one line's height means that it does wrap.
    EXPECT_LE(comment.height(), AboutBox->Comments->height());
    EXPECT_GT(comment.height(), AboutBox->Comments->fontMetrics().height());
    EXPECT_GT(AboutBox->Label2->x(), AboutBox->Label1->geometry().right());
    EXPECT_EQ(AboutBox->Label1->text(), "For comments mail to: ");
    EXPECT_EQ(AboutBox->Label2->text(), contactAddress);
    EXPECT_TRUE(AboutBox->Label2->font().underline());
    // Reads the colour through the role the label itself draws with, so the check follows the
    // label if that role is changed.
    EXPECT_EQ(AboutBox->Label2->palette().color(AboutBox->Label2->foregroundRole()),
              QColor(Qt::blue));
    EXPECT_EQ(AboutBox->ProgramIcon->geometry(), QRect(11, 19, 40, 38));
    EXPECT_FALSE(AboutBox->ProgramIcon->pixmap().isNull());
    EXPECT_TRUE(AboutBox->OKButton->isDefault());
}

} // namespace
} // namespace ringscribe::test
