// Tests of Play and Stop through the window, on a recording device and the synthesizer.
#include "midi/MidiOut.h"
#include "midi/Playback.h"
#include "platform/vcl/Timer.h"
#include "platform/winmm/SynthDevice.h"
#include "tests/app/AppFixture.h"
#include "tests/app/Melody.h"
#include "tests/platform/winapi/HandSetCounter.h"
#include "tests/platform/winmm/SynthLoad.h"
#include "tests/support/NamedCase.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace ringscribe::test {
namespace {

using Call = winmm::RecordingDriver::Call;

// The program with a millisecond counter the test sets and the playback timer fired by hand.
class Playing : public App, protected winapi::testing::HandSetCounter {
protected:
    void open(const Bytes& file) {
        openThroughDialog(writeFile("tune.mid", file));
        ASSERT_TRUE(FileLoaded);
        driver->clearRecords();
    }

    void play() {
        started = now;
        Form1->TlBttnPlay->trigger();
    }

    // One firing of the playback timers, the file's and the list's, this many milliseconds
    // after Play; returns what it sent. The one not playing does nothing.
    std::vector<winmm::DWORD> fireAt(winmm::DWORD elapsed) {
        driver->clearRecords();
        now = started + elapsed;
        Form1->MidiFile1->playTimer().fire();
        Form1->playback().listFile().playTimer().fire();
        return driver->shortMessages();
    }

    // Open (button and menu item), Play and Stop enabled as in the Playing state or not.
    void expectControls(bool playing) const {
        EXPECT_EQ(Form1->TlBttnOpen->isEnabled(), !playing);
        EXPECT_EQ(Form1->Open1->isEnabled(), !playing);
        EXPECT_EQ(Form1->TlBttnPlay->isEnabled(), !playing);
        EXPECT_EQ(Form1->TlBttnStop->isEnabled(), playing);
        EXPECT_EQ(Form1->playback().state() != Playback::State::idle, playing);
    }

    winapi::DWORD started = 0;
};

using PlayCommand = Playing;

TEST_F(PlayCommand, PlayAndStopSwitchTheControlsAndOpenCannotRunMeanwhile) {
    open(shortMelody());
    play();
    expectControls(true);
    // Neither Open control starts a load while playing: no dialog is shown.
    Form1->TlBttnOpen->trigger();
    Form1->Open1->trigger();
    EXPECT_EQ(ui.fileDialogs().size(), 1u);
    EXPECT_TRUE(Form1->Save1->isEnabled());
    EXPECT_TRUE(Form1->TlBttnPrint->isEnabled());
    EXPECT_TRUE(Form1->TlBttnHelp->isEnabled());

    Form1->TlBttnStop->trigger();
    expectControls(false);
    EXPECT_TRUE(fireAt(5000).empty());
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(PlayCommand, PlaysInTimeAndStopsByItselfAfterTheLastListedNote) {
    open(shortMelody());
    ASSERT_EQ(LastNoteTime, shortMelodyLastNote);
    play();
    for (const Firing& firing : shortMelodyInTime()) {
        expectControls(true);
        EXPECT_EQ(fireAt(firing.elapsed), firing.sent) << "at " << firing.elapsed << " ms";
    }
    expectControls(false);
    EXPECT_TRUE(fireAt(5000).empty());
}

// A track without notes lists as an empty list; Play then starts nothing, whatever the song
// before left for the end of playback.
TEST_F(PlayCommand, AListWithoutNotesPlaysNothing) {
    open(Melody().note(60, 480).note(62, 48000).bytes());
    ASSERT_EQ(LastNoteTime, 480);
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "phone list" : "standard list");
        open(SmfBuilder().header(0, 1, 480).track(TrackBody().endOfTrack()).bytes());
        ASSERT_EQ(row(1), "||");
        if (Form1->PhoneLengths1->isChecked() != phone) {
            Form1->PhoneLengths1->trigger();
        }
        play();
        expectControls(false);
        EXPECT_TRUE(fireAt(10).empty());
        EXPECT_TRUE(fireAt(40000).empty());
    }
}

TEST_F(PlayCommand, ClosingTheWindowWhilePlayingEndsPlaybackAndItsNotesBeforeTheDeviceCloses) {
    open(shortMelody());
    play();
    ASSERT_EQ(fireAt(510).size(), 1u);
    driver->clearRecords();
    Form1->show();
    EXPECT_TRUE(Form1->close());
    EXPECT_EQ(driver->shortMessages(), (std::vector{winmm::packed(0x80, 60, 0)}));
    EXPECT_EQ(driver->openConnections(), 0);
    // A firing still queued when the window closed sends nothing and shows nothing.
    EXPECT_TRUE(fireAt(1260).empty());
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(PlayCommand, ADeviceThatNeverOpenedIsShownOnceAndPlaybackStops) {
    driver->failCall(Call::Open, winmm::MMSYSERR_ALLOCATED);
    restart();
    open(shortMelody());
    play();
    ui.expectError("MIDI Output device not open.");
    fireAt(600);
    EXPECT_TRUE(ui.done());
    expectControls(false);
    // The timer is off: later firings neither send nor show anything.
    fireAt(700);
    fireAt(5000);
    EXPECT_EQ(ui.boxes().size(), 1u);
}

// The mapper's synthesizer rendering into memory in place of the recording driver.
class PlayingOnTheSynth : public Playing {
protected:
    void SetUp() override {
        Playing::SetUp();
        useSynth(load.options());
        // The soundfont loads in the background; what is sent from now on sounds at once.
        ASSERT_EQ(load.wait(), winmm::MMSYSERR_NOERROR);
    }

    // Puts the synthesizer in the recording driver's place and starts the program again.
    void useSynth(winmm::SynthOptions options) {
        winmm::DeviceTable table;
        table.mapper = std::make_shared<winmm::SynthDevice>(winmm::defaultSoundfonts(), audio,
                                                            std::move(options));
        winmm::installDeviceTable(std::move(table));
        restart();
        ASSERT_EQ(Form1->MidiOutput1->portState(), TPortState::open);
    }

    // The loudest sample of the next milliseconds of sound, full scale 1.
    float peakOfNext(int milliseconds) {
        const auto frames = audio->render(audio->sampleRate() * milliseconds / 1000);
        float peak = 0.0f;
        for (float sample : frames) {
            peak = std::max(peak, std::abs(sample));
        }
        return peak;
    }

    std::shared_ptr<winmm::MemoryAudio> audio = std::make_shared<winmm::MemoryAudio>();
    winmm::test::LoadWatch load;
};

// The window is up while the soundfont still loads (the load is held until the test lets it
// go).
class PlayingWhileTheSoundfontLoads : public PlayingOnTheSynth {
protected:
    void SetUp() override {
        Playing::SetUp();
        winmm::SynthOptions options;
        options.loadSoundfont = held.loader();
        useSynth(options);
        ASSERT_TRUE(held.waitUntilEntered());
    }

    void TearDown() override {
        held.release();
        PlayingOnTheSynth::TearDown();
    }

    winmm::test::HeldLoader held;
};

TEST_F(PlayingOnTheSynth, SoundsWhilePlayingAndFallsSilentAfterStop) {
    // A note for the first quarter second, then one that would go on for ten seconds.
    open(Melody().program(organ).note(60, 240).note(67, 9600).bytes());
    EXPECT_LT(peakOfNext(200), 1e-4f);
    play();
    fireAt(10);
    EXPECT_GT(peakOfNext(250), 0.01f);
    fireAt(260);
    EXPECT_GT(peakOfNext(250), 0.01f);
    Form1->TlBttnStop->trigger();
    // The organ's release and the reverberation die away within two seconds.
    peakOfNext(2000);
    EXPECT_LT(peakOfNext(500), 1e-4f);
}

TEST_F(PlayingOnTheSynth, FallsSilentAfterStoppingByItself) {
    // The only note, and so the last listed one, starts at 0; the volume controller at tick
    // 240 is later and ends playback while the organ would still hold the note.
    open(SmfBuilder()
             .header(0, 1, 480)
             .track(TrackBody()
                        .raw({0x00, 0xC0, organ})
                        .noteOn(0, 0, 60)
                        .raw({0x81, 0x70, 0xB0, 7, 100})
                        .noteOff(9360, 0, 60)
                        .endOfTrack())
             .bytes());
    ASSERT_EQ(LastNoteTime, 0);
    play();
    fireAt(10);
    EXPECT_GT(peakOfNext(250), 0.01f);
    fireAt(260);
    expectControls(false);
    peakOfNext(2000);
    EXPECT_LT(peakOfNext(500), 1e-4f);
}

// Play pressed before the soundfont is ready: nothing is refused or lost, the melody starts
// once the load is done.
TEST_F(PlayingWhileTheSoundfontLoads, PlayPlaysOnceTheLoadIsDone) {
    open(Melody().program(organ).note(60, 240).note(67, 9600).bytes());
    play();
    fireAt(10);
    expectControls(true);
    EXPECT_EQ(peakOfNext(200), 0.0f);

    held.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return peakOfNext(50) > 0.01f; }, 10000));
    Form1->TlBttnStop->trigger();
    expectControls(false);
}

// A tune at 500 ticks a quarter, one tick a millisecond: a leading pause to tick 250, C2
// 250-500, a pause, the chord E2+G2 1000-1500, and A2 from tick 1530, off the phone's grid.
// Listed as p, C2, p, E2, G2, p, A2; with phone lengths as C2, p, G2, A2 (no leading pause, the
// chord's top note), with A2 on the grid from tick 1500.
Bytes followedTune() {
    TrackBody body;
    body.noteOn(250, 0, 60).noteOff(250, 0, 60);
    body.noteOn(500, 0, 64).noteOn(0, 0, 67).noteOff(500, 0, 64).noteOff(0, 0, 67);
    body.noteOn(30, 0, 69).noteOff(500, 0, 69);
    return SmfBuilder().header(0, 1, 500).track(body.endOfTrack()).bytes();
}

// The window selects the entry the list says is sounding (see the note list's tests), by the
// list's own times when it gives phone lengths: the row that shows that entry's number.
TEST_F(PlayCommand, SelectsTheEntrySoundingAtThePositionInEitherList) {
    open(followedTune());
    play();
    fireAt(1001);
    EXPECT_EQ(Form1->StringGrid1->Row(), 5) << "the chord's last note";
    EXPECT_EQ(highlightedEntry(), 5);
    Form1->TlBttnStop->trigger();
    Form1->PhoneLengths1->trigger();
    play();
    fireAt(1001);
    EXPECT_EQ(Form1->StringGrid1->Row(), 3) << "the chord's one phone entry";
    EXPECT_EQ(highlightedEntry(), 3);
}

// With phone lengths the list itself plays, as the phone will: C2 for 1/8, a pause, G2 alone
// for the chord, A2 on the grid from tick 1500, each entry after the one before, on the square
// lead from the first entry's start, and each followed in the grid. One tick a millisecond: an
// event sounds once the position has passed its tick.
struct ListFiring {
    winmm::DWORD elapsed;
    std::vector<winmm::DWORD> sent;
    int row;
};

TEST_F(PlayCommand, UnderPhoneLengthsPlaysTheListOnTheSquareLeadAndFollowsIt) {
    open(followedTune());
    Form1->PhoneLengths1->trigger();
    ASSERT_EQ(row(1), "001:  |C2|(1/8)");
    play();
    expectControls(true);
    const std::vector<ListFiring> firings{
        {0, {winmm::packed(0xB0, 121, 0), winmm::packed(0xC0, 80, 0)}, 1},
        {1, {winmm::packed(0x90, 60, 100)}, 1},
        {251, {winmm::packed(0x80, 60, 0)}, 2},
        {700, {}, 2},
        {751, {winmm::packed(0x90, 67, 100)}, 3},
        {1251, {winmm::packed(0x80, 67, 0), winmm::packed(0x90, 69, 100)}, 4},
        {1751, {winmm::packed(0x80, 69, 0)}, 4},
    };
    for (const ListFiring& firing : firings) {
        EXPECT_EQ(fireAt(firing.elapsed), firing.sent) << firing.elapsed << " ms";
        EXPECT_EQ(Form1->StringGrid1->Row(), firing.row) << firing.elapsed << " ms";
    }
    // It ended by itself after its last note; the file itself never played.
    expectControls(false);
    EXPECT_TRUE(fireAt(5000).empty());
}

// Play from the selected entry: the chord (standard entry 4, E2; phone entry 3, G2) sounds
// first, at once, and the selection stays on that entry until the next one starts, though the
// list counts the entry before as sounding up to the chord's tick.
struct FromEntryCase : NamedCase {
    bool phone;
    int selected;
    std::vector<ListFiring> firings;
};

class PlayFromEntry : public Playing, public testing::WithParamInterface<FromEntryCase> {};

TEST_P(PlayFromEntry, StartsAtTheSelectedEntryAndFollowsFromThere) {
    const FromEntryCase& row = GetParam();
    open(followedTune());
    if (row.phone) {
        Form1->PhoneLengths1->trigger();
    }
    Form1->StringGrid1->setRow(row.selected);
    started = now;
    Form1->PlayFromEntry1->trigger();
    expectControls(true);
    EXPECT_FALSE(Form1->PlayFromEntry1->isEnabled());
    for (const ListFiring& firing : row.firings) {
        EXPECT_EQ(fireAt(firing.elapsed), firing.sent) << firing.elapsed << " ms";
        EXPECT_EQ(Form1->StringGrid1->Row(), firing.row) << firing.elapsed << " ms";
    }
    expectControls(false);
    EXPECT_TRUE(Form1->PlayFromEntry1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PlayFromEntry,
    testing::Values(
        FromEntryCase{"TheFileFromTheChord",
                      false,
                      4,
                      {{0, {}, 4},
                       {1, {winmm::packed(0x90, 64, 0x64), winmm::packed(0x90, 67, 0x64)}, 5},
                       {501, {winmm::packed(0x80, 64, 0x40), winmm::packed(0x80, 67, 0x40)}, 6},
                       {531, {winmm::packed(0x90, 69, 0x64)}, 7},
                       {1031, {winmm::packed(0x80, 69, 0x40)}, 7}}},
        FromEntryCase{"ThePhoneListFromTheChord",
                      true,
                      3,
                      {{0, {winmm::packed(0xB0, 121, 0), winmm::packed(0xC0, 80, 0)}, 3},
                       {1, {winmm::packed(0x90, 67, 100)}, 3},
                       {501, {winmm::packed(0x80, 67, 0), winmm::packed(0x90, 69, 100)}, 4},
                       {1001, {winmm::packed(0x80, 69, 0)}, 4}}},
        // The first entry selected plays as Play does, from the start of the song.
        FromEntryCase{"TheFirstEntryAsPlay",
                      false,
                      1,
                      {{0, {}, 1},
                       {251, {winmm::packed(0x90, 60, 0x64)}, 2},
                       {501, {winmm::packed(0x80, 60, 0x40)}, 3},
                       {1001, {winmm::packed(0x90, 64, 0x64), winmm::packed(0x90, 67, 0x64)}, 5},
                       {1531,
                        {winmm::packed(0x80, 64, 0x40), winmm::packed(0x80, 67, 0x40),
                         winmm::packed(0x90, 69, 0x64)},
                        7},
                       {2031, {winmm::packed(0x80, 69, 0x40)}, 7}}}),
    CaseName());

// What changes the list on view waits while anything plays, as Open does: the lengths, the part
// and the section stay as they are, so that the sound, the list and the entry selected agree.
TEST_F(PlayCommand, TheListOnViewCannotChangeWhilePlaying) {
    open(followedTune());
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "the list playing" : "the file playing");
        ASSERT_EQ(Form1->PhoneLengths1->isChecked(), phone);
        const std::string first = row(1);
        const std::string title = Form1->StringGrid1->Cells().cell(2, 0);
        play();
        fireAt(1001);
        const int sounding = Form1->StringGrid1->Row();
        for (QAction* action : {Form1->PhoneLengths1, Form1->ChooseMelody1, Form1->Section1}) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
        Form1->PhoneLengths1->trigger();
        EXPECT_EQ(Form1->PhoneLengths1->isChecked(), phone);
        EXPECT_EQ(row(1), first);
        EXPECT_EQ(Form1->StringGrid1->Cells().cell(2, 0), title);
        expectControls(true);
        fireAt(1002);
        EXPECT_EQ(Form1->StringGrid1->Row(), sounding);

        Form1->TlBttnStop->trigger();
        for (QAction* action : {Form1->PhoneLengths1, Form1->ChooseMelody1, Form1->Section1}) {
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        }
        Form1->PhoneLengths1->trigger();
        EXPECT_EQ(Form1->PhoneLengths1->isChecked(), !phone);
    }
    EXPECT_TRUE(ui.done());
}

TEST_F(PlayCommand, StopEndsTheListsNoteAtOnce) {
    open(followedTune());
    Form1->PhoneLengths1->trigger();
    play();
    ASSERT_EQ(fireAt(1).size(), 3u);
    driver->clearRecords();
    Form1->TlBttnStop->trigger();
    EXPECT_EQ(driver->shortMessages(), (std::vector{winmm::packed(0x80, 60, 0)}));
    expectControls(false);
}

TEST_F(PlayCommand, TheSelectionChangesOnlyWithTheEntryAndStaysWhenPlaybackStops) {
    open(followedTune());
    int changes = 0;
    QObject::connect(Form1->StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged,
                     [&changes] { ++changes; });
    play();
    fireAt(300);
    fireAt(310);
    fireAt(320);
    EXPECT_EQ(changes, 1);
    fireAt(600);
    EXPECT_EQ(changes, 2);
    Form1->TlBttnStop->trigger();
    EXPECT_EQ(Form1->StringGrid1->Row(), 3);
    // Playing again starts from the top, and to the end, where it stops by itself.
    play();
    fireAt(1);
    EXPECT_EQ(Form1->StringGrid1->Row(), 1);
    fireAt(5000);
    EXPECT_FALSE(Form1->MidiFile1->isPlaying());
    EXPECT_EQ(Form1->StringGrid1->Row(), 7);
}

// The followed tune with the tempo halved at the chord (tick 1000): from there a tick lasts
// 2 ms, so A2 (tick 1530) sounds from 2060 ms on.
Bytes followedTuneSlowingDown() {
    TrackBody body;
    body.noteOn(250, 0, 60).noteOff(250, 0, 60);
    body.tempo(500, 1000000)
        .noteOn(0, 0, 64)
        .noteOn(0, 0, 67)
        .noteOff(500, 0, 64)
        .noteOff(0, 0, 67);
    body.noteOn(30, 0, 69).noteOff(500, 0, 69);
    return SmfBuilder().header(0, 1, 500).track(body.endOfTrack()).bytes();
}

// Each tempo takes effect at its tick: the notes after it sound at their times, and the list
// follows them. At the last tempo from the start, A2 would sound only from 3060 ms on.
TEST_F(PlayCommand, ATempoChangeMovesTheLaterNotesAndTheSelectionWithThem) {
    open(followedTuneSlowingDown());
    play();
    fireAt(999);
    EXPECT_EQ(Form1->StringGrid1->Row(), 3) << "the pause before the chord, up to its start";
    // 1 ms at the first tempo to tick 1000, then half a tick a millisecond.
    EXPECT_EQ(fireAt(1003),
              (std::vector{winmm::packed(0x90, 64, 0x64), winmm::packed(0x90, 67, 0x64)}));
    EXPECT_TRUE(fireAt(2000).empty()) << "the chord lasts 500 ticks, 1000 ms at half the speed";
    EXPECT_EQ(Form1->StringGrid1->Row(), 5);
    const std::vector<winmm::DWORD> sent = fireAt(2062);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), winmm::packed(0x90, 69, 0x64));
    EXPECT_EQ(Form1->StringGrid1->Row(), 7);
}

// The list spans ticks 250 to 2000, 750 of them at the first tempo and 1000 at half of it: the
// list plays at the slower, where C2's 250 ms in the file are a 1/16, 250 ms, not a 1/8 of 500.
TEST_F(PlayCommand, TheListPlaysAtTheTempoOfTheLargestShareOfIt) {
    open(followedTuneSlowingDown());
    Form1->PhoneLengths1->trigger();
    play();
    EXPECT_EQ(row(1), "001:  |C2|(1/16)");
    EXPECT_EQ(fireAt(1), (std::vector{winmm::packed(0xB0, 121, 0), winmm::packed(0xC0, 80, 0),
                                      winmm::packed(0x90, 60, 100)}));
    EXPECT_TRUE(fireAt(200).empty());
    EXPECT_EQ(fireAt(300), (std::vector{winmm::packed(0x80, 60, 0)}));
}

TEST_F(PlayCommand, TheSoundingEntryIsScrolledIntoView) {
    // 60 quarter notes: far more entries than the grid shows.
    Melody tune;
    for (int i = 0; i < 60; ++i) {
        tune.note(48 + i % 24, 480);
    }
    open(tune.bytes());
    Form1->show();
    play();
    auto& grid = *Form1->StringGrid1;
    for (const int entry : {45, 59, 3}) {
        if (entry == 3) {
            Form1->TlBttnStop->trigger();
            play();
        }
        // Inside the entry's quarter note, 500 ms each at 120 beats a minute.
        fireAt(static_cast<winmm::DWORD>((entry - 1) * 500 + 250));
        ASSERT_EQ(grid.Row(), entry);
        const QRect cell = grid.visualRect(grid.currentIndex());
        EXPECT_TRUE(grid.viewport()->rect().contains(cell)) << entry;
    }
}

} // namespace
} // namespace ringscribe::test
