// Tests of choosing the melody in the window: the chooser in the open flow and in the File
// menu, the part in the status bar and playing the melody only.
#include "app/PartChooser.h"
#include "midi/MidiOut.h"
#include "midi/Playback.h"
#include "platform/vcl/Timer.h"
#include "tests/app/AppFixture.h"
#include "tests/app/BandSong.h"
#include "tests/app/ChooserAnswers.h"
#include "tests/app/Melody.h"
#include "tests/platform/winapi/HandSetCounter.h"
#include "tests/support/NamedCase.h"

#include <QAction>
#include <QCheckBox>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

// One track on two channels, as a format 0 file mixes its instruments: C4 quarters on
// channel 1 over G1 halves on channel 2.
Bytes formatZeroFile() {
    TrackBody body;
    for (int i = 0; i < 4; ++i) {
        body.noteOn(0, 0, 72)
            .noteOn(0, 1, 43)
            .noteOff(480, 0, 72)
            .noteOn(0, 0, 72)
            .noteOff(480, 0, 72);
        body.noteOff(0, 1, 43);
    }
    return SmfBuilder().header(0, 1, 480).track(body.endOfTrack()).bytes();
}

// Three tracks: a tempo track, 1200 notes on channel 3, two notes on channel 1.
Bytes longPartFile() {
    TrackBody longPart;
    for (int i = 0; i < 1200; ++i) {
        longPart.noteOn(0, 2, 60 + i % 12).noteOff(120, 2, 60 + i % 12);
    }
    return SmfBuilder()
        .header(1, 3, 480)
        .track(TrackBody().tempo(0, 500000).endOfTrack())
        .track(longPart.endOfTrack())
        .track(TrackBody()
                   .noteOn(0, 0, 84)
                   .noteOff(960, 0, 84)
                   .noteOn(0, 0, 86)
                   .noteOff(960, 0, 86)
                   .endOfTrack())
        .bytes();
}

class ChooseMelody : public App, protected winapi::testing::HandSetCounter {
protected:
    void openChoosing(const std::string& path, std::function<void(QDialog&)> answer) {
        ui.expectOpenDialog(path);
        ui.expectModal("Choose the melody", std::move(answer));
        Form1->TlBttnOpen->trigger();
        EXPECT_TRUE(ui.done());
    }
};

TEST_F(ChooseMelody, OpeningASongOfManyTracksOffersItsPartsWithTheTuneSelected) {
    const std::string path = writeFile("band.mid", bandSong());
    openChoosing(path, [](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        EXPECT_EQ(chooser.partModel->rowCount(), 8);
        ASSERT_TRUE(chooser.selectedPart());
        EXPECT_EQ(static_cast<int>(*chooser.selectedPart()), rowOf(chooser, 3, 4));
        // The chooser has the file's notes: where each part plays.
        EXPECT_EQ(chooser.partModel->index(rowOf(chooser, 3, 4), PartTableModel::FirstNoteColumn)
                      .data()
                      .toString(),
                  "0:00");
        chooser.okButton->click();
    });
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "band.mid - track 3, channel 4 - 120 bpm");
    EXPECT_EQ(row(1), "001:  |G3|(1/8)");
    EXPECT_EQ(row(2), "002:  |A3|(1/8)");
}

TEST_F(ChooseMelody, AnotherPartTakenIsTheOneConverted) {
    openChoosing(writeFile("band.mid", bandSong()), take(2, 2));
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "band.mid - track 2, channel 2 - 120 bpm");
    EXPECT_EQ(row(1), "001:  |C0|(1/2)");
    EXPECT_EQ(row(2), "002:  |G0|(1/2)");
    EXPECT_EQ(LastNoteTime, 15 * 960);
}

TEST_F(ChooseMelody, TheMenuItemIsEnabledWhileAFileIsLoadedAndNotPlaying) {
    EXPECT_FALSE(Form1->ChooseMelody1->isEnabled());
    openThroughDialog(writeFile("one.mid", shortMelody()));
    EXPECT_TRUE(Form1->ChooseMelody1->isEnabled());

    Form1->TlBttnPlay->trigger();
    EXPECT_FALSE(Form1->ChooseMelody1->isEnabled());
    Form1->TlBttnStop->trigger();
    EXPECT_TRUE(Form1->ChooseMelody1->isEnabled());

    // A file whose choice is cancelled is not loaded.
    openChoosing(writeFile("band.mid", bandSong()), [](QDialog& chooser) { chooser.reject(); });
    EXPECT_FALSE(Form1->ChooseMelody1->isEnabled());
    openChoosing(writeFile("band.mid", bandSong()), take(1, 1));
    EXPECT_TRUE(Form1->ChooseMelody1->isEnabled());
}

TEST_F(ChooseMelody, TheMenuItemPicksAnotherChannelOfAOneTrackFile) {
    // Its instruments are not listed mixed: the open asks, the tune on channel 1 selected.
    openChoosing(writeFile("mixed.mid", formatZeroFile()), [](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        EXPECT_EQ(chooser.selectedPart(), std::optional<std::size_t>(rowOf(chooser, 0, 1)));
        chooser.okButton->click();
    });
    EXPECT_EQ(statusText(), "mixed.mid - track 0, channel 1 - 120 bpm");
    EXPECT_EQ(row(1), "001:  |C3|(1/4)");
    EXPECT_EQ(row(2), "002:  |C3|(1/4)");

    ui.expectModal("Choose the melody", take(0, 2));
    Form1->ChooseMelody1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(statusText(), "mixed.mid - track 0, channel 2 - 120 bpm");
    EXPECT_EQ(row(1), "001:  |G0|(1/2)");
    EXPECT_EQ(row(2), "002:  |G0|(1/2)");

    // Phone lengths convert the part taken again; cancelling changes nothing.
    Form1->PhoneLengths1->trigger();
    EXPECT_EQ(row(1), "001:  |G0|(1/2)");
    ui.expectModal("Choose the melody", [](QDialog& chooser) { chooser.reject(); });
    Form1->ChooseMelody1->trigger();
    EXPECT_EQ(statusText(), "mixed.mid - track 0, channel 2 - 120 bpm");
    EXPECT_EQ(row(1), "001:  |G0|(1/2)");
    EXPECT_TRUE(FileLoaded);
}

// A file and how it opens: with its melody track whole (the status bar then names the file
// alone), or through the chooser with the suggested part selected.
struct OpeningCase : NamedCase {
    Bytes file;
    // The part the open lists; a whole track opens without asking.
    PartId listed;
};

class Opening : public ChooseMelody, public testing::WithParamInterface<OpeningCase> {};

TEST_P(Opening, AsksUnlessTheMelodyTrackHoldsTheOnlyPart) {
    const std::string path = writeFile("song.mid", GetParam().file);
    const PartId listed = GetParam().listed;
    if (listed.channel) {
        openChoosing(path, [&listed](QDialog& window) {
            PartChooser& chooser = chooserOf(window);
            EXPECT_EQ(chooser.selectedPart(),
                      std::optional<std::size_t>(rowOf(chooser, listed.track, *listed.channel)));
            chooser.okButton->click();
        });
        EXPECT_EQ(statusText(), "song.mid - track " + std::to_string(listed.track) + ", channel " +
                                    std::to_string(*listed.channel) + " - 120 bpm");
    } else {
        openThroughDialog(path);
        EXPECT_TRUE(ui.done());
        EXPECT_EQ(statusText(), "song.mid - 120 bpm");
    }
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(row(1), "001:  |C3|(1/4)");
}

// A scale up and down from C4 in quarters on channel 1, the tune of every file below.
TrackBody tuneTrack() {
    TrackBody body;
    for (int key : {72, 74, 76, 77, 79, 77, 76, 74, 72}) {
        body.noteOn(0, 0, key).noteOff(480, 0, key);
    }
    return body;
}

// A bass line on channel 2: G1 halves.
TrackBody bassTrack() {
    TrackBody body;
    for (int i = 0; i < 4; ++i) {
        body.noteOn(0, 1, 43).noteOff(960, 1, 43);
    }
    return body;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Opening,
    testing::Values(
        OpeningCase{"OneTrackOnOneChannel",
                    SmfBuilder().header(0, 1, 480).track(tuneTrack().endOfTrack()).bytes(),
                    {0, std::nullopt}},
        OpeningCase{"OneTrackOnTwoChannels", formatZeroFile(), {0, 1}},
        OpeningCase{"TempoTrackThenTheTune",
                    twoTrackFile(tempoAlone(), tuneTrack().endOfTrack()),
                    {1, std::nullopt}},
        OpeningCase{"TheTuneInTheFirstOfTwoTracks",
                    twoTrackFile(tuneTrack().endOfTrack(), TrackBody().endOfTrack()),
                    {0, 1}},
        OpeningCase{"NotesInBothOfTwoTracks",
                    twoTrackFile(bassTrack().endOfTrack(), tuneTrack().endOfTrack()),
                    {1, 1}},
        OpeningCase{"TwoChannelsInTheSecondOfTwoTracks",
                    twoTrackFile(tempoAlone(),
                                 [] {
                                     TrackBody both = tuneTrack();
                                     both.noteOn(0, 1, 43).noteOff(960, 1, 43);
                                     return both.endOfTrack();
                                 }()),
                    {1, 1}}),
    CaseName());

TEST_F(ChooseMelody, AFileWithoutNotesSaysSo) {
    ui.expectOpenDialog(writeFile("silent.mid", silentThreeTrackFile()));
    ui.expectInformation("The MIDI file holds no notes.");
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_FALSE(FileLoaded);

    // A one-track file without notes opens as always; the chooser then says so.
    openThroughDialog(writeFile(
        "empty-track.mid", SmfBuilder().header(0, 1, 480).track(TrackBody().endOfTrack()).bytes()));
    EXPECT_TRUE(FileLoaded);
    ui.expectInformation("The MIDI file holds no notes.");
    Form1->ChooseMelody1->trigger();
    EXPECT_TRUE(ui.done());
}

// A karaoke file: a tempo track, the song on channel 1 (C4, D4, quarters), and the cue track on
// channel 2: notes of one tick at velocity 1, which the standard list lists and the phone's grid
// has no room for.
Bytes karaokeFile() {
    TrackBody cues;
    for (int i = 0; i < 8; ++i) {
        cues.noteOn(0, 1, 60 + i, 1).noteOff(1, 1, 60 + i).raw({0x83, 0x5F, 0xFF, 0x01, 0x00});
    }
    return SmfBuilder()
        .header(1, 3, 480)
        .track(tempoAlone())
        .track(TrackBody()
                   .noteOn(0, 0, 72)
                   .noteOff(480, 0, 72)
                   .noteOn(0, 0, 74)
                   .noteOff(480, 0, 74)
                   .endOfTrack())
        .track(cues.endOfTrack())
        .bytes();
}

// Answers the chooser with the part on `track` and `channel` in the lengths given.
std::function<void(QDialog&)> takeIn(int track, int channel, bool phoneLengths) {
    return [track, channel, phoneLengths](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        ASSERT_NE(chooser.phoneLengthsBox, nullptr);
        chooser.phoneLengthsBox->setChecked(phoneLengths);
        take(track, channel)(window);
    };
}

// A part whose list would be empty is said, and the list on view stays with its lengths, its
// part in the status bar and the playing of it.
TEST_F(ChooseMelody, APartWhoseListWouldBeEmptySaysSoAndLeavesTheListOnView) {
    openChoosing(writeFile("song.kar", karaokeFile()), takeIn(1, 1, true));
    ASSERT_EQ(row(1), "001:  |C3|(1/4)");
    const auto unchanged = [this](bool phone) {
        EXPECT_TRUE(FileLoaded);
        EXPECT_EQ(Form1->PhoneLengths1->isChecked(), phone);
        EXPECT_EQ(row(1), phone ? "001:  |C3|(1/4)" : "001:  |C2|(1/1920)");
        EXPECT_EQ(statusText(), phone ? "song.kar - track 1, channel 1 - 120 bpm"
                                      : "song.kar - track 2, channel 2 - 120 bpm");
    };

    // The cue part in the phone's lengths, from the chooser.
    ui.expectModal("Choose the melody", takeIn(2, 2, true));
    ui.expectInformation("The part holds no notes.");
    Form1->ChooseMelody1->trigger();
    EXPECT_TRUE(ui.done());
    unchanged(true);
    driver->clearRecords();
    Form1->TlBttnPlay->trigger();
    now += 10;
    Form1->playback().listFile().playTimer().fire();
    ASSERT_FALSE(driver->shortMessages().empty());
    EXPECT_EQ(driver->shortMessages().back(), winmm::packed(0x90, 72, 100)) << "the song's C4";
    Form1->TlBttnStop->trigger();

    // The cue part in the standard lengths lists its notes; the phone's lengths then would not.
    ui.expectModal("Choose the melody", takeIn(2, 2, false));
    Form1->ChooseMelody1->trigger();
    EXPECT_TRUE(ui.done());
    unchanged(false);
    ui.expectInformation("The part holds no notes.");
    Form1->PhoneLengths1->trigger();
    EXPECT_TRUE(ui.done());
    unchanged(false);
}

// A file whose only part has no room on the phone's grid is not loaded, as if no part were
// taken.
TEST_F(ChooseMelody, AFileWhoseOnlyPartWouldListNothingIsNotLoaded) {
    openThroughDialog(writeFile("one.mid", shortMelody()));
    if (!Form1->PhoneLengths1->isChecked()) {
        Form1->PhoneLengths1->trigger();
    }
    ASSERT_TRUE(Form1->PhoneLengths1->isChecked());
    TrackBody cues;
    cues.noteOn(0, 0, 60, 1).noteOff(1, 0, 60).noteOn(959, 0, 62, 1).noteOff(1, 0, 62);
    ui.expectOpenDialog(
        writeFile("cues.kar", SmfBuilder().header(0, 1, 480).track(cues.endOfTrack()).bytes()));
    ui.expectInformation("The part holds no notes.");
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_FALSE(FileLoaded);
    EXPECT_TRUE(Form1->PhoneLengths1->isChecked());
}

// The list in the grid and the status bar always belong to the same file and part.
TEST_F(ChooseMelody, ALongPartThenACancelledOpenThenAnotherKeepListAndNameTogether) {
    const std::string path = writeFile("long.mid", longPartFile());
    ui.expectOpenDialog(path);
    ui.expectModal("Choose the melody", take(1, 3));
    ui.expectInformation("Size of MIDI file exceeds limit of 999 notes");
    Form1->TlBttnOpen->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(statusText(), "long.mid - track 1, channel 3 - 120 bpm");
    EXPECT_EQ(Form1->StringGrid1->Cells().RowCount(), 1000);
    EXPECT_EQ(row(999), "999:  |D2|(1/16)");

    openChoosing(path, [](QDialog& chooser) { chooser.reject(); });
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(statusText(), "long.mid - track 1, channel 3 - 120 bpm");
    EXPECT_EQ(row(999), "999:  |D2|(1/16)");
    // Nothing loaded: toggling the lengths converts nothing.
    Form1->PhoneLengths1->trigger();
    EXPECT_EQ(Form1->StringGrid1->Cells().RowCount(), 1000);
    Form1->PhoneLengths1->trigger();

    openChoosing(path, take(2, 1));
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(statusText(), "long.mid - track 2, channel 1 - 120 bpm");
    EXPECT_EQ(Form1->StringGrid1->Cells().RowCount(), 16);
    EXPECT_EQ(row(1), "001:  |C4|(1/2)");
    EXPECT_EQ(row(2), "002:  |D4|(1/2)");
    EXPECT_EQ(row(3), "||");
    EXPECT_EQ(row(16), "||");
}

TEST_F(ChooseMelody, PlayMelodyOnlyPlaysOnlyTheChosenChannel) {
    EXPECT_FALSE(Form1->PlayMelody1->isChecked());
    openChoosing(writeFile("mixed.mid", formatZeroFile()), take(0, 1));
    // With the chooser's phone lengths, Play would play the list instead of the file.
    ASSERT_TRUE(Form1->PhoneLengths1->isChecked());
    Form1->PhoneLengths1->trigger();

    Form1->PlayMelody1->trigger();
    driver->clearRecords();
    const winapi::DWORD started = now;
    Form1->TlBttnPlay->trigger();
    now = started + 300;
    Form1->MidiFile1->playTimer().fire();
    EXPECT_EQ(driver->shortMessages(), (std::vector{winmm::packed(0x90, 72, 0x64)}));
    Form1->TlBttnStop->trigger();

    // Unchecked, the whole file plays again: channel 2's first note ends at tick 960.
    Form1->PlayMelody1->trigger();
    now += 1000;
    const winapi::DWORD again = now;
    Form1->TlBttnPlay->trigger();
    driver->clearRecords();
    now = again + 1100;
    Form1->MidiFile1->playTimer().fire();
    const std::vector<winmm::DWORD> sent = driver->shortMessages();
    EXPECT_NE(std::find(sent.begin(), sent.end(), winmm::packed(0x81, 43, 0x40)), sent.end());
    Form1->TlBttnStop->trigger();
}

// Space in the chooser plays the selected part alone on the device; choosing another row
// switches to it at once, its notes ended first; OK silences it.
TEST_F(ChooseMelody, SpacePlaysTheSelectedPartAloneAndANewSelectionSwitchesIt) {
    std::vector<winmm::DWORD> first;
    std::vector<winmm::DWORD> switched;
    std::vector<winmm::DWORD> afterSwitch;
    openChoosing(writeFile("mixed.mid", formatZeroFile()), [&](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        chooser.partTable->selectRow(rowOf(chooser, 0, 1));
        driver->clearRecords();
        QTest::keyClick(chooser.partTable, Qt::Key_Space);
        now += 10;
        Form1->MidiFile1->playTimer().fire();
        first = driver->shortMessages();

        driver->clearRecords();
        chooser.partTable->selectRow(rowOf(chooser, 0, 2));
        switched = driver->shortMessages();
        driver->clearRecords();
        now += 10;
        Form1->MidiFile1->playTimer().fire();
        afterSwitch = driver->shortMessages();
        driver->clearRecords();
        chooser.okButton->click();
    });
    EXPECT_EQ(first, (std::vector{winmm::packed(0x90, 72, 0x64)}));
    EXPECT_EQ(switched, (std::vector{winmm::packed(0x80, 72, 0)}));
    EXPECT_EQ(afterSwitch, (std::vector{winmm::packed(0x91, 43, 0x64)}));
    // OK ended the bass note still sounding, and nothing plays on.
    EXPECT_EQ(driver->shortMessages(), (std::vector{winmm::packed(0x81, 43, 0)}));
    EXPECT_FALSE(Form1->MidiFile1->isPlaying());
}

} // namespace
} // namespace ringscribe::test
