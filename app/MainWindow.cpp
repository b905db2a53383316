#include "app/MainWindow.h"

#include "app/HelpWindow.h"
#include "app/AboutBox.h"
#include "midi/MidiOut.h"
#include "midi/OutputMessage.h"
#include "notelist/Conversion.h"
#include "notelist/PrintedListing.h"
#include "notelist/SaveNoteList.h"
#include "notelist/TextFileName.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/ModalUi.h"
#include "platform/vcl/QtPrinter.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/StringGridView.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace ringscribe {

bool FileLoaded = false;
std::int32_t LastNoteTime = 0;
TForm1* Form1 = nullptr;

namespace {

// Images of ImageList1, by index.
enum Image { imageOpen, imageSave, imagePrint, imagePlay, imageStop, imageHelp };

const char* const loadFirst = "Load a File first";

// The controller of the sustain pedal: down from a value of 64.
constexpr std::uint8_t sustainPedal = 64;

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
    createComponents();
    createMenu();
    createToolBar();
    connectHandlers();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(403, 215);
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
    MidiOutput1 = new TMidiOutput(this);
    MidiOutput1->setName("MidiOutput1");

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
    // The hints of menu items are kept as status tips, which nothing here displays.
    const auto item = [this](QMenu* menu, const char* caption, const char* hint, int image) {
        auto* action = menu->addAction(caption);
        action->setStatusTip(hint);
        if (image >= 0) {
            action->setIcon(ImageList1->image(image));
        }
        return action;
    };
    File1 = MainMenu1->addMenu("&File");
    File1->menuAction()->setStatusTip("File Options");
    Open1 = item(File1, "&Open...", "Click here to open a MIDI file", imageOpen);
    Save1 = item(File1, "&Save as...", "Click here to save the notes as a text-file", imageSave);
    Print1 = item(File1, "&Print...", "Click here to print the notes", imagePrint);
    Help1 = MainMenu1->addMenu("&Help");
    Help1->menuAction()->setStatusTip("Click here for help on Ringscribe");
    Help2 = item(Help1, "How to &use...", "Click here to learn how to use Ringscribe", -1);
    About1 = item(Help1, "&About...", "Click here to learn more about this program", -1);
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
    const auto button = [this](int image, const char* hint) {
        auto* action = ToolBar1->addAction(ImageList1->image(image), hint);
        action->setToolTip(hint);
        ToolBar1->widgetForAction(action)->setFixedSize(23, 22);
        return action;
    };
    TlBttnOpen = button(imageOpen, "Open a MIDI file");
    TlBttnSave = button(imageSave, "Save notes to file");
    TlBttnPrint = button(imagePrint, "Print notes");
    ToolButton6 = ToolBar1->addWidget(makeSeparator());
    TlBttnPlay = button(imagePlay, "Start Playing MIDI");
    TlBttnStop = button(imageStop, "Stop playing MIDI");
    TlBttnStop->setEnabled(false);
    ToolButton7 = ToolBar1->addWidget(makeSeparator());
    TlBttnHelp = button(imageHelp, "Help");
}

// Every command is connected here, one handler for a menu item and its toolbar button alike.
void TForm1::connectHandlers() {
    vcl::onClick(*TlBttnOpen, [this] { Open1Click(TlBttnOpen); });
    vcl::onClick(*Open1, [this] { Open1Click(Open1); });
    vcl::onClick(*TlBttnSave, [this] { Save1Click(TlBttnSave); });
    vcl::onClick(*Save1, [this] { Save1Click(Save1); });
    vcl::onClick(*TlBttnPrint, [this] { Print1Click(TlBttnPrint); });
    vcl::onClick(*Print1, [this] { Print1Click(Print1); });
    vcl::onClick(*TlBttnPlay, [this] { Playtune1Click(TlBttnPlay); });
    vcl::onClick(*TlBttnStop, [this] { TlBttnStopClick(TlBttnStop); });
    vcl::onClick(*TlBttnHelp, [this] { TlBttnHelpClick(TlBttnHelp); });
    vcl::onClick(*Help2, [this] { Help2Click(Help2); });
    vcl::onClick(*About1, [this] { About1Click(About1); });
}

void TForm1::ConvertTrack(std::int32_t trackIndex) {
    ringscribe::ConvertTrack(MidiFile1->TrackAt(trackIndex), MidiFile1->TicksPerQuarter(),
                             StringGrid1->Cells(), LastNoteTime, vcl::modalUi());
}

void TForm1::ClearGrid() {
    ringscribe::ClearGrid(StringGrid1->Cells());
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
        MidiFile1->setFilename(OpenDialog1->FileName());
        // Counts as loaded only once the load has succeeded: after a failed load, Save would
        // otherwise write the previous list under this file's name.
        FileLoaded = false;
        MidiFile1->LoadFile();
        FileLoaded = true;
        switch (MidiFile1->NumberOfTracks()) {
        case 1:
            ConvertTrack(0);
            break;
        case 2:
            // The first track of a two-track file holds the tempo map, the second the melody.
            ConvertTrack(1);
            break;
        default:
            FileLoaded = false;
            vcl::modalUi().showInformation(
                "MIDI file consists of multiple channels. Cannot convert the MIDI file.");
            return;
        }
    }
    StatusBar1->setSimpleText(ExtractFileName(OpenDialog1->FileName()));
}

void TForm1::Save1Click(QObject* /*Sender*/) {
    if (!FileLoaded) {
        vcl::modalUi().showMessage(loadFirst);
        return;
    }
    SaveDialog1->setFileName(proposedTextFileName(OpenDialog1->FileName()));
    if (!SaveDialog1->Execute()) {
        return;
    }
    saveNoteList(SaveDialog1->FileName(), OpenDialog1->FileName(), StringGrid1->Cells());
}

void TForm1::Print1Click(QObject* /*Sender*/) {
    if (!FileLoaded) {
        vcl::modalUi().showMessage(loadFirst);
        return;
    }
    printNoteList(vcl::Printer(), OpenDialog1->FileName(), StringGrid1->Cells());
}

void TForm1::Playtune1Click(QObject* /*Sender*/) {
    if (!FileLoaded) {
        vcl::modalUi().showMessage(loadFirst);
        return;
    }
    MidiFile1->BeginPlayback();
    showPlaying(true);
}

void TForm1::TlBttnStopClick(QObject* /*Sender*/) {
    MidiFile1->EndPlayback();
    showPlaying(false);
    silenceSoundingNotes();
}

// Runs inside a playback timer firing for each event due. Meta events never go to the device.
// Playback ends at the first event after the start of the last listed note, that event still
// sent; a firing goes on delivering what it found due after that, and whatever such an event
// starts is ended at once, so that nothing sounds on after a stop.
void TForm1::MidiFile1MidiEvent(PMidiEvent event) {
    TMyMidiEvent message;
    if (event->status != 0xFF) {
        message.status = event->status;
        message.data1 = event->data1;
        message.data2 = event->data2;
        sendPlayed(message);
    }
    if (event->time > LastNoteTime) {
        TlBttnStopClick(TlBttnStop);
    } else if (!MidiFile1->isPlaying()) {
        silenceSoundingNotes();
    }
}

void TForm1::showPlaying(bool playing) {
    TlBttnOpen->setEnabled(!playing);
    TlBttnPlay->setEnabled(!playing);
    TlBttnStop->setEnabled(playing);
    Open1->setEnabled(!playing);
}

void TForm1::sendPlayed(const TMyMidiEvent& message) {
    try {
        MidiOutput1->SendEvent(message);
    } catch (const std::exception&) {
        // A failed send stops playback, so that the running timer does not raise the same
        // error at every firing; the error goes on to the default error display. Ending the
        // notes already sounding may fail on the same device: its first error is the one shown.
        MidiFile1->EndPlayback();
        showPlaying(false);
        try {
            silenceSoundingNotes();
        } catch (const std::exception&) {
        }
        throw;
    }
    const int channel = message.status & 0x0F;
    switch (message.status & 0xF0) {
    case 0x90:
        if (message.data2 != 0) {
            auto& count = soundingNotes_[channel][message.data1 & 0x7F];
            if (count < UINT16_MAX) {
                ++count;
            }
            break;
        }
        [[fallthrough]]; // a note-on of velocity 0 ends the note
    case 0x80: {
        auto& count = soundingNotes_[channel][message.data1 & 0x7F];
        if (count > 0) {
            --count;
        }
        break;
    }
    case 0xB0:
        if (message.data1 == sustainPedal) {
            sustainDown_[channel] = message.data2 >= 64;
        }
        break;
    default:
        break;
    }
}

void TForm1::silenceSoundingNotes() {
    for (int channel = 0; channel < 16; ++channel) {
        for (int key = 0; key < 128; ++key) {
            auto& count = soundingNotes_[channel][key];
            while (count > 0) {
                MidiOutput1->SendShort(static_cast<std::uint8_t>(0x80 | channel),
                                       static_cast<std::uint8_t>(key), 0);
                --count;
            }
        }
        if (sustainDown_[channel]) {
            MidiOutput1->SendShort(static_cast<std::uint8_t>(0xB0 | channel), sustainPedal, 0);
            sustainDown_[channel] = false;
        }
    }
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
