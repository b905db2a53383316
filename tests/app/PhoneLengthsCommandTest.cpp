// The "Phone lengths only" item of the File menu and box of the melody chooser: what it lists,
// when it converts again, what the Length column's title says, and what Save and Print write.
#include "app/PartChooser.h"
#include "platform/vcl/QtPrinter.h"
#include "tests/app/AppFixture.h"
#include "tests/app/Melody.h"
#include "tests/platform/vcl/RecordingPrinter.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

// The first track without notes; the second (the melody) C2 and D2, quarters that end a tick
// early, as common tools write them (480 ticks a quarter).
Bytes twoTrackMelody() {
    return twoTrackFile(tempoAlone(), earlyEndingQuarters());
}

// Three tracks: the tempo, the melody of twoTrackMelody on channel 1, a bass note on channel 2.
Bytes chooserFile() {
    return SmfBuilder()
        .header(1, 3, 480)
        .track(TrackBody().tempo(0, 500000).endOfTrack())
        .track(earlyEndingQuarters())
        .track(TrackBody().noteOn(0, 1, 36).noteOff(960, 1, 36).endOfTrack())
        .bytes();
}

// Answers the chooser: its box was `shown`, is set to `taken`, and the melody is taken with OK.
std::function<void(QDialog&)> takeMelodyWithBox(bool shown, bool taken) {
    return [shown, taken](QDialog& window) {
        auto& chooser = dynamic_cast<PartChooser&>(window);
        ASSERT_NE(chooser.phoneLengthsBox, nullptr);
        EXPECT_EQ(chooser.phoneLengthsBox->text(), "P&hone lengths only");
        EXPECT_EQ(chooser.phoneLengthsBox->isChecked(), shown);
        chooser.phoneLengthsBox->setChecked(taken);
        chooser.partTable->selectRow(0);
        chooser.okButton->click();
    };
}

class PhoneLengthsCommand : public App {
protected:
    std::string lengthTitle() const { return Form1->StringGrid1->Cells().cell(2, 0); }

    void expectStandardList() {
        EXPECT_EQ(row(1), "001:  |C2|(1/4)");
        EXPECT_EQ(row(2), "002:  |p|(1/1920)");
        EXPECT_EQ(row(3), "003:  |D2|(1/4)");
        EXPECT_EQ(row(4), "||");
    }
    void expectPhoneList() {
        EXPECT_EQ(row(1), "001:  |C2|(1/4)");
        EXPECT_EQ(row(2), "002:  |D2|(1/4)");
        EXPECT_EQ(row(3), "||");
    }
};

TEST_F(PhoneLengthsCommand, IsACheckableFileMenuItemAfterPrintAndOffAtStart) {
    QAction* item = Form1->PhoneLengths1;
    EXPECT_EQ(item->text(), "P&hone lengths only");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    const QList<QAction*> file = Form1->File1->actions();
    ASSERT_TRUE(file.contains(Form1->Print1));
    EXPECT_EQ(file.indexOf(item), file.indexOf(Form1->Print1) + 1);
}

TEST_F(PhoneLengthsCommand, TogglingConvertsTheLoadedTrackAgain) {
    openThroughDialog(writeFile("two.mid", twoTrackMelody()));
    expectStandardList();
    ASSERT_EQ(LastNoteTime, 480);

    Form1->PhoneLengths1->trigger();
    EXPECT_TRUE(Form1->PhoneLengths1->isChecked());
    // The melody track again, not the first track, which would list nothing.
    expectPhoneList();
    EXPECT_EQ(LastNoteTime, 480);
    EXPECT_TRUE(FileLoaded);

    Form1->PhoneLengths1->trigger();
    EXPECT_FALSE(Form1->PhoneLengths1->isChecked());
    expectStandardList();
    EXPECT_EQ(LastNoteTime, 480);
    EXPECT_TRUE(ui.done());
}

TEST_F(PhoneLengthsCommand, ConvertsFromTheLoadedTracksNotFromTheFile) {
    const std::string path = writeFile("two.mid", twoTrackMelody());
    openThroughDialog(path);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    Form1->PhoneLengths1->trigger();
    expectPhoneList();
    EXPECT_TRUE(ui.done());
}

TEST_F(PhoneLengthsCommand, CheckedBeforeOpeningListsTheNextFileInPhoneLengths) {
    Form1->PhoneLengths1->trigger();
    EXPECT_TRUE(Form1->PhoneLengths1->isChecked());
    EXPECT_EQ(row(1), "||");
    EXPECT_FALSE(FileLoaded);
    EXPECT_TRUE(ui.done());

    openThroughDialog(writeFile("two.mid", twoTrackMelody()));
    expectPhoneList();
    EXPECT_EQ(LastNoteTime, 480);
}

TEST_F(PhoneLengthsCommand, AfterACancelledChoiceTogglingConvertsNothing) {
    openThroughDialog(writeFile("two.mid", twoTrackMelody()));
    ui.expectOpenDialog(writeFile("three.mid", threeTrackFile()));
    ui.expectModal("Choose the melody", [](QDialog& chooser) { chooser.reject(); });
    Form1->TlBttnOpen->trigger();
    ASSERT_FALSE(FileLoaded);

    Form1->PhoneLengths1->trigger();
    expectStandardList();
    // The title names the list on view, not the item.
    EXPECT_EQ(lengthTitle(), "Length");
    EXPECT_TRUE(ui.done());
}

TEST_F(PhoneLengthsCommand, TheChoosersBoxIsCheckedAtFirstKeptForTheRunAndTakenOnOk) {
    EXPECT_EQ(lengthTitle(), "Length");
    ui.expectOpenDialog(writeFile("three.mid", chooserFile()));
    ui.expectModal("Choose the melody", takeMelodyWithBox(true, true));
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(Form1->PhoneLengths1->isChecked());
    expectPhoneList();
    EXPECT_EQ(lengthTitle(), "Phone");

    ui.expectModal("Choose the melody", takeMelodyWithBox(true, false));
    Form1->ChooseMelody1->trigger();
    EXPECT_FALSE(Form1->PhoneLengths1->isChecked());
    expectStandardList();
    EXPECT_EQ(lengthTitle(), "Length");

    // Kept unchecked; a cancelled chooser changes nothing.
    ui.expectModal("Choose the melody", [](QDialog& window) {
        auto& chooser = dynamic_cast<PartChooser&>(window);
        EXPECT_FALSE(chooser.phoneLengthsBox->isChecked());
        chooser.phoneLengthsBox->setChecked(true);
        chooser.cancelButton->click();
    });
    Form1->ChooseMelody1->trigger();
    EXPECT_FALSE(Form1->PhoneLengths1->isChecked());
    expectStandardList();
    EXPECT_TRUE(ui.done());
}

TEST_F(PhoneLengthsCommand, AFileThatOpensDirectlyKeepsTheStandardListUntilTurnedOn) {
    openThroughDialog(writeFile("two.mid", twoTrackMelody()));
    expectStandardList();
    EXPECT_EQ(lengthTitle(), "Length");
    Form1->PhoneLengths1->trigger();
    expectPhoneList();
    EXPECT_EQ(lengthTitle(), "Phone");
    EXPECT_TRUE(ui.done());
}

TEST_F(PhoneLengthsCommand, SaveAndPrintWriteTheListShown) {
    openThroughDialog(writeFile("two.mid", twoTrackMelody()));
    Form1->PhoneLengths1->trigger();

    const std::string textPath = folder.filePath("two.txt");
    ui.expectSaveDialog(textPath);
    Form1->Save1->trigger();
    QFile saved(QString::fromStdString(textPath));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    EXPECT_NE(text.find("\r\n001:    C2 (1/4)\r\n002:    D2 (1/4)\r\n"), std::string::npos) << text;

    vcl::testing::RecordingPrinter printer{2400, 3150};
    vcl::setPrinter(&printer);
    Form1->Print1->trigger();
    vcl::setPrinter(nullptr);
    ASSERT_GE(printer.texts.size(), 4U);
    EXPECT_EQ(printer.texts[1].text, "001:   C2 (1/4)");
    EXPECT_EQ(printer.texts[2].text, "002:   D2 (1/4)");
    EXPECT_EQ(printer.texts[3].text, "  ");
    EXPECT_TRUE(ui.done());
}

} // namespace
} // namespace ringscribe::test
