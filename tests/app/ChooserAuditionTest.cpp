// Hearing parts in the "Choose the melody" dialog: Play and Space play the selected part, a new
// selection plays at once, and the dialog never leaves a part playing.
#include "app/PartChooser.h"
#include "app/PartTableModel.h"
#include "tests/app/BandParts.h"
#include "tests/app/ChooserAnswers.h"
#include "tests/platform/vcl/ScriptedUi.h"
#include "tests/support/NamedCase.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ringscribe::test {
namespace {

// Keeps what it is asked, in order: "play TRACK/CHANNEL" or "stop".
class RecordingAudition final : public PartAudition {
public:
    void play(const PartId& part) override {
        // A part without a channel is written with channel 0, so its call would read "play 2/0".
        calls.push_back("play " + std::to_string(part.track) + "/" +
                        std::to_string(part.channel.value_or(0)));
        playing = true;
    }
    // A stop is recorded even when nothing plays, so a needless one shows in `calls` too.
    void stop() override {
        calls.push_back("stop");
        playing = false;
    }
    bool isPlaying() const override { return playing; }

    std::vector<std::string> calls;
    // Public so that a test can let a part end by itself; the chooser can see that change only
    // through isPlaying().
    bool playing = false;
};

// The key goes straight to the table whichever widget holds the focus, so a press proves nothing
// about the focus.
void press(PartChooser& chooser, Qt::Key key) {
    QTest::keyClick(chooser.partTable, key);
}

// visualRect() answers in the viewport's coordinates, so a click at this point has to be sent to
// the table's viewport, not to the table itself.
QPoint centreOfRow(const PartChooser& chooser, int row) {
    return chooser.partTable->visualRect(chooser.partModel->index(row, 0)).center();
}

TEST(ChooserAudition, SpacePlaysTheSelectedPartAndANewSelectionSwitchesAtOnce) {
    RecordingAudition audition;
    vcl::testing::ScriptedUi ui;
    // The script is set up before choosePart() because that call returns only once the dialog has
    // closed; the script therefore has to end by closing it.
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        ASSERT_NE(chooser.playButton, nullptr);
        EXPECT_EQ(chooser.playButton->text(), "&Play");
        press(chooser, Qt::Key_Space);
        EXPECT_EQ(audition.calls, std::vector<std::string>{"play 2/1"});
        EXPECT_EQ(chooser.playButton->text(), "&Stop");
        // The selection stays on the tune: Space plays, it does not select.
        EXPECT_EQ(chooser.selectedPart(), std::optional<std::size_t>(tune));

        // The tune is in row 2: Up selects row 1, track 1 on channel 10, and the click then goes
        // to row 3, passing over the tune.
        press(chooser, Qt::Key_Up);
        QTest::mouseClick(chooser.partTable->viewport(), Qt::LeftButton, {},
                          centreOfRow(chooser, 3));
        // No "stop" stands between the plays: a switch is one new play() call, and replacing the
        // part that sounds is left to the audition.
        EXPECT_EQ(audition.calls, (std::vector<std::string>{"play 2/1", "play 1/10", "play 3/3"}));

        press(chooser, Qt::Key_Space);
        EXPECT_FALSE(audition.isPlaying());
        EXPECT_EQ(chooser.playButton->text(), "&Play");
        // Stopped, a new selection stays silent.
        press(chooser, Qt::Key_Up);
        // Had the Up key played its row, the last call would be a "play". The same key moved the
        // selection from row 3 back to the tune, which is why OK returns the tune.
        EXPECT_EQ(audition.calls.back(), "stop");
        EXPECT_FALSE(audition.isPlaying());
        chooser.okButton->click();
    });
    EXPECT_EQ(partOf(choosePart(band, nullptr, {nullptr, &audition})), band.parts[tune].id);
}

TEST(ChooserAudition, ThePlayButtonPlaysAndStopsAndLeavesTheKeysWithTheTable) {
    RecordingAudition audition;
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        QTest::mouseClick(chooser.playButton, Qt::LeftButton);
        EXPECT_TRUE(audition.isPlaying());
        EXPECT_EQ(chooser.playButton->text(), "&Stop");
        // Checked by itself, because press() reaches the table with or without the focus.
        EXPECT_EQ(chooser.focusWidget(), chooser.partTable);
        press(chooser, Qt::Key_Down);
        EXPECT_EQ(audition.calls, (std::vector<std::string>{"play 2/1", "play 3/3"}));
        QTest::mouseClick(chooser.playButton, Qt::LeftButton);
        EXPECT_FALSE(audition.isPlaying());
        EXPECT_EQ(chooser.playButton->text(), "&Play");
        chooser.cancelButton->click();
    });
    EXPECT_EQ(partOf(choosePart(band, nullptr, {nullptr, &audition})), std::nullopt);
}

TEST(ChooserAudition, APartThatPlayedToItsEndPlaysAgainOnSpace) {
    RecordingAudition audition;
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        press(chooser, Qt::Key_Space);
        audition.playing = false; // the part's last note has ended
        press(chooser, Qt::Key_Space);
        // A chooser that went by its own memory of having started the part would give "play 2/1",
        // "stop" here; the second Space has to depend on isPlaying().
        EXPECT_EQ(audition.calls, (std::vector<std::string>{"play 2/1", "play 2/1"}));
        EXPECT_EQ(chooser.playButton->text(), "&Stop");
        press(chooser, Qt::Key_Space);
        EXPECT_FALSE(audition.isPlaying());
        chooser.cancelButton->click();
    });
    EXPECT_EQ(partOf(choosePart(band, nullptr, {nullptr, &audition})), std::nullopt);
}

TEST(ChooserAudition, WithoutAnAuditionThereIsNoPlayButton) {
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        // With no audition passed, the button is not created at all, so code that uses playButton
        // has to allow for null.
        EXPECT_EQ(chooser.playButton, nullptr);
        const auto* box = chooser.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->buttons().size(), 2);
        // Space is the table's own again, and leaves the suggestion selected.
        press(chooser, Qt::Key_Space);
        EXPECT_EQ(chooser.selectedPart(), std::optional<std::size_t>(tune));
        chooser.okButton->click();
    });
    EXPECT_EQ(partOf(choosePart(band)), band.parts[tune].id);
}

// How the user ends the dialog while a part plays, and the part that comes back.
struct EndingCase : NamedCase {
    // Has to close the dialog, or choosePart() would go on waiting.
    std::function<void(PartChooser&)> end;
    std::optional<PartId> chosen;
};

class EndingWhilePlaying : public testing::TestWithParam<EndingCase> {};

TEST_P(EndingWhilePlaying, SilencesThePart) {
    RecordingAudition audition;
    vcl::testing::ScriptedUi ui;
    ui.expectModal("Choose the melody", [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        press(chooser, Qt::Key_Space);
        // Makes sure there is a part to silence; without it the checks after the dialog could pass
        // on a part that never started.
        ASSERT_TRUE(audition.isPlaying());
        GetParam().end(chooser);
    });
    EXPECT_EQ(partOf(choosePart(band, nullptr, {nullptr, &audition})), GetParam().chosen);
    EXPECT_FALSE(audition.isPlaying());
    EXPECT_EQ(audition.calls.back(), "stop");
}

// The string in each case fills the NamedCase base, which comes first in the braces, before `end`
// and `chosen`.
INSTANTIATE_TEST_SUITE_P(
    Endings, EndingWhilePlaying,
    testing::Values(
        EndingCase{"Ok", [](PartChooser& c) { c.okButton->click(); }, band.parts[tune].id},
        EndingCase{"Return", [](PartChooser& c) { press(c, Qt::Key_Return); }, band.parts[tune].id},
        EndingCase{"Cancel", [](PartChooser& c) { c.cancelButton->click(); }, std::nullopt},
        EndingCase{"Escape", [](PartChooser& c) { press(c, Qt::Key_Escape); }, std::nullopt},
        EndingCase{"ClosingTheWindow", [](PartChooser& c) { c.close(); }, std::nullopt}),
    CaseName());

} // namespace
} // namespace ringscribe::test
