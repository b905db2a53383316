// Tests of File > Section in the window: the bars listed, kept through phone lengths, named in
// the status bar, and a section without notes or out of order refused with the list kept.
#include "app/PartChooser.h"
#include "app/PartTableModel.h"
#include "app/SectionDialog.h"
#include "midi/Playback.h"
#include "platform/vcl/Timer.h"
#include "tests/app/AppFixture.h"
#include "tests/platform/winapi/HandSetCounter.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace ringscribe::test {
namespace {

SectionDialog& dialogOf(QDialog& window) {
    auto* dialog = dynamic_cast<SectionDialog*>(&window);
    if (dialog == nullptr) {
        throw std::logic_error("the modal window is not the section dialog");
    }
    return *dialog;
}

// Answers the dialog with OK on bars `from` to `to` (to the end without it).
std::function<void(QDialog&)> bars(int from, std::optional<int> to) {
    return [from, to](QDialog& window) {
        SectionDialog& dialog = dialogOf(window);
        dialog.wholeSong->setChecked(false);
        dialog.fromBar->setValue(from);
        dialog.toTheEnd->setChecked(!to);
        if (to) {
            dialog.toBar->setValue(*to);
        }
        dialog.okButton->click();
    };
}

// One track at 480 ticks a quarter in 4/4, three bars: quarters C2 to B2 on channel 1 from
// tick 0, and E0 on channel 2 held through bar 1.
Bytes threeBars(int bassChannel = 0) {
    TrackBody body;
    body.noteOn(0, bassChannel, 40);
    for (int i = 0; i < 12; ++i) {
        body.noteOn(0, 0, 60 + i).noteOff(480, 0, 60 + i);
        if (i == 3) {
            body.noteOff(0, bassChannel, 40);
        }
    }
    return SmfBuilder().header(0, 1, 480).track(body.endOfTrack()).bytes();
}

// Eight bars of whole notes at 96 ticks a quarter, and a bar and a half of silence before the
// end of the track, as sequencers often leave.
Bytes eightBarsAndASilentTail() {
    TrackBody body;
    for (int bar = 0; bar < 8; ++bar) {
        body.noteOn(0, 0, 60 + bar).noteOff(384, 0, 60 + bar);
    }
    return SmfBuilder().header(0, 1, 96).track(body.endOfTrack(576)).bytes();
}

class SectionCommand : public App, protected winapi::testing::HandSetCounter {
protected:
    // Answers the dialog; then expects `message`, if any, to say why nothing changed.
    void chooseSection(std::function<void(QDialog&)> answer,
                       std::optional<std::string> message = std::nullopt) {
        ui.expectModal("Section", std::move(answer));
        if (message) {
            ui.expectMessage(*message);
        }
        Form1->Section1->trigger();
        EXPECT_TRUE(ui.done());
    }
};

TEST_F(SectionCommand, ListsTheBarsChosenThroughPhoneLengthsAndNamesThem) {
    EXPECT_FALSE(Form1->Section1->isEnabled());
    openThroughDialog(writeFile("song.mid", threeBars()));
    ASSERT_TRUE(Form1->Section1->isEnabled());
    chooseSection([](QDialog& window) {
        SectionDialog& dialog = dialogOf(window);
        EXPECT_EQ(dialog.barsLabel->text(), "The song has 3 bars.");
        EXPECT_TRUE(dialog.wholeSong->isChecked());
        EXPECT_FALSE(dialog.fromBar->isEnabled());
        bars(2, 2)(window);
    });
    // Bar 2 alone: E2 to G2, from tick 0 of the list; E0 began in bar 1 and is left out.
    EXPECT_EQ(statusText(), "song.mid - bar 2 - 120 bpm");
    EXPECT_EQ(row(1), "001:  |E2|(1/4)");
    EXPECT_EQ(row(4), "004:  |G2|(1/4)");
    // Playback runs to the section's last note, in the file's ticks.
    EXPECT_EQ(LastNoteTime, 1920 + 3 * 480);

    Form1->PhoneLengths1->trigger();
    EXPECT_EQ(row(1), "001:  |E2|(1/4)");
    EXPECT_EQ(row(4), "004:  |G2|(1/4)");
    EXPECT_EQ(statusText(), "song.mid - bar 2 - 120 bpm");

    // The dialog shows the section; the whole song lists everything again.
    chooseSection([](QDialog& window) {
        SectionDialog& dialog = dialogOf(window);
        EXPECT_FALSE(dialog.wholeSong->isChecked());
        EXPECT_EQ(dialog.fromBar->value(), 2);
        EXPECT_EQ(dialog.toBar->value(), 2);
        dialog.wholeSong->setChecked(true);
        dialog.okButton->click();
    });
    EXPECT_EQ(statusText(), "song.mid - 120 bpm");
    EXPECT_EQ(LastNoteTime, 11 * 480);
}

TEST_F(SectionCommand, TheBarCountEndsWithTheLastNote) {
    openThroughDialog(writeFile("song.mid", eightBarsAndASilentTail()));
    chooseSection([](QDialog& window) {
        SectionDialog& dialog = dialogOf(window);
        EXPECT_EQ(dialog.barsLabel->text(), "The song has 8 bars.");
        EXPECT_EQ(dialog.toBar->value(), 8) << "the last bar proposed";
        dialog.reject();
    });
}

TEST_F(SectionCommand, ASectionWithoutNotesOrOutOfOrderKeepsTheList) {
    openThroughDialog(writeFile("song.mid", threeBars()));
    chooseSection(bars(3, std::nullopt));
    EXPECT_EQ(statusText(), "song.mid - bars 3 to the end - 120 bpm");
    EXPECT_EQ(row(1), "001:  |G#2|(1/4)");

    chooseSection(bars(4, 9), "The section holds no notes.");
    // Bars out of order keep the dialog open with them, saying why, until they are mended or
    // the dialog is cancelled.
    chooseSection([](QDialog& window) {
        SectionDialog& dialog = dialogOf(window);
        EXPECT_FALSE(dialog.problemLabel->isVisible());
        bars(3, 2)(window);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.problemLabel->isVisible());
        EXPECT_EQ(dialog.problemLabel->text(),
                  "The section's first bar (3) comes after its last (2).");
        EXPECT_EQ(dialog.fromBar->value(), 3);
        EXPECT_EQ(dialog.toBar->value(), 2);
        dialog.toBar->setValue(4);
        EXPECT_FALSE(dialog.problemLabel->isVisible());
        dialog.toBar->setValue(2);
        dialog.cancelButton->click();
    });
    EXPECT_EQ(statusText(), "song.mid - bars 3 to the end - 120 bpm");
    EXPECT_EQ(row(1), "001:  |G#2|(1/4)");
    EXPECT_EQ(LastNoteTime, 11 * 480);

    // Cancelling changes nothing either.
    chooseSection([](QDialog& window) { dialogOf(window).cancelButton->click(); });
    EXPECT_EQ(statusText(), "song.mid - bars 3 to the end - 120 bpm");
}

// Answers the melody chooser by taking the part on `channel`.
std::function<void(QDialog&)> takeChannel(int channel) {
    return [channel](QDialog& window) {
        auto& chooser = dynamic_cast<PartChooser&>(window);
        const QAbstractItemModel& model = *chooser.partModel;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, PartTableModel::ChannelColumn).data().toInt() == channel) {
                chooser.partTable->selectRow(row);
            }
        }
        chooser.okButton->click();
    };
}

// The bass on a channel of its own: a part the chooser offers.
TEST_F(SectionCommand, IsKeptForAnotherPartAndLeftBehindByAnotherFile) {
    const std::string path = writeFile("song.mid", threeBars(1));
    const auto openTaking = [&](int channel) {
        ui.expectOpenDialog(path);
        ui.expectModal("Choose the melody", takeChannel(channel));
        Form1->TlBttnOpen->trigger();
    };
    openTaking(2);
    chooseSection(bars(1, 1));
    EXPECT_EQ(row(1), "001:  |E0|(1/1)");

    ui.expectModal("Choose the melody", takeChannel(1));
    Form1->ChooseMelody1->trigger();
    EXPECT_EQ(statusText(), "song.mid - track 0, channel 1, bar 1 - 120 bpm");
    EXPECT_EQ(row(1), "001:  |C2|(1/4)");
    EXPECT_EQ(LastNoteTime, 3 * 480);

    openTaking(1);
    EXPECT_EQ(statusText(), "song.mid - track 0, channel 1 - 120 bpm");
    EXPECT_EQ(LastNoteTime, 11 * 480);
}

// Play plays the section: from bar 2 (tick 1920) to its last note, the list following it. At
// 120 beats a minute a tick lasts 1.0417 ms. Before the section only E0 sounded, and it is not
// struck; what ends it and D#2 at the section's start is sent, note-offs of keys not sounding.
TEST_F(SectionCommand, PlaybackPlaysTheSectionAndTheListFollowsIt) {
    openThroughDialog(writeFile("song.mid", threeBars()));
    chooseSection(bars(2, 2));
    const winapi::DWORD started = now;
    const auto fireAt = [&](winapi::DWORD elapsed) {
        driver->clearRecords();
        now = started + elapsed;
        Form1->MidiFile1->playTimer().fire();
        return driver->shortMessages();
    };
    Form1->TlBttnPlay->trigger();
    EXPECT_TRUE(fireAt(0).empty());
    EXPECT_EQ(fireAt(2), (std::vector{winmm::packed(0x80, 63, 0x40), winmm::packed(0x80, 40, 0x40),
                                      winmm::packed(0x90, 64, 0x64)}));
    EXPECT_EQ(Form1->StringGrid1->Row(), 1);
    fireAt(510);
    EXPECT_EQ(Form1->StringGrid1->Row(), 2);
    fireAt(1510);
    EXPECT_EQ(Form1->StringGrid1->Row(), 4);
    EXPECT_TRUE(Form1->MidiFile1->isPlaying());
    // G2's note-off at tick 3840 is the first event past the section's last note.
    const std::vector<winmm::DWORD> last = fireAt(2100);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.front(), winmm::packed(0x80, 67, 0x40));
    EXPECT_FALSE(Form1->MidiFile1->isPlaying());
}

// Under phone lengths Play plays the section's list: its four quarters from the list's start,
// nothing of the bass before them, and the grid follows.
TEST_F(SectionCommand, UnderPhoneLengthsPlayPlaysTheSectionsList) {
    openThroughDialog(writeFile("song.mid", threeBars()));
    chooseSection(bars(2, 2));
    Form1->PhoneLengths1->trigger();
    const winapi::DWORD started = now;
    const auto fireAt = [&](winapi::DWORD elapsed) {
        driver->clearRecords();
        now = started + elapsed;
        Form1->playback().listFile().playTimer().fire();
        return driver->shortMessages();
    };
    Form1->TlBttnPlay->trigger();
    EXPECT_EQ(fireAt(1), (std::vector{winmm::packed(0xB0, 121, 0), winmm::packed(0xC0, 80, 0),
                                      winmm::packed(0x90, 64, 100)}));
    EXPECT_EQ(fireAt(1510),
              (std::vector{winmm::packed(0x80, 64, 0), winmm::packed(0x90, 65, 100),
                           winmm::packed(0x80, 65, 0), winmm::packed(0x90, 66, 100),
                           winmm::packed(0x80, 66, 0), winmm::packed(0x90, 67, 100)}));
    EXPECT_EQ(Form1->StringGrid1->Row(), 4);
    EXPECT_EQ(fireAt(2100), (std::vector{winmm::packed(0x80, 67, 0)}));
    EXPECT_EQ(Form1->playback().state(), Playback::State::idle);
}

} // namespace
} // namespace ringscribe::test
