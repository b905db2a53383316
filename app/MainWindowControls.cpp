// The main window's controls: its frames, grid and status bar, the menu and the toolbar, and the
// two MIDI components with the playback on them, built as the window is created.
#include "app/MainWindow.h"
#include "midi/MidiOut.h"
#include "midi/Playback.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/StringGridView.h"

#include <QAction>
#include <QFrame>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace ringscribe {

namespace {

// Images of ImageList1, by index.
enum Image { imageOpen, imageSave, imagePrint, imagePlay, imageStop, imageHelp };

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

void TForm1::createComponents() {
    ImageList1 = new vcl::TImageList(this, 16, 16);
    for (const char* file : {"open", "save", "print", "play", "stop", "help"}) {
        ImageList1->add(QIcon(QString(":/icons/%1.svg").arg(file)));
    }

    // Opens 176 by 359 pixels, the list and the status bar taking whatever the window grows by.
    auto* client = new QWidget(this);
    client->resize(176, 359);
    setCentralWidget(client);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    CoolBar1 = new QFrame(client);
    CoolBar1->setFixedHeight(29);
    CoolBar1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    column->addWidget(CoolBar1);

    Panel1 = new QFrame(client);
    // Outer bevel lowered, inner raised: Qt draws that pair as a sunken box.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    column->addWidget(Panel1, 1);
    // The grid 11 pixels inside the panel's outer edge, 10 above its bottom.
    const int inset = 11 - Panel1->frameWidth();
    auto* panelArea = new QVBoxLayout(Panel1);
    panelArea->setContentsMargins(inset, inset, inset, inset - 1);

    StringGrid1 = new vcl::TStringGridView(Panel1);
    StringGrid1->setMinimumSize(154, 290);
    StringGrid1->setHint("The notes to program into your SIEMENS");
    // Copy belongs to the list, so that it never takes the key from another control.
    CopyEntries1 = new QAction("&Copy", StringGrid1);
    CopyEntries1->setShortcuts(QKeySequence::keyBindings(QKeySequence::Copy));
    CopyEntries1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    StringGrid1->addAction(CopyEntries1);
    StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    panelArea->addWidget(StringGrid1);

    StatusBar1 = new vcl::TStatusBar(client);
    StatusBar1->setFixedHeight(19);
    column->addWidget(StatusBar1);

    MidiFile1 = new TMidiFile(this);
    MidiFile1->setName("MidiFile1");
    MidiFile1->setBpm(0);
    MidiFile1->setOnMidiEvent([this](PMidiEvent event) { MidiFile1MidiEvent(event); });
    MidiOutput1 = new TMidiOutput(this);
    MidiOutput1->setName("MidiOutput1");
    playback_ = std::make_unique<Playback>(*MidiFile1, *MidiOutput1);
    playback_->setOnStateChanged([this](Playback::State) { applyState(); });
    playback_->setOnPosition([this](std::int64_t position) { followPlayback(position); });

    OpenDialog1 = new vcl::TOpenDialog(this);
    OpenDialog1->setName("OpenDialog1");
    OpenDialog1->setFilter(
        "MIDI files (*.mid;*.midi;*.kar)|*.mid;*.midi;*.kar|All files (*.*)|*.*");
    OpenDialog1->setFilterIndex(1);
    OpenDialog1->setOptions(vcl::ofHideReadOnly | vcl::ofPathMustExist | vcl::ofFileMustExist |
                            vcl::ofEnableSizing);

    SaveDialog1 = new vcl::TSaveDialog(this);
    SaveDialog1->setName("SaveDialog1");
    SaveDialog1->setFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    SaveDialog1->setFilterIndex(1);
    SaveDialog1->setOptions(vcl::ofHideReadOnly | vcl::ofEnableSizing);
    ExportDialog1 = new vcl::TSaveDialog(this);
    ExportDialog1->setName("ExportDialog1");
    ExportDialog1->setOptions(vcl::ofHideReadOnly | vcl::ofEnableSizing);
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
    OpenRecent1 = File1->addMenu("Open &Recent");
    OpenRecent1->menuAction()->setStatusTip("Click here to open a MIDI file opened lately");
    ClearRecent1 = new QAction("&Clear List", this);
    ClearRecent1->setStatusTip("Click here to forget the files opened lately");
    ChooseMelody1 = item(File1, "&Choose melody...",
                         "Click here to choose the part of the file to convert", -1, {});
    Section1 = item(File1, "Sec&tion...", "Click here to list and play only some bars of the song",
                    -1, {});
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
    ExportRingTone1 = item(File1, "&Export ring tone...",
                           "Click here to save the melody as a ring tone for a phone", -1, {});
    // Phone lengths only stays right after Print, where users know it; the other ways to paper
    // follow the exports.
    PrintPreview1 = item(File1, "Print pre&view...",
                         "Click here to see the printed pages before printing", -1, {});
    ExportPdf1 =
        item(File1, "Export P&DF...", "Click here to save the printed pages as a PDF file", -1, {});
    PlayFromEntry1 =
        item(File1, "Play &from selected entry", "Click here to play from the entry selected", -1,
             {QKeySequence(Qt::SHIFT | playbackKey)});
    PlayMelody1 = item(File1, "Play &melody only",
                       "Click here to hear only the part the note list is made of", -1, {});
    PlayMelody1->setCheckable(true);
    File1->addSeparator();
    // Ctrl+Q on every desktop of this system, whatever the platform's own table holds.
    Quit1 = item(File1, "&Quit", "Click here to end Ringscribe", -1, {Keys(Qt::CTRL | Qt::Key_Q)});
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
    ToolButton7 = ToolBar1->addWidget(makeSeparator());
    TlBttnHelp = button(imageHelp, "Help", Help2->shortcut());
}

} // namespace ringscribe
