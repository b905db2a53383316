// The "Choose the melody" dialog: lists the parts of a file, the suggested one selected and
// marked, for the user to hear and pick the part to convert.
#pragma once

#include "midi/PartAudition.h"
#include "midi/SmfReader.h"
#include "notelist/PartLists.h"

#include <QDialog>
#include <cstddef>
#include <optional>

class QCheckBox;
class QPushButton;
class QTableView;

namespace ringscribe {

class PartTableModel;

// What the chooser is given besides the parts; each is optional and must outlive the dialog.
struct ChooserSetup {
    // The file the parts come from: each row then shows where its part plays and the time of
    // its first note.
    const SmfContents* contents = nullptr;
    // Plays the selected part on Play or Space; without one there is no Play button.
    PartAudition* audition = nullptr;
    // The "Phone lengths only" box, checked as this says; no box without one.
    std::optional<bool> phoneLengths = std::nullopt;
};

// What the user took: the part, and whether the "Phone lengths only" box was checked (false
// without a box).
struct PartChoice {
    PartId part;
    bool phoneLengths = false;
};

class PartChooser : public QDialog {
public:
    // One row per part of `song`, in its order, with the columns of PartTableModel; the
    // suggested part's row selected and in view, no row without one. `song` must outlive the
    // dialog. The dialog fits the screen: a long name is shortened to its column. With a parent,
    // it stands beside the parent's window (see besideWindow).
    explicit PartChooser(const SongParts& song, const ChooserSetup& setup = {},
                         QWidget* parent = nullptr);

    // The index of the selected row, which is that of its part; nothing when none is selected.
    std::optional<std::size_t> selectedPart() const;

    // Ends the dialog as QDialog does, silencing the part that plays first.
    void done(int result) override;

    QTableView* partTable;
    PartTableModel* partModel;
    // The default button: Return takes the selected row. Enabled while a row is selected.
    QPushButton* okButton;
    QPushButton* cancelButton;
    // Reads "Play", or "Stop" while the selected part plays; null without an audition.
    QPushButton* playButton = nullptr;
    // Null without ChooserSetup::phoneLengths.
    QCheckBox* phoneLengthsBox = nullptr;

protected:
    // Space in the table plays the selected part, or stops it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each column as wide as its widest text, the Track column as five digits, the Name column
    // at most about thirty characters; narrower still where the screen needs it.
    void sizeColumns(const SongParts& song);
    // Beside the parent window, within its screen.
    void placeBesideParent();

    // Plays the selected part, or stops it while it plays; nothing without a selected row to
    // start.
    void togglePlaying();
    // Plays the selected part in place of what plays: for a new selection while playing.
    void playSelected();
    void stopPlaying();
    void showPlaying();

    const SongParts& song_;
    PartAudition* audition_ = nullptr;
    // Whether the user has the selection playing: a new selection then plays at once.
    bool playing_ = false;
};

// Shows the chooser modally through the modal seam. Returns the part the user took with OK,
// Return or a double click on its row; nothing on Cancel, Escape or when the window was closed.
std::optional<PartChoice> choosePart(const SongParts& song, QWidget* parent = nullptr,
                                     const ChooserSetup& setup = {});

} // namespace ringscribe
