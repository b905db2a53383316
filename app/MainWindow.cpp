// The main window: its controls, and the commands that open, convert, save, print and play.
#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/HelpWindow.h"
#include "app/PartChooser.h"
#include "midi/MidiOut.h"
#include "midi/Player.h"
#include "notelist/Conversion.h"
#include "notelist/MelodySuggestion.h"
#include "notelist/MelodyTrack.h"
#include "notelist/Parts.h"
#include "notelist/PrintedListing.h"
#include "notelist/Rtttl.h"
#include "notelist/SaveNoteList.h"
#include "notelist/TextFileName.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/ImageList.h"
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
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <vector>

namespace ringscribe {

bool FileLoaded = false;
std::int32_t LastNoteTime = 0;
TForm1* Form1 = nullptr;

namespace {

// Images of ImageList1, by index.
enum Image { imageOpen, imageSave, imagePrint, imagePlay, imageStop, imageHelp };

const char* const loadFirst = "Load a File first";
const char* const noNotes = "The MIDI file holds no notes.";

// The phone-lengths list of a part of the loaded file as RTTTL, named after the file.
RtttlTune rtttlOfLoadedTrack(const TMidiFile& midiFile, std::int32_t track, ChannelFilter channel) {
    return rtttlOfTrack(rtttlName(midiFile.Filename()), midiFile.TrackAt(track),
                        midiFile.TicksPerQuarter(), rtttlBeatsPerMinute(midiFile.microsPerTick(), midiFile.TicksPerQuarter()), channel);
}

// The tracks of the loaded file in file order, as its parts are listed from them.
std::vector<const TMidiTrack*> tracksOf(const TMidiFile& midiFile) {
    std::vector<const TMidiTrack*> tracks;
    for (std::int32_t index = 0; index < midiFile.NumberOfTracks(); ++index) {
        tracks.push_back(&midiFile.TrackAt(index));
    }
    return tracks;
}

void reportMovedNotes(const RtttlTune& tune) {
    if (tune.movedNotes > 0) {
        vcl::modalUi().showInformation(rtttlMovedNotesText(tune.movedNotes));
    }
}

// Starts playback, and stops it while it plays, as media players do.
constexpr Qt::Key playbackKey = Qt::Key_Space;

// A toolbar separator 8 pixels wide: a thin etched line in the middle.
QWidget* makeSeparator() {
    auto* line = new QFrame;
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    line->setFixedSize(8, 22);
    return line;
}

} // namespace

TForm1::TForm1() : vcl::TComponent(nullptr) {
    setName("Form1");
    setWindowTitle("Ringscribe");
    setWindowIcon(QIcon(":/icons/ringscribe.svg"));
    // Fixed single border: system menu, minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(vcl::sansSerifFont(11));
    setBackgroundRole(QPalette::Button);
    setAcceptDrops(true);
    createComponents();
    createMenu();
    createToolBar();
    connectHandlers();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    vcl::placeWindow(*this, QPoint(403, 215));
    vcl::runGuarded([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::createComponents() {
    ImageList1 = new vcl::TImageList(this, 16, 16);
    for (const char* file : {"open", "save", "print", "play", "stop", "help"}) {
        ImageList1->add(QIcon(QString(":/icons/%1.svg").arg(file)));
    }

    auto* client = new QWidget(this);
    client->setFixedSize(176, 359);
    setCentralWidget(client);

    CoolBar1 = new QFrame(client);
    CoolBar1->setGeometry(0, 0, 176, 29);
    CoolBar1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    Panel1 = new QFrame(client);
    Panel1->setGeometry(0, 29, 176, 311);
    // Outer bevel lowered, inner raised: Qt draws that pair as a sunken box.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    StringGrid1 = new vcl::TStringGridView(Panel1);
    StringGrid1->setGeometry(11, 11, 154, 290);
    StringGrid1->setHint("The notes to program into your SIEMENS");

    StatusBar1 = new vcl::TStatusBar(client);
    StatusBar1->setGeometry(0, 340, 176, 19);

    MidiFile1 = new TMidiFile(this);
    MidiFile1->setName("MidiFile1");
    MidiFile1->setBpm(0);
    MidiFile1->setOnMidiEvent([this](PMidiEvent event) { MidiFile1MidiEvent(event); });
    MidiFile1->setOnUpdateEvent([this](vcl::TComponent*) { followPlayback(); });
    MidiOutput1 = new TMidiOutput(this);
    MidiOutput1->setName("MidiOutput1");
    player_ = std::make_unique<MidiPlayer>(*MidiFile1, *MidiOutput1);
    player_->setOnStopped([this](StopReason) { showPlaying(false); });

    OpenDialog1 = new vcl::TOpenDialog(this);
    OpenDialog1->setName("OpenDialog1");
    OpenDialog1->setFilter("MIDI files (*.mid)|*.mid|All files (*.*)|*.*");
    OpenDialog1->setFilterIndex(1);
    OpenDialog1->setOptions(vcl::ofHideReadOnly | vcl::ofPathMustExist | vcl::ofFileMustExist |
                            vcl::ofEnableSizing);

    SaveDialog1 = new vcl::TSaveDialog(this);
    SaveDialog1->setName("SaveDialog1");
    SaveDialog1->setFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    SaveDialog1->setFilterIndex(1);
    SaveDialog1->setOptions(vcl::ofHideReadOnly | vcl::ofEnableSizing);
}

void TForm1::createMenu() {
    MainMenu1 = menuBar();
    // The hints of menu items are kept as status tips, which nothing here displays. The items
    // carry the desktop's standard keys; a menu shows the first beside the caption.
    const auto item = [this](QMenu* menu, const char* caption, const char* hint, int image,
                             const QList<QKeySequence>& keys) {
        auto* action = menu->addAction(caption);
        action->setStatusTip(hint);
        if (image >= 0) {
            action->setIcon(ImageList1->image(image));
        }
        action->setShortcuts(keys);
        return action;
    };
    using Keys = QKeySequence;
    File1 = MainMenu1->addMenu("&File");
    File1->menuAction()->setStatusTip("File Options");
    Open1 = item(File1, "&Open...", "Click here to open a MIDI file", imageOpen,
                 Keys::keyBindings(Keys::Open));
    ChooseMelody1 = item(File1, "&Choose melody...",
                         "Click here to choose the part of the file to convert", -1, {});
    ChooseMelody1->setEnabled(false);
    // The only way to save, so the Save key saves too; on desktops without a key of their own
    // for Save As (KDE's, plain X11) it is the one shown.
    Save1 = item(File1, "&Save as...", "Click here to save the notes as a text-file", imageSave,
                 Keys::keyBindings(Keys::SaveAs) + Keys::keyBindings(Keys::Save));
    Print1 = item(File1, "&Print...", "Click here to print the notes", imagePrint,
                  Keys::keyBindings(Keys::Print));
    PhoneLengths1 = item(File1, "P&hone lengths only",
                         "Click here to list only the lengths your phone offers", -1, {});
    PhoneLengths1->setCheckable(true);
    SaveRtttl1 =
        item(File1, "Save as &RTTTL...",
             "Click here to save the melody as RTTTL text for buzzers and ring tones", -1, {});
    CopyRtttl1 =
        item(File1, "Copy as RTTTL", "Click here to copy the melody as RTTTL text", -1, {});
    PlayMelody1 = item(File1, "Play &melody only",
                       "Click here to hear only the part the note list is made of", -1, {});
    PlayMelody1->setCheckable(true);
    Help1 = MainMenu1->addMenu("&Help");
    Help1->menuAction()->setStatusTip("Click here for help on Ringscribe");
    Help2 = item(Help1, "How to &use...", "Click here to learn how to use Ringscribe", -1,
                 Keys::keyBindings(Keys::HelpContents));
    About1 = item(Help1, "&About...", "Click here to learn more about this program", -1, {});
}

void TForm1::createToolBar() {
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setGeometry(11, 3, 161, 22);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(ImageList1->Width(), ImageList1->Height()));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setSpacing(0);
    // A button's tooltip names the key that gives the same command: the menu item's, or for
    // Play and Stop the one key that starts and stops playback, held by whichever of the two
    // is enabled.
    const auto button = [this](int image, const char* hint, const QKeySequence& key) {
        auto* action = ToolBar1->addAction(ImageList1->image(image), hint);
        action->setToolTip(
            key.isEmpty() ? QString(hint)
                          : QString("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText)));
        ToolBar1->widgetForAction(action)->setFixedSize(23, 22);
        return action;
    };
    TlBttnOpen = button(imageOpen, "Open a MIDI file", Open1->shortcut());
    TlBttnSave = button(imageSave, "Save notes to file", Save1->shortcut());
    TlBttnPrint = button(imagePrint, "Print notes", Print1->shortcut());
    ToolButton6 = ToolBar1->addWidget(makeSeparator());
    TlBttnPlay = button(imagePlay, "Start Playing MIDI", playbackKey);
    TlBttnPlay->setShortcut(playbackKey);
    TlBttnStop = button(imageStop, "Stop playing MIDI", playbackKey);
    TlBttnStop->setShortcut(playbackKey);
    TlBttnStop->setEnabled(false);
    ToolButton7 = ToolBar1->addWidget(makeSeparator());
    TlBttnHelp = button(imageHelp, "Help", Help2->shortcut());
}

// Every command is connected here, one handler for a menu item and its toolbar button alike.
void TForm1::connectHandlers() {
    vcl::onClick(*TlBttnOpen, [this] { Open1Click(TlBttnOpen); });
    vcl::onClick(*Open1, [this] { Open1Click(Open1); });
    vcl::onClick(*TlBttnSave, [this] { Save1Click(TlBttnSave); });
    vcl::onClick(*Save1, [this] { Save1Click(Save1); });
    vcl::onClick(*TlBttnPrint, [this] { Print1Click(TlBttnPrint); });
    vcl::onClick(*Print1, [this] { Print1Click(Print1); });
    vcl::onClick(*ChooseMelody1, [this] { ChooseMelody1Click(ChooseMelody1); });
    vcl::onClick(*PhoneLengths1, [this] { PhoneLengths1Click(PhoneLengths1); });
    vcl::onClick(*SaveRtttl1, [this] { SaveRtttl1Click(SaveRtttl1); });
    vcl::onClick(*CopyRtttl1, [this] { CopyRtttl1Click(CopyRtttl1); });
    vcl::onClick(*TlBttnPlay, [this] { Playtune1Click(TlBttnPlay); });
    vcl::onClick(*TlBttnStop, [this] { TlBttnStopClick(TlBttnStop); });
    vcl::onClick(*TlBttnHelp, [this] { TlBttnHelpClick(TlBttnHelp); });
    vcl::onClick(*Help2, [this] { Help2Click(Help2); });
    vcl::onClick(*About1, [this] { About1Click(About1); });
}

void TForm1::ConvertTrack(std::int32_t trackIndex, ChannelFilter channel) {
    // Phone lengths, RTTTL and melody-only playback take the same part.
    chosenPart_ = ChosenPart{trackIndex, channel};
    ringscribe::ConvertTrack(
        MidiFile1->TrackAt(trackIndex), MidiFile1->TicksPerQuarter(), StringGrid1->Cells(),
        LastNoteTime, vcl::modalUi(),
        PhoneLengths1->isChecked() ? ListLengths::phone : ListLengths::standard, channel,
        &entryStartTicks_);
}

void TForm1::convertChosenPart(const ChosenPart& part) {
    ConvertTrack(part.track, part.channel);
    std::string text = ExtractFileName(openedPath_);
    if (part.channel) {
        text +=
            " - track " + std::to_string(part.track) + ", channel " + std::to_string(*part.channel);
    }
    StatusBar1->setSimpleText(text);
}

std::optional<TForm1::ChosenPart> TForm1::askForPart() {
    const std::vector<const TMidiTrack*> tracks = tracksOf(*MidiFile1);
    const std::vector<Part> parts = listParts(tracks);
    if (parts.empty()) {
        vcl::modalUi().showInformation(noNotes);
        return std::nullopt;
    }
    const std::optional<std::size_t> chosen = choosePart(parts, suggestMelody(tracks, parts), this);
    if (!chosen) {
        return std::nullopt;
    }
    return ChosenPart{parts[*chosen].track, parts[*chosen].channel};
}

void TForm1::ClearGrid() {
    ringscribe::ClearGrid(StringGrid1->Cells());
    entryStartTicks_.clear();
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
    if (MidiFile1->isPlaying()) {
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
        StatusBar1->setSimpleText(ExtractFileName(openedPath_));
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
    updateChooseMelody();
    MidiFile1->LoadFile();
    std::optional<ChosenPart> part;
    if (const std::optional<std::int32_t> melodyTrack =
            melodyTrackIndex(MidiFile1->NumberOfTracks())) {
        part = ChosenPart{*melodyTrack, std::nullopt};
    } else {
        part = askForPart();
    }
    if (!part) {
        return;
    }
    FileLoaded = true;
    convertChosenPart(*part);
    updateChooseMelody();
}

// The list changes only once a part is taken; cancelling leaves list, file and status as they
// are.
void TForm1::ChooseMelody1Click(QObject* /*Sender*/) {
    if (!FileLoaded || MidiFile1->isPlaying()) {
        return;
    }
    if (const std::optional<ChosenPart> part = askForPart()) {
        convertChosenPart(*part);
    }
}

void TForm1::Save1Click(QObject* /*Sender*/) {
    if (!FileLoaded) {
        vcl::modalUi().showMessage(loadFirst);
        return;
    }
    SaveDialog1->setFileName(proposedTextFileName(openedPath_));
    if (!SaveDialog1->Execute()) {
        return;
    }
    saveNoteList(SaveDialog1->FileName(), openedPath_, StringGrid1->Cells());
}

void TForm1::Print1Click(QObject* /*Sender*/) {
    if (!FileLoaded) {
        vcl::modalUi().showMessage(loadFirst);
        return;
    }
    printNoteList(vcl::Printer(), openedPath_, StringGrid1->Cells());
}

// Only the list changes: the file, LastNoteTime and so playback stay as they are.
void TForm1::PhoneLengths1Click(QObject* /*Sender*/) {
    if (FileLoaded && chosenPart_) {
        ConvertTrack(chosenPart_->track, chosenPart_->channel);
    }
}

// The text is made before any dialog, so that a track without one is refused (ERtttlError, to
// the default error display) before the user chooses a file; notes moved by octaves are told
// once the text is saved.
void TForm1::SaveRtttl1Click(QObject* /*Sender*/) {
    if (!FileLoaded || !chosenPart_) {
        vcl::modalUi().showMessage(loadFirst);
        return;
    }
    const RtttlTune tune = rtttlOfLoadedTrack(*MidiFile1, chosenPart_->track, chosenPart_->channel);
    SaveDialog1->setFileName(proposedTextFileName(MidiFile1->Filename()));
    if (!SaveDialog1->Execute()) {
        return;
    }
    vcl::saveFileAtomically(SaveDialog1->FileName(),
                            [&tune](std::ostream& out) { out << tune.text << '\n'; });
    reportMovedNotes(tune);
}

void TForm1::CopyRtttl1Click(QObject* /*Sender*/) {
    if (!FileLoaded || !chosenPart_) {
        vcl::modalUi().showMessage(loadFirst);
        return;
    }
    const RtttlTune tune = rtttlOfLoadedTrack(*MidiFile1, chosenPart_->track, chosenPart_->channel);
    QGuiApplication::clipboard()->setText(QString::fromStdString(tune.text));
    reportMovedNotes(tune);
}

void TForm1::Playtune1Click(QObject* /*Sender*/) {
    if (!FileLoaded) {
        vcl::modalUi().showMessage(loadFirst);
        return;
    }
    // A whole track has no channel of its own: the whole file plays then.
    player_->setChannel(PlayMelody1->isChecked() && chosenPart_ ? chosenPart_->channel
                                                                : std::nullopt);
    player_->play(LastNoteTime);
    showPlaying(true);
}

void TForm1::TlBttnStopClick(QObject* /*Sender*/) {
    player_->stop();
}

// Runs inside a playback timer firing for each event due; the player stops playback by its
// rules and the window hears of it.
void TForm1::MidiFile1MidiEvent(PMidiEvent event) {
    player_->deliver(event);
}

// Only a change of entry touches the grid, so a firing redraws at most one selection.
void TForm1::followPlayback() {
    const int row = soundingEntry(entryStartTicks_, MidiFile1->playPosition());
    if (row > 0 && row != StringGrid1->Row()) {
        StringGrid1->setRow(row);
    }
}

void TForm1::showPlaying(bool playing) {
    TlBttnOpen->setEnabled(!playing);
    TlBttnPlay->setEnabled(!playing);
    TlBttnStop->setEnabled(playing);
    Open1->setEnabled(!playing);
    updateChooseMelody();
}

void TForm1::updateChooseMelody() {
    ChooseMelody1->setEnabled(FileLoaded && !MidiFile1->isPlaying());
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
    if (!MidiFile1->isPlaying() && droppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    if (MidiFile1->isPlaying()) {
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

void TForm1::Help2Click(QObject* /*Sender*/) {
    AboutBox1->showInFront();
}

void TForm1::TlBttnHelpClick(QObject* /*Sender*/) {
    AboutBox1->showInFront();
}

std::string ExtractFileName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace ringscribe
