// The main window: menu, toolbar, note list, status bar, and its commands.
#pragma once

#include "midi/MidiFile.h"
#include "midi/PartId.h"
#include "notelist/ListedPart.h"
#include "notelist/LoadedSong.h"
#include "notelist/NoteList.h"
#include "notelist/RingTones.h"
#include "notelist/Sections.h"
#include "platform/vcl/Component.h"

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QFrame;
class QMenu;
class QMenuBar;
class QToolBar;

namespace vcl {
class TImageList;
class TOpenDialog;
class TSaveDialog;
class TStatusBar;
class TStringGridView;
} // namespace vcl

namespace ringscribe {

class Playback;
class TMidiOutput;
struct PartChoice;

// A MIDI file has been opened for the note list: Save, Print and Play work only while it is true.
// It mirrors whether the window holds a listed part.
extern bool FileLoaded;
// Start, in ticks, of the last note written to the note list; 0 at start, never reset: it
// mirrors the listed part's last note, and keeps the one before when a list has no note.
extern std::int32_t LastNoteTime;

// The main window: menu, toolbar, the note-list grid and the status bar, the dialogs and the
// two MIDI components. The first window created: closing it ends the program.
class TForm1 : public QMainWindow, public vcl::TComponent {
public:
    // Builds the window with every component and runs FormCreate; an error FormCreate raises
    // goes to the default error display and the window is built all the same.
    TForm1();
    ~TForm1() override;

    QFrame* CoolBar1;
    QToolBar* ToolBar1;
    QAction* TlBttnOpen;
    QAction* TlBttnSave;
    QAction* TlBttnPrint;
    QAction* ToolButton6;
    QAction* TlBttnPlay;
    QAction* TlBttnStop;
    QAction* ToolButton7;
    QAction* TlBttnHelp;
    QFrame* Panel1;
    vcl::TStringGridView* StringGrid1;
    vcl::TStatusBar* StatusBar1;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Open1;
    // The files opened last, the latest first, each opened as Open opens a confirmed file; and
    // an item that empties the list. Enabled as Open1.
    QMenu* OpenRecent1;
    QAction* ClearRecent1;
    // Opens the melody chooser for the loaded file. Enabled while a file is loaded and not
    // playing.
    QAction* ChooseMelody1;
    // Chooses the bars of the song that are listed, in the Section dialog. Enabled as
    // ChooseMelody1.
    QAction* Section1;
    QAction* Save1;
    QAction* Print1;
    // The pages Print prints, shown first, or written into a PDF file. Enabled while a list is
    // on view.
    QAction* PrintPreview1;
    QAction* ExportPdf1;
    // Checked: the note list gives only the lengths a phone's composer offers, and the grid's
    // Length column says so once the list is converted. At start as the last list of the
    // previous run was (off the first time); the melody chooser's box sets it on OK. Disabled while
    // playing, so that the list on view is the one playing.
    QAction* PhoneLengths1;
    // The converted track's phone-lengths list as RTTTL text: into a file, or onto the clipboard.
    QAction* SaveRtttl1;
    QAction* CopyRtttl1;
    // The listed part (and section) as a ring tone: iMelody, a MIDI ring tone or an audio file,
    // as the Export Ring Tone dialog chooses. Enabled while a list is on view and nothing plays.
    QAction* ExportRingTone1;
    // Plays as Play does, but from the entry selected in the list, which follows from there.
    // Enabled while a list is on view and nothing plays.
    QAction* PlayFromEntry1;
    // Checked: Play plays only the channel of the chosen part. Off at start.
    QAction* PlayMelody1;
    // Closes the window, and so ends the program.
    QAction* Quit1;
    // The grid's Copy (its key and its context menu): the selected entries onto the clipboard,
    // one line each as the saved text writes them.
    QAction* CopyEntries1;
    QMenu* Help1;
    QAction* Help2;
    QAction* About1;
    TMidiFile* MidiFile1;
    TMidiOutput* MidiOutput1;
    vcl::TOpenDialog* OpenDialog1;
    vcl::TSaveDialog* SaveDialog1;
    // Where a ring tone or RTTTL is exported; its title and file types are set for each export.
    vcl::TSaveDialog* ExportDialog1;
    vcl::TImageList* ImageList1;

    // The note list: lists a part of the loaded song (one track, or its part on one channel) in
    // `lengths`, of the bars of `section` (the whole song without one), into StringGrid1 as one
    // change; PhoneLengths1 checked as `lengths` says, the file and the part named in the status
    // bar, LastNoteTime set to the start of the last note listed (left as it was without notes).
    // A list cut at its limit says so in a message box. A section without notes throws
    // ESectionError and leaves the list as it was. A part with notes whose list would be empty (a
    // karaoke file's cue notes of one tick have no room on the phone's grid) says "The part holds
    // no notes." and leaves the list, its lengths and the state as they were, as does an error of
    // the conversion (memory running out), which is thrown. ClearGrid empties the grid.
    void ConvertTrack(const PartId& part, ListLengths lengths,
                      const std::optional<Section>& section = std::nullopt);
    void ClearGrid();

    // Loads the MIDI file at path into MidiFile1 and lists a part of it, the file's name in
    // the status bar; Save and Print then work on it. What the Open command does once its dialog
    // is confirmed. An error of the load is thrown (the Open command leaves it to the default
    // error display), but for a damaged end after every track the header declares (EDamagedEnd):
    // that goes to the default error display at once, and the tracks go on as a file that loaded,
    // the status bar saying the end of the file was damaged for as long as a part of it is
    // listed. A file opens with its melody track whole where that leaves no choice (see
    // openingPart); every other file asks for the part to convert in the melody chooser, the
    // suggestion selected; cancelling it, or a file without notes (said in a message box),
    // leaves FileLoaded false and the previous list in the grid, as does an error. A new file is
    // listed whole, without a section.
    void loadMidiFile(const std::string& path);

    // Plays the song, its list, or a part for the chooser, one at a time; tests and benchmarks
    // reach it here.
    Playback& playback() const noexcept { return *playback_; }

    // Handlers; Sender is the control clicked and is not used.
    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender);
    void Open1Click(QObject* Sender);
    void Save1Click(QObject* Sender);
    void Print1Click(QObject* Sender);
    void PrintPreview1Click(QObject* Sender);
    void ExportPdf1Click(QObject* Sender);
    void ChooseMelody1Click(QObject* Sender);
    void Section1Click(QObject* Sender);
    void PhoneLengths1Click(QObject* Sender);
    void SaveRtttl1Click(QObject* Sender);
    void CopyRtttl1Click(QObject* Sender);
    void ExportRingTone1Click(QObject* Sender);
    void Playtune1Click(QObject* Sender);
    void PlayFromEntry1Click(QObject* Sender);
    void TlBttnStopClick(QObject* Sender);
    void MidiFile1MidiEvent(PMidiEvent event);
    void About1Click(QObject* Sender);
    void Help2Click(QObject* Sender);
    void TlBttnHelpClick(QObject* Sender);
    void Quit1Click(QObject* Sender);
    void CopyEntries1Click(QObject* Sender);
    void ClearRecent1Click(QObject* Sender);

protected:
    // Runs FormClose; when it raises, the error is shown and the window stays open.
    void closeEvent(QCloseEvent* event) override;
    // A MIDI file dropped on the window is opened as the Open command would, the first of
    // several; nothing is taken while playing.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The controls, menu and toolbar (MainWindowControls.cpp), and the handlers wired to them.
    void createComponents();
    void createMenu();
    void createToolBar();
    void connectHandlers();

    // What is remembered between runs (MainWindowDesktop.cpp): the window's size and place, kept
    // on the screens; the Open folder, the lengths and the recent files as the window starts;
    // the place again as it closes.
    void restoreSettings();
    void rememberPlace() const;
    // Lists the remembered recent files in OpenRecent1.
    void fillOpenRecent();
    // Opens a file of OpenRecent1 as Open opens a confirmed file.
    void openRecent(const std::string& path);
    // The folder a file was confirmed in, remembered for the next Open, or the next save.
    void rememberOpenFolder(const std::string& path);
    void rememberSaveFolder(const std::string& path);
    // `proposed` (a full path) in the folder last saved into, while that still exists.
    std::string inSaveFolder(const std::string& proposed) const;

    // What the window is doing: no list, a list of a loaded song, or playing. Every action's
    // enabled state follows from it (applyState, by one table).
    enum class State { empty, loaded, playing };
    State state() const;
    void applyState();
    // Whether a file is loaded; when not, says "Load a File first" for the commands that need
    // one.
    bool loadedOrSay() const;

    // Plays the listed part, or its list under phone lengths, from `entry` (numbered from 1;
    // the first plays from where Play has always begun).
    void playFromEntry(int entry);
    // After each playback timer firing: selects the entry sounding at the song's tick `position`
    // and keeps it in view; no entry before the one playback began from.
    void followPlayback(std::int64_t position);

    // The part the user takes in the melody chooser among the parts of the loaded song, and the
    // lengths the chooser's box gives it; nothing when the file has no notes (said in a message
    // box) or the user cancels.
    std::optional<PartChoice> askForPart();
    // The save dialog of an export titled `title`, offering `fileType` ("description|patterns")
    // and all files, proposing the song's base name with `extension`: the confirmed path, or
    // nothing when cancelled.
    std::optional<std::string> askExportPath(const std::string& title, const std::string& fileType,
                                             const std::string& extension);
    // Renders `score` into the audio file `path`, pumping events meanwhile; a progress dialog
    // with Cancel shows once the rendering has taken half a second. Throws
    // audio::ERenderCancelled on Cancel, leaving no file.
    void renderShowingProgress(const std::string& path, const SoundScore& score);
    // The path of the first local file of a drop, if any; its load says whether it is MIDI.
    static std::optional<std::string> droppedFile(const QMimeData* data);

    // The song MidiFile1 holds once it has loaded; nothing while a load runs or after it failed.
    std::optional<LoadedSong> song_;
    // The part listed in StringGrid1, of song_: what Save, Print, RTTTL and Play take, the list
    // playback follows, the part converted again when PhoneLengths1 is toggled. Nothing until a
    // part of the song is listed.
    std::optional<ListedPart> listed_;
    // Plays MidiFile1, the list as the phone plays it, or a part for the melody chooser on
    // MidiOutput1, and tells the window when playback starts, moves and ends.
    std::unique_ptr<Playback> playback_;
    // The melody chooser's "Phone lengths only" box: checked the first time it shows (or as the
    // lengths of the last list shown in an earlier run), then as the user last took it with OK,
    // for the rest of the run.
    bool chooserPhoneLengths_ = true;
    // Whether the loaded file's end was damaged after every track its header declares.
    bool damagedEnd_ = false;
    // The entry the playback under way began from, numbered from 1.
    int followFrom_ = 1;
};

// The main window, created at start-up.
extern TForm1* Form1;

} // namespace ringscribe
