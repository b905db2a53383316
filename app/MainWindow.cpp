// The main window: its controls, and the commands that open, convert, save, print and play.
#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/HelpWindow.h"
#include "app/PartChooser.h"
#include "app/PrintedPages.h"
#include "app/ProgramSettings.h"
#include "app/RingToneDialog.h"
#include "app/SectionDialog.h"
#include "midi/MidiOut.h"
#include "midi/Playback.h"
#include "notelist/FileNames.h"
#include "notelist/NoteGrid.h"
#include "notelist/PrintedListing.h"
#include "notelist/SaveNoteList.h"
#include "platform/audio/AudioRendering.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Clicks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/ModalUi.h"
#include "platform/vcl/QtPrinter.h"
#include "platform/vcl/SaveFile.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/StringGridView.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <vector>

namespace ringscribe {

bool FileLoaded = false;
std::int32_t LastNoteTime = 0;
TForm1* Form1 = nullptr;

namespace {

const char* const loadFirst = "Load a File first";
// The title of the save dialog of every ring tone, after the command.
const char* const exportTitle = "Export Ring Tone";
const char* const noPrinterText =
    "There is no default printer. The pages can be saved as a PDF file instead.";
const char* const programTitle = "Ringscribe";

void reportMovedNotes(const RtttlTune& tune) {
    if (tune.movedNotes > 0) {
        vcl::modalUi().showInformation(rtttlMovedNotesText(tune.movedNotes));
    }
}

// The status bar's text: the file's name and, for one channel of a track, the part, the
// section listed, whether the file's end was damaged, and the tempo to set on the phone:
// "song.mid - track 3, channel 2, bars 17-32 - 120 bpm".
std::string statusText(const ListedPart& listed, bool damagedEnd) {
    std::string text = fileNameOf(listed.song().path());
    const PartId& part = listed.part();
    std::string separator = " - ";
    if (part.channel) {
        text += separator + "track " + std::to_string(part.track) + ", channel " +
                std::to_string(*part.channel);
        separator = ", ";
    }
    if (listed.section()) {
        text += separator + sectionText(*listed.section());
        separator = ", ";
    }
    if (damagedEnd) {
        text += separator + "end of file damaged";
    }
    if (const std::string tempo = tempoText(listed); !tempo.empty()) {
        text += " - " + tempo;
    }
    return text;
}

// What a ring tone's making tells the user once it is saved.
template <typename Contents>
void reportRingTone(const RingTone<Contents>& tone, std::string (*movedNotesText)(int)) {
    if (tone.cut) {
        vcl::modalUi().showInformation(noteListLimitText());
    }
    if (tone.movedNotes > 0 && movedNotesText != nullptr) {
        vcl::modalUi().showInformation(movedNotesText(tone.movedNotes));
    }
}

void saveBytes(const std::string& path, const std::string& bytes) {
    vcl::saveFileAtomically(path, [&bytes](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
}

ListLengths lengthsOf(bool phoneLengths) {
    return phoneLengths ? ListLengths::phone : ListLengths::standard;
}

} // namespace

TForm1::TForm1() : vcl::TComponent(nullptr) {
    setName("Form1");
    setWindowTitle(programTitle);
    setWindowIcon(QIcon(":/icons/ringscribe.svg"));
    setFont(vcl::sansSerifFont(11));
    setBackgroundRole(QPalette::Button);
    setAcceptDrops(true);
    createComponents();
    createMenu();
    createToolBar();
    connectHandlers();
    restoreSettings();
    vcl::runGuarded([this] { FormCreate(this); });
    applyState();
}

TForm1::~TForm1() = default;

// Every command is connected here, one handler for a menu item and its toolbar button alike.
void TForm1::connectHandlers() {
    vcl::onClick(*TlBttnOpen, [this] { Open1Click(TlBttnOpen); });
    vcl::onClick(*Open1, [this] { Open1Click(Open1); });
    vcl::onClick(*TlBttnSave, [this] { Save1Click(TlBttnSave); });
    vcl::onClick(*Save1, [this] { Save1Click(Save1); });
    vcl::onClick(*TlBttnPrint, [this] { Print1Click(TlBttnPrint); });
    vcl::onClick(*Print1, [this] { Print1Click(Print1); });
    vcl::onClick(*PrintPreview1, [this] { PrintPreview1Click(PrintPreview1); });
    vcl::onClick(*ExportPdf1, [this] { ExportPdf1Click(ExportPdf1); });
    vcl::onClick(*ChooseMelody1, [this] { ChooseMelody1Click(ChooseMelody1); });
    vcl::onClick(*Section1, [this] { Section1Click(Section1); });
    vcl::onClick(*PhoneLengths1, [this] { PhoneLengths1Click(PhoneLengths1); });
    vcl::onClick(*SaveRtttl1, [this] { SaveRtttl1Click(SaveRtttl1); });
    vcl::onClick(*CopyRtttl1, [this] { CopyRtttl1Click(CopyRtttl1); });
    vcl::onClick(*ExportRingTone1, [this] { ExportRingTone1Click(ExportRingTone1); });
    vcl::onClick(*TlBttnPlay, [this] { Playtune1Click(TlBttnPlay); });
    vcl::onClick(*PlayFromEntry1, [this] { PlayFromEntry1Click(PlayFromEntry1); });
    vcl::onClick(*TlBttnStop, [this] { TlBttnStopClick(TlBttnStop); });
    vcl::onClick(*TlBttnHelp, [this] { TlBttnHelpClick(TlBttnHelp); });
    vcl::onClick(*Help2, [this] { Help2Click(Help2); });
    vcl::onClick(*About1, [this] { About1Click(About1); });
    vcl::onClick(*Quit1, [this] { Quit1Click(Quit1); });
    vcl::onClick(*CopyEntries1, [this] { CopyEntries1Click(CopyEntries1); });
    vcl::onClick(*ClearRecent1, [this] { ClearRecent1Click(ClearRecent1); });
}

TForm1::State TForm1::state() const {
    if (playback_->state() != Playback::State::idle) {
        return State::playing;
    }
    return listed_ ? State::loaded : State::empty;
}

// Every action of the window, enabled in each state as its row says. Save, Print, Play and the
// RTTTL commands stay enabled while nothing is loaded: they say "Load a File first". What
// changes the list on view (the part, the section, the lengths) waits while it plays, as
// Open does, so that the list, its selection and the sound agree.
void TForm1::applyState() {
    struct Row {
        QAction* action;
        bool empty;
        bool loaded;
        bool playing;
    };
    const Row rows[] = {
        {TlBttnOpen, true, true, false},
        {Open1, true, true, false},
        {TlBttnSave, true, true, true},
        {Save1, true, true, true},
        {TlBttnPrint, true, true, true},
        {Print1, true, true, true},
        {PrintPreview1, false, true, true},
        {ExportPdf1, false, true, true},
        {TlBttnPlay, true, true, false},
        {TlBttnStop, false, false, true},
        {ChooseMelody1, false, true, false},
        {Section1, false, true, false},
        {PhoneLengths1, true, true, false},
        {SaveRtttl1, true, true, true},
        {CopyRtttl1, true, true, true},
        {ExportRingTone1, false, true, false},
        {PlayFromEntry1, false, true, false},
        {PlayMelody1, true, true, true},
        {TlBttnHelp, true, true, true},
        {Help2, true, true, true},
        {About1, true, true, true},
        {OpenRecent1->menuAction(), true, true, false},
        {Quit1, true, true, true},
        {CopyEntries1, false, true, true},
    };
    const State now = state();
    for (const Row& row : rows) {
        row.action->setEnabled(now == State::empty    ? row.empty
                               : now == State::loaded ? row.loaded
                                                      : row.playing);
    }
}

bool TForm1::loadedOrSay() const {
    if (state() == State::empty) {
        vcl::modalUi().showMessage(loadFirst);
        return false;
    }
    return true;
}

void TForm1::ConvertTrack(const PartId& part, ListLengths lengths,
                          const std::optional<Section>& section) {
    // Where no list replaces the one on view, the check a toggle of the lengths moved goes back
    // to it.
    const auto keepCheck = [this] {
        if (listed_) {
            PhoneLengths1->setChecked(listed_->lengths() == ListLengths::phone);
        }
    };
    std::optional<ListedPart> made;
    try {
        made.emplace(listPart(*song_, part, lengths, section));
    } catch (...) {
        keepCheck();
        throw;
    }
    ListedPart& listed = *made;
    // A part with notes whose list would be empty is refused; a track without any note still
    // lists as the empty list it is.
    if (listed.list().entries.empty() && listed.list().lastNoteTime) {
        keepCheck();
        vcl::modalUi().showInformation(partWithoutNotesText);
        return;
    }
    StringGrid1->Cells().update([this, &listed, lengths] {
        ClearGrid();
        writeNoteRows(StringGrid1->Cells(), listed.list());
        writeLengthTitle(StringGrid1->Cells(), lengths);
    });
    listed_ = std::move(listed);
    FileLoaded = true;
    if (listed_->list().lastNoteTime) {
        LastNoteTime = *listed_->list().lastNoteTime;
    }
    PhoneLengths1->setChecked(lengths == ListLengths::phone);
    ProgramSettings().setPhoneLengths(lengths == ListLengths::phone);
    // The status bar and the title name the list on view, and only it.
    StatusBar1->setSimpleText(statusText(*listed_, damagedEnd_));
    setWindowTitle(QString::fromLocal8Bit(fileNameOf(listed_->song().path()) + " - ") +
                   programTitle);
    applyState();
    // The arrows and Page keys move through the new list at once.
    StringGrid1->setFocus();
    if (listed_->list().cut) {
        vcl::modalUi().showInformation(noteListLimitText());
    }
}

void TForm1::ClearGrid() {
    ringscribe::ClearGrid(StringGrid1->Cells());
}

std::optional<PartChoice> TForm1::askForPart() {
    const SongParts& parts = song_->parts();
    if (parts.parts.empty()) {
        vcl::modalUi().showInformation(noNotesText);
        return std::nullopt;
    }
    std::optional<PartChoice> choice =
        choosePart(parts, this, {&song_->contents(), &playback_->audition(), chooserPhoneLengths_});
    if (choice) {
        chooserPhoneLengths_ = choice->phoneLengths;
    }
    return choice;
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    vcl::Application().setShowHint(true);
    prepareNoteGrid(StringGrid1->Cells());
    StringGrid1->setDefaultRowHeight(18);
    StringGrid1->setColWidth(0, 30);
    StringGrid1->setColWidth(1, 50);
    StringGrid1->setColWidth(2, 50);
    FileLoaded = false;
    MidiOutput1->setDeviceID(-1);
    MidiOutput1->OpenDevice();
}

void TForm1::FormClose(QObject* /*Sender*/) {
    // Playback ends before the device closes: a timer firing between the close and the end of
    // the program would otherwise send to a closed device and show an error while quitting.
    if (state() == State::playing) {
        TlBttnStopClick(TlBttnStop);
    }
    MidiOutput1->CloseDevice();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (vcl::runGuarded([this] { FormClose(this); })) {
        rememberPlace();
        event->accept();
    } else {
        event->ignore();
    }
}

// A cancelled dialog changes nothing: the status bar names the list on view, never a file whose
// load failed or whose part was not taken.
void TForm1::Open1Click(QObject* /*Sender*/) {
    OpenDialog1->setInitialDir(ProgramSettings().openFolder());
    if (OpenDialog1->Execute()) {
        rememberOpenFolder(OpenDialog1->FileName());
        loadMidiFile(OpenDialog1->FileName());
    }
}

// Counts as loaded only once a part is listed: after a failed load, Save would otherwise write
// the previous list under this file's name. The listed part and the song belong to the previous
// file's contents, which the load replaces.
void TForm1::loadMidiFile(const std::string& path) {
    MidiFile1->setFilename(path);
    listed_.reset();
    song_.reset();
    FileLoaded = false;
    damagedEnd_ = false;
    applyState();
    try {
        MidiFile1->LoadFile();
    } catch (const EDamagedEnd& error) {
        // Every track the header declares was read whole: the damage is shown as a failed load
        // shows its error, and the song goes on as a file that loaded.
        vcl::handleException(error);
        damagedEnd_ = true;
    }
    ProgramSettings().addRecentFile(path);
    fillOpenRecent();
    song_.emplace(path, MidiFile1->Contents());
    const std::optional<PartId> opening = openingPart(*song_);
    if (opening && leavesNoChoice(*song_, *opening)) {
        ConvertTrack(*opening, lengthsOf(PhoneLengths1->isChecked()));
    } else if (const std::optional<PartChoice> choice = askForPart()) {
        ConvertTrack(choice->part, lengthsOf(choice->phoneLengths));
    }
}

// The list changes only once a part is taken; cancelling leaves list, file and status as they
// are. The section stays.
void TForm1::ChooseMelody1Click(QObject* /*Sender*/) {
    if (state() != State::loaded) {
        return;
    }
    if (const std::optional<PartChoice> choice = askForPart()) {
        ConvertTrack(choice->part, lengthsOf(choice->phoneLengths), listed_->section());
    }
}

// A section without notes is said and changes nothing: list, section and status stay as they
// were. The dialog itself keeps bars out of order from OK.
void TForm1::Section1Click(QObject* /*Sender*/) {
    if (state() != State::loaded) {
        return;
    }
    const std::optional<SectionChoice> choice =
        chooseSection(song_->barLines().barCount(), listed_->section(), this);
    if (!choice) {
        return;
    }
    try {
        const std::optional<Section> section =
            choice->wholeSong ? std::nullopt
                              : std::optional(makeSection(choice->fromBar, choice->toBar));
        ConvertTrack(listed_->part(), listed_->lengths(), section);
    } catch (const ESectionError& error) {
        vcl::modalUi().showMessage(error.message());
    }
}

void TForm1::Save1Click(QObject* /*Sender*/) {
    if (!loadedOrSay()) {
        return;
    }
    SaveDialog1->setFileName(inSaveFolder(proposedTextFileName(listed_->song().path())));
    if (!SaveDialog1->Execute()) {
        return;
    }
    rememberSaveFolder(SaveDialog1->FileName());
    saveNoteList(SaveDialog1->FileName(), *listed_);
}

// Without a default printer the pages are offered as a PDF file instead.
void TForm1::Print1Click(QObject* /*Sender*/) {
    if (!loadedOrSay()) {
        return;
    }
    try {
        printNoteList(vcl::Printer(), *listed_);
    } catch (const vcl::ENoPrinter&) {
        vcl::modalUi().showMessage(noPrinterText);
        ExportPdf1Click(ExportPdf1);
    }
}

void TForm1::PrintPreview1Click(QObject* /*Sender*/) {
    if (listed_) {
        previewNoteList(*listed_, this);
    }
}

void TForm1::ExportPdf1Click(QObject* /*Sender*/) {
    if (!listed_) {
        return;
    }
    if (const auto path = askExportPath("Export PDF", "PDF files (*.pdf)|*.pdf", "pdf")) {
        exportNoteListPdf(*path, *listed_);
    }
}

// Only the list and its Length title change: the file, LastNoteTime and so playback stay as they
// are. Without a file the check waits for the next list; while playing the command is
// disabled.
void TForm1::PhoneLengths1Click(QObject* /*Sender*/) {
    if (state() == State::loaded) {
        ConvertTrack(listed_->part(), lengthsOf(PhoneLengths1->isChecked()), listed_->section());
    }
}

// The text is made before any dialog, so that a track without one is refused (ERtttlError, to
// the default error display) before the user chooses a file; notes moved by octaves are told
// once the text is saved.
void TForm1::SaveRtttl1Click(QObject* /*Sender*/) {
    if (!loadedOrSay()) {
        return;
    }
    const RtttlTune tune = partRtttl(*listed_);
    // Its own name and title, so that a quick confirmation never replaces the saved note list.
    const auto path =
        askExportPath("Save as RTTTL", "RTTTL (*.rtttl *.txt)|*.rtttl;*.txt", "rtttl");
    if (!path) {
        return;
    }
    vcl::saveFileAtomically(*path, [&tune](std::ostream& out) { out << tune.text << '\n'; });
    reportMovedNotes(tune);
}

void TForm1::CopyRtttl1Click(QObject* /*Sender*/) {
    if (!loadedOrSay()) {
        return;
    }
    const RtttlTune tune = partRtttl(*listed_);
    QGuiApplication::clipboard()->setText(QString::fromStdString(tune.text));
    reportMovedNotes(tune);
}

// Each ring tone is made before its save dialog, so that one the part cannot give is refused
// (to the default error display) before the user chooses a file. A Cancel of the rendering
// leaves no file and says nothing.
void TForm1::ExportRingTone1Click(QObject* /*Sender*/) {
    if (state() != State::loaded) {
        return;
    }
    const std::optional<RingToneChoice> choice = chooseRingTone(this);
    if (!choice) {
        return;
    }
    switch (choice->format) {
    case RingToneFormat::iMelody: {
        const RingTone<std::string> tone = partIMelody(*listed_);
        if (const auto path = askExportPath(exportTitle, "iMelody files (*.imy)|*.imy", "imy")) {
            saveBytes(*path, tone.contents);
            reportRingTone(tone, iMelodyMovedNotesText);
        }
        return;
    }
    case RingToneFormat::midi: {
        const RingTone<std::string> tone = partMidiRingTone(*listed_, choice->program);
        if (const auto path = askExportPath(exportTitle, "MIDI files (*.mid)|*.mid", "mid")) {
            saveBytes(*path, tone.contents);
            reportRingTone(tone, midiRingToneMovedNotesText);
        }
        return;
    }
    case RingToneFormat::audio: {
        const RingTone<SoundScore> tone = partAudioScore(*listed_, choice->audioOf);
        const audio::AudioFileType& type = choice->audioType;
        if (const auto path = askExportPath(
                exportTitle, type.name + " files (*." + type.extension + ")|*." + type.extension,
                type.extension)) {
            try {
                renderShowingProgress(*path, tone.contents);
            } catch (const audio::ERenderCancelled&) {
                return;
            }
            reportRingTone(tone, nullptr);
        }
        return;
    }
    }
}

std::optional<std::string> TForm1::askExportPath(const std::string& title,
                                                 const std::string& fileType,
                                                 const std::string& extension) {
    ExportDialog1->setTitle(title);
    ExportDialog1->setFilter(fileType + "|All files (*.*)|*.*");
    ExportDialog1->setFilterIndex(1);
    ExportDialog1->setDefaultExt(extension);
    ExportDialog1->setFileName(inSaveFolder(proposedFileName(listed_->song().path(), extension)));
    if (!ExportDialog1->Execute()) {
        return std::nullopt;
    }
    rememberSaveFolder(ExportDialog1->FileName());
    return ExportDialog1->FileName();
}

// The rendering runs on this thread and pumps events through its progress function: a thread
// of its own would gain nothing while the user waits for it. Until the progress dialog shows,
// user input waits, so that nothing changes the window underneath; once shown, the dialog is
// modal to the window and its Cancel is the one input taken.
void TForm1::renderShowingProgress(const std::string& path, const SoundScore& score) {
    constexpr int steps = 1000;
    constexpr qint64 showAfterMillis = 500;
    QProgressDialog progress("Rendering the ring tone...", "Cancel", 0, steps, this);
    progress.setWindowTitle("Export Ring Tone");
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown here, by elapsed time, not by Qt's estimate of the time left.
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    QElapsedTimer rendering;
    rendering.start();
    audio::RenderOptions options;
    options.progress = [&](double done) {
        if (!progress.isVisible() && rendering.elapsed() >= showAfterMillis) {
            progress.show();
        }
        progress.setValue(static_cast<int>(done * steps));
        QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
        return !progress.wasCanceled();
    };
    audio::renderAudioFile(path, score, options);
}

void TForm1::Playtune1Click(QObject* /*Sender*/) {
    playFromEntry(1);
}

void TForm1::PlayFromEntry1Click(QObject* /*Sender*/) {
    if (state() == State::loaded) {
        playFromEntry(StringGrid1->Row());
    }
}

// A list without notes plays nothing: there is nothing to hear and no note to end at.
// Under phone lengths the list plays as the phone will play it; a song without a grid gives its
// list no lengths in time, and the file plays instead. A whole track has no channel of its own:
// the whole file plays then under PlayMelody1.
// A later entry plays from its start tick, the song's, in either list; the first from the
// section's first bar (or the list's first entry), so that what comes before it sounds too.
void TForm1::playFromEntry(int entry) {
    if (!loadedOrSay() || !listed_->list().lastNoteTime) {
        return;
    }
    const std::vector<ListEntry>& entries = listed_->list().entries;
    followFrom_ = std::clamp(entry, 1, static_cast<int>(entries.size()));
    const std::optional<std::int32_t> entryStart =
        followFrom_ > 1
            ? std::optional(static_cast<std::int32_t>(entries[followFrom_ - 1].startTick))
            : std::nullopt;
    if (listed_->lengths() == ListLengths::phone) {
        if (std::optional<ListSong> song = listSong(*listed_)) {
            playback_->playList(std::move(song->contents), entryStart.value_or(song->firstTime),
                                song->lastNoteTime);
            return;
        }
    }
    playback_->playFile(LastNoteTime,
                        entryStart.value_or(static_cast<std::int32_t>(listed_->start())),
                        PlayMelody1->isChecked() ? listed_->part().channel : std::nullopt);
}

void TForm1::TlBttnStopClick(QObject* /*Sender*/) {
    playback_->stop();
}

// Runs inside a playback timer firing for each event due.
void TForm1::MidiFile1MidiEvent(PMidiEvent event) {
    playback_->deliver(event);
}

// Only a change of entry touches the grid, so a firing redraws at most one selection.
void TForm1::followPlayback(std::int64_t position) {
    // Until the entry playback began from has started, the list says the one before it sounds.
    const int row = std::max(soundingEntry(listed_->list(), position), followFrom_);
    if (row > 0 && row != StringGrid1->Row()) {
        StringGrid1->setRow(row);
    }
}

std::optional<std::string> TForm1::droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile().toLocal8Bit().toStdString();
        }
    }
    return std::nullopt;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (state() != State::playing && droppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    if (state() == State::playing) {
        return;
    }
    const std::optional<std::string> path = droppedFile(event->mimeData());
    if (!path) {
        return;
    }
    event->acceptProposedAction();
    vcl::runGuarded([this, &path] { loadMidiFile(*path); });
}

void TForm1::About1Click(QObject* /*Sender*/) {
    vcl::modalUi().showModal(*AboutBox);
}

// The toolbar's Help button and the Help menu's item show the same window.
void TForm1::Help2Click(QObject* /*Sender*/) {
    AboutBox1->showInFront();
}

void TForm1::TlBttnHelpClick(QObject* /*Sender*/) {
    Help2Click(TlBttnHelp);
}

} // namespace ringscribe
