// The main window: its controls, and the commands that open, convert, save, print and play.
#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/HelpWindow.h"
#include "app/PartChooser.h"
#include "app/SectionDialog.h"
#include "midi/MidiOut.h"
#include "midi/PartAudition.h"
#include "midi/Player.h"
#include "notelist/FileNames.h"
#include "notelist/NoteGrid.h"
#include "notelist/PartLists.h"
#include "notelist/PrintedListing.h"
#include "notelist/SaveNoteList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExceptionHandler.h"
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
#include <QGuiApplication>
#include <QLayout>
#include <QMimeData>
#include <QUrl>

namespace ringscribe {

bool FileLoaded = false;
std::int32_t LastNoteTime = 0;
TForm1* Form1 = nullptr;

namespace {

const char* const loadFirst = "Load a File first";

void reportMovedNotes(const RtttlTune& tune) {
    if (tune.movedNotes > 0) {
        vcl::modalUi().showInformation(rtttlMovedNotesText(tune.movedNotes));
    }
}

// The status bar's text: the file's name and, for one channel of a track, the part, and the
// section listed: "song.mid - track 3, channel 2, bars 17-32".
std::string statusText(const std::string& path, const std::optional<PartId>& part,
                       const std::optional<Section>& section) {
    std::string text = fileNameOf(path);
    const bool namesPart = part && part->channel;
    if (namesPart) {
        text += " - track " + std::to_string(part->track) + ", channel " +
                std::to_string(*part->channel);
    }
    if (section) {
        text += (namesPart ? ", " : " - ") + sectionText(*section);
    }
    return text;
}

// The part a file opens with without asking: its melody track, whole, where that track holds
// the file's only part, or where the file has no part at all (its list is then empty, as it
// always was). Every other file asks, so that no instrument is listed mixed with another and
// no tune is passed over for an empty track.
std::optional<PartId> directPart(const SmfContents& contents, const SongParts& song) {
    const std::optional<PartId> melodyTrack = melodyTrackPart(contents);
    if (!melodyTrack) {
        return std::nullopt;
    }
    const bool onlyPartInIt =
        song.parts.size() == 1 && song.parts.front().id.track == melodyTrack->track;
    if (song.parts.empty() || onlyPartInIt) {
        return melodyTrack;
    }
    return std::nullopt;
}

} // namespace

TForm1::TForm1() : vcl::TComponent(nullptr) {
    setName("Form1");
    setWindowTitle("Ringscribe");
    setWindowIcon(QIcon(":/icons/ringscribe.svg"));
    setFont(vcl::sansSerifFont(11));
    setBackgroundRole(QPalette::Button);
    setAcceptDrops(true);
    createComponents();
    createMenu();
    createToolBar();
    connectHandlers();
    resize(minimumSizeHint());
    vcl::placeWindow(*this, QPoint(403, 215));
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
    vcl::onClick(*ChooseMelody1, [this] { ChooseMelody1Click(ChooseMelody1); });
    vcl::onClick(*Section1, [this] { Section1Click(Section1); });
    vcl::onClick(*PhoneLengths1, [this] { PhoneLengths1Click(PhoneLengths1); });
    vcl::onClick(*SaveRtttl1, [this] { SaveRtttl1Click(SaveRtttl1); });
    vcl::onClick(*CopyRtttl1, [this] { CopyRtttl1Click(CopyRtttl1); });
    vcl::onClick(*TlBttnPlay, [this] { Playtune1Click(TlBttnPlay); });
    vcl::onClick(*TlBttnStop, [this] { TlBttnStopClick(TlBttnStop); });
    vcl::onClick(*TlBttnHelp, [this] { TlBttnHelpClick(TlBttnHelp); });
    vcl::onClick(*Help2, [this] { Help2Click(Help2); });
    vcl::onClick(*About1, [this] { About1Click(About1); });
}

TForm1::State TForm1::state() const {
    if (MidiFile1->isPlaying() || ListFile1->isPlaying()) {
        return State::playing;
    }
    return FileLoaded ? State::loaded : State::empty;
}

// Save, Print, Play and the RTTTL commands stay enabled while nothing is loaded: they say
// "Load a File first".
void TForm1::applyState() {
    const State now = state();
    const bool playing = now == State::playing;
    for (QAction* opening : {TlBttnOpen, Open1, TlBttnPlay}) {
        opening->setEnabled(!playing);
    }
    TlBttnStop->setEnabled(playing);
    ChooseMelody1->setEnabled(now == State::loaded);
    Section1->setEnabled(now == State::loaded);
}

bool TForm1::loadedOrSay() const {
    if (state() == State::empty) {
        vcl::modalUi().showMessage(loadFirst);
        return false;
    }
    return true;
}

void TForm1::ConvertTrack(std::int32_t trackIndex, ChannelFilter channel) {
    const PartId part{trackIndex, channel};
    const ListLengths lengths =
        PhoneLengths1->isChecked() ? ListLengths::phone : ListLengths::standard;
    NoteList list = partNoteList(MidiFile1->Contents(), part, lengths, section_);
    sectionStart_ = section_ ? BarLines(MidiFile1->Contents()).startOf(section_->fromBar) : 0;
    // Phone lengths, RTTTL and melody-only playback take the same part.
    chosenPart_ = part;
    StringGrid1->Cells().update([this, &list, lengths] {
        ClearGrid();
        noteList_ = std::move(list);
        writeNoteRows(StringGrid1->Cells(), noteList_);
        writeLengthTitle(StringGrid1->Cells(), lengths);
    });
    if (noteList_.lastNoteTime) {
        LastNoteTime = static_cast<std::int32_t>(sectionStart_ + *noteList_.lastNoteTime);
    }
    if (noteList_.cut) {
        vcl::modalUi().showInformation(noteListLimitText());
    }
}

void TForm1::ClearGrid() {
    ringscribe::ClearGrid(StringGrid1->Cells());
    noteList_ = {};
}

void TForm1::convertChosenPart(const PartId& part) {
    ConvertTrack(part.track, part.channel);
    StatusBar1->setSimpleText(statusText(openedPath_, part, section_));
}

std::optional<PartId> TForm1::askForPart(const SongParts& song) {
    if (song.parts.empty()) {
        vcl::modalUi().showInformation(noNotesText);
        return std::nullopt;
    }
    bool phoneLengths = chooserPhoneLengths_;
    const std::optional<PartId> part =
        choosePart(song, this, {&MidiFile1->Contents(), audition_.get(), &phoneLengths});
    if (part) {
        chooserPhoneLengths_ = phoneLengths;
        PhoneLengths1->setChecked(phoneLengths);
    }
    return part;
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
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::Open1Click(QObject* /*Sender*/) {
    if (OpenDialog1->Execute()) {
        loadMidiFile(OpenDialog1->FileName());
    } else {
        // Names the file last opened again; nothing before the first.
        StatusBar1->setSimpleText(fileNameOf(openedPath_));
    }
}

void TForm1::loadMidiFile(const std::string& path) {
    openedPath_ = path;
    MidiFile1->setFilename(path);
    // Counts as loaded only once the load has succeeded: after a failed load, Save would
    // otherwise write the previous list under this file's name.
    // The part belongs to the previous file's list: no command may convert it from this one.
    FileLoaded = false;
    chosenPart_.reset();
    section_.reset();
    applyState();
    MidiFile1->LoadFile();
    const SongParts song = songParts(MidiFile1->Contents());
    std::optional<PartId> part = directPart(MidiFile1->Contents(), song);
    if (!part) {
        part = askForPart(song);
    }
    if (!part) {
        return;
    }
    convertChosenPart(*part);
    FileLoaded = true;
    applyState();
}

// The list changes only once a part is taken; cancelling leaves list, file and status as they
// are.
void TForm1::ChooseMelody1Click(QObject* /*Sender*/) {
    if (state() != State::loaded) {
        return;
    }
    if (const std::optional<PartId> part = askForPart(songParts(MidiFile1->Contents()))) {
        convertChosenPart(*part);
    }
}

// A section without notes is said and changes nothing: list, section and status stay as they
// were; so does a first bar after the last.
void TForm1::Section1Click(QObject* /*Sender*/) {
    if (state() != State::loaded) {
        return;
    }
    const std::optional<SectionChoice> choice =
        chooseSection(BarLines(MidiFile1->Contents()).barCount(), section_, this);
    if (!choice) {
        return;
    }
    const std::optional<Section> before = section_;
    try {
        section_ = choice->wholeSong ? std::nullopt
                                     : std::optional(makeSection(choice->fromBar, choice->toBar));
        convertChosenPart(*chosenPart_);
    } catch (const ESectionError& error) {
        section_ = before;
        vcl::modalUi().showMessage(error.message());
    }
}

void TForm1::Save1Click(QObject* /*Sender*/) {
    if (!loadedOrSay()) {
        return;
    }
    SaveDialog1->setFileName(proposedTextFileName(openedPath_));
    if (!SaveDialog1->Execute()) {
        return;
    }
    saveNoteList(SaveDialog1->FileName(), openedPath_, noteList_);
}

void TForm1::Print1Click(QObject* /*Sender*/) {
    if (!loadedOrSay()) {
        return;
    }
    printNoteList(vcl::Printer(), openedPath_, noteList_);
}

// Only the list and its Length title change: the file, LastNoteTime and so playback stay as
// they are. The title names the list on view, so without a file it waits for the next list.
void TForm1::PhoneLengths1Click(QObject* /*Sender*/) {
    if (state() != State::empty) {
        ConvertTrack(chosenPart_->track, chosenPart_->channel);
    }
}

// The text is made before any dialog, so that a track without one is refused (ERtttlError, to
// the default error display) before the user chooses a file; notes moved by octaves are told
// once the text is saved.
void TForm1::SaveRtttl1Click(QObject* /*Sender*/) {
    if (!loadedOrSay()) {
        return;
    }
    const RtttlTune tune =
        partRtttl(MidiFile1->Contents(), *chosenPart_, MidiFile1->Filename(), section_);
    SaveDialog1->setFileName(proposedTextFileName(MidiFile1->Filename()));
    if (!SaveDialog1->Execute()) {
        return;
    }
    vcl::saveFileAtomically(SaveDialog1->FileName(),
                            [&tune](std::ostream& out) { out << tune.text << '\n'; });
    reportMovedNotes(tune);
}

void TForm1::CopyRtttl1Click(QObject* /*Sender*/) {
    if (!loadedOrSay()) {
        return;
    }
    const RtttlTune tune =
        partRtttl(MidiFile1->Contents(), *chosenPart_, MidiFile1->Filename(), section_);
    QGuiApplication::clipboard()->setText(QString::fromStdString(tune.text));
    reportMovedNotes(tune);
}

// Under PhoneLengths1 the list plays as the phone will play it; a song without a grid gives
// its list no lengths in time, and the file plays instead.
void TForm1::Playtune1Click(QObject* /*Sender*/) {
    if (!loadedOrSay()) {
        return;
    }
    if (PhoneLengths1->isChecked()) {
        if (std::optional<ListSong> song =
                partListSong(MidiFile1->Contents(), noteList_, section_)) {
            ListFile1->LoadContents(std::move(song->contents));
            listPlayer_->play(song->lastNoteTime, song->firstTime);
            applyState();
            return;
        }
    }
    // A whole track has no channel of its own: the whole file plays then.
    player_->setChannel(PlayMelody1->isChecked() ? chosenPart_->channel : std::nullopt);
    player_->play(LastNoteTime, static_cast<std::int32_t>(sectionStart_));
    applyState();
}

void TForm1::TlBttnStopClick(QObject* /*Sender*/) {
    if (ListFile1->isPlaying()) {
        listPlayer_->stop();
    } else {
        player_->stop();
    }
}

// Runs inside a playback timer firing for each event due; the player stops playback by its
// rules and the window hears of it.
void TForm1::MidiFile1MidiEvent(PMidiEvent event) {
    player_->deliver(event);
}

// Only a change of entry touches the grid, so a firing redraws at most one selection.
void TForm1::followPlayback(std::int64_t position) {
    const int row = soundingEntry(noteList_, static_cast<std::int32_t>(position));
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
