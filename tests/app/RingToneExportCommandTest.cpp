// "Export ring tone..." of the File menu: each format written from the listed part and its
// section, the name proposed, Cancel at each step, and when the command is offered.
#include "app/RingToneDialog.h"
#include "notelist/RingTones.h"
#include "platform/audio/AudioRendering.h"
#include "tests/app/AppFixture.h"
#include "tests/app/BandSong.h"
#include "tests/app/Melody.h"
#include "tests/support/NamedCase.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace ringscribe::test {
namespace {

// The flute's tune, four bars of quarters on channel 1 after its program (73), at 100 beats a
// minute.
Bytes fluteTune() {
    // A tempo of 600000 microseconds a quarter gives 60000000 / 600000 = 100 beats a minute, and
    // 16 quarters fill four bars of four.
    return twoTrackFile(tempoAlone(600000), bandTrack("Flute", 1, 73, {72, 74, 76, 77}, 16, 480));
}

// The same id goes to ConvertTrack in the window and to listPart for the expected file, so both
// sides are made from one part.
const PartId flutePart{1, std::nullopt};

// Sets the dialog as `choice` says and confirms it.
std::function<void(QDialog&)> choose(const RingToneChoice& choice) {
    // The choice is captured by value because the function runs later, when the menu command opens
    // the dialog; by then a temporary passed to choose() is gone.
    return [choice](QDialog& window) {
        // A cast to a reference throws std::bad_cast when another kind of dialog turns up, so a
        // wrong window is never filled in silently.
        auto& dialog = dynamic_cast<RingToneDialog&>(window);
        const auto format = choice.format;
        (format == RingToneFormat::iMelody ? dialog.iMelody
         : format == RingToneFormat::midi  ? dialog.midi
                                           : dialog.audioFile)
            ->setChecked(true);
        dialog.program->setCurrentIndex(choice.program == RingToneProgram::squareLead ? 0 : 1);
        // The entry is picked by its visible text, which ends in " (.wav)" for the extension wav,
        // so this has to follow the dialog's wording exactly.
        dialog.audioType->setCurrentText(QString::fromStdString(choice.audioType.name + " (." +
                                                                choice.audioType.extension + ")"));
        // The enumerator's number is used as the index, so the order of AudioOf and that of the
        // entries must agree.
        dialog.audioOf->setCurrentIndex(static_cast<int>(choice.audioOf));
        // Confirming goes through the button itself; Qt ignores click() on a disabled button, so
        // the dialog has to allow OK for this choice.
        dialog.okButton->click();
    };
}

audio::AudioFileType audioType(const std::string& extension) {
    return audio::audioFileTypeOf("tone." + extension);
}

// The audio fields keep the defaults of RingToneChoice; audioChoice() fills them in afterwards.
RingToneChoice formatChoice(RingToneFormat format,
                            RingToneProgram program = RingToneProgram::squareLead) {
    RingToneChoice choice;
    choice.format = format;
    choice.program = program;
    return choice;
}

RingToneChoice audioChoice(AudioOf what, const std::string& extension = "wav") {
    RingToneChoice choice = formatChoice(RingToneFormat::audio);
    choice.audioType = audioType(extension);
    choice.audioOf = what;
    return choice;
}

// An aggregate with a base: the inner braces of each row set NamedCase, then the fields follow in
// the order declared here. `expected` writes a file instead of returning bytes because the audio
// renderer works on a path.
struct ExportCase : NamedCase {
    RingToneChoice choice;
    std::string extension;
    // What the notelist and the renderer give for the same listed part, written into `path`.
    std::function<void(const ListedPart&, const std::string& path)> expected;
};

// The ASSERT needs a void function and leaves only this one, so a caller goes on after a failed
// open. The file is closed on return, which puts the bytes on disk before anything reads them.
void writeBytes(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

ExportCase audioCase(const char* name, AudioOf what) {
    return {{name},
            audioChoice(what),
            "wav",
            [what](const ListedPart& listed, const std::string& path) {
                audio::renderAudioFile(path, partAudioScore(listed, what).contents);
            }};
}

// Each row pairs what is chosen in the dialog with the direct call whose output the exported file
// must equal byte for byte.
const ExportCase exportCases[] = {
    {{"IMelody"},
     formatChoice(RingToneFormat::iMelody),
     "imy",
     [](const ListedPart& listed, const std::string& path) {
         writeBytes(path, partIMelody(listed).contents);
     }},
    {{"MidiOnTheSquareLead"},
     formatChoice(RingToneFormat::midi, RingToneProgram::squareLead),
     "mid",
     [](const ListedPart& listed, const std::string& path) {
         writeBytes(path, partMidiRingTone(listed, RingToneProgram::squareLead).contents);
     }},
    {{"MidiOnThePartsProgram"},
     formatChoice(RingToneFormat::midi, RingToneProgram::part),
     "mid",
     [](const ListedPart& listed, const std::string& path) {
         writeBytes(path, partMidiRingTone(listed, RingToneProgram::part).contents);
     }},
    audioCase("AudioOfThePart", AudioOf::part),
    audioCase("AudioOfTheSong", AudioOf::song),
    audioCase("AudioOfTheList", AudioOf::list),
};

class RingToneExport : public App, public ::testing::WithParamInterface<ExportCase> {
protected:
    // Opens the flute's tune and lists bars 2 to 3 of it in standard lengths.
    std::string openSection() {
        const std::string path = writeFile("Flute Tune.mid", fluteTune());
        openThroughDialog(path);
        // Bars 2 to 3 leave out a bar at either end of the four, so a part exported without regard
        // to the section would differ.
        Form1->ConvertTrack(flutePart, ListLengths::standard, makeSection(2, 3));
        return path;
    }

    // QDir sorts by name by default, which lets tests compare the whole vector.
    std::vector<std::string> folderFiles() const {
        std::vector<std::string> names;
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
            names.push_back(name.toStdString());
        }
        return names;
    }
};

// The phone list of the section is what every format is made of, whichever list is on view.
TEST_P(RingToneExport, WritesWhatTheRingToneOfTheListedSectionGives) {
    const std::string midiPath = openSection();
    const std::string written = folder.filePath("Flute Tune." + GetParam().extension);
    // Both answers are queued before trigger(), since the dialogs open and are answered while it
    // runs.
    ui.expectModal("Export Ring Tone", choose(GetParam().choice));
    ui.expectSaveDialog(written);
    Form1->ExportRingTone1->trigger();
    // Stops here if a dialog did not come, before back() is called on what could be an empty list.
    ASSERT_TRUE(ui.done());
    EXPECT_EQ(ui.fileDialogs().back().fileName, written);

    const LoadedSong song(midiPath, Form1->MidiFile1->Contents());
    const std::string expected = folder.filePath("expected." + GetParam().extension);
    GetParam().expected(listPart(song, flutePart, ListLengths::standard, makeSection(2, 3)),
                        expected);
    const std::string contents = test::readFile(written);
    // Two empty results would compare equal as well, so the export must first be shown to hold
    // something.
    EXPECT_FALSE(contents.empty());
    EXPECT_EQ(contents, test::readFile(expected));
}

INSTANTIATE_TEST_SUITE_P(Formats, RingToneExport, ::testing::ValuesIn(exportCases), CaseName());

// A suite of its own, run once instead of once for each row of exportCases. It has no parameter,
// so neither these tests nor the helpers they inherit may call GetParam().
class RingToneExportCommand : public RingToneExport {};

TEST_F(RingToneExportCommand, CancelInEitherDialogWritesNothing) {
    openSection();
    ui.expectModal("Export Ring Tone", [](QDialog& dialog) { dialog.reject(); });
    Form1->ExportRingTone1->trigger();
    // The second round confirms the first dialog and cancels the save dialog, which std::nullopt
    // stands for.
    ui.expectModal("Export Ring Tone", choose(formatChoice(RingToneFormat::iMelody)));
    ui.expectSaveDialog(std::nullopt);
    Form1->ExportRingTone1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"Flute Tune.mid"});
}

// Cancel is pressed as soon as the rendering asks for events: the file that was there stays as
// it was, and nothing is said.
TEST_F(RingToneExportCommand, CancelOfTheRenderingLeavesTheFileAsItWas) {
    openSection();
    const std::string written = folder.filePath("Flute Tune.ogg");
    writeBytes(written, "before");
    ui.expectModal("Export Ring Tone", choose(audioChoice(AudioOf::song, "ogg")));
    ui.expectSaveDialog(written);
    QTimer cancel;
    // With an interval of 0 the timer fires whenever events are processed, and it keeps repeating:
    // ticks that come before the progress dialog exists find no child and do nothing.
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* progress = Form1->findChild<QProgressDialog*>()) {
            progress->cancel();
        }
    });
    cancel.start(0);
    Form1->ExportRingTone1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(test::readFile(written), "before");
    // The exact list also shows that no partly rendered file stays beside the old one.
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"Flute Tune.mid", "Flute Tune.ogg"}));
}

TEST_F(RingToneExportCommand, FailedSaveReachesTheErrorDisplayAndLeavesNoFile) {
    const std::string midiPath = openSection();
    ui.expectModal("Export Ring Tone", choose(formatChoice(RingToneFormat::midi)));
    // The path treats the MIDI file as a folder, so the file cannot be created there.
    ui.expectSaveDialog(midiPath + "/tone.mid");
    ui.expectError("Path not found.");
    Form1->ExportRingTone1->trigger();
    EXPECT_TRUE(ui.done());
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"Flute Tune.mid"});
}

TEST_F(RingToneExportCommand, OfferedWhileAListIsOnViewAndNothingPlays) {
    EXPECT_EQ(Form1->ExportRingTone1->text(), "&Export ring tone...");
    EXPECT_FALSE(Form1->ExportRingTone1->isEnabled());
    openSection();
    EXPECT_TRUE(Form1->ExportRingTone1->isEnabled());
    // Only playback is started and stopped between these checks, so it alone accounts for the
    // command going off and coming back.
    Form1->TlBttnPlay->trigger();
    EXPECT_FALSE(Form1->ExportRingTone1->isEnabled());
    Form1->TlBttnStop->trigger();
    EXPECT_TRUE(Form1->ExportRingTone1->isEnabled());
}

} // namespace
} // namespace ringscribe::test
