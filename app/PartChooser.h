// The "Choose the melody" dialog: lists the parts of a file, the suggested one selected and
// marked, for the user to pick the part to convert.
#pragma once

#include "notelist/PartLists.h"

#include <QDialog>
#include <cstddef>
#include <optional>

class QPushButton;
class QTableView;

namespace ringscribe {

class PartTableModel;

class PartChooser : public QDialog {
public:
    // One row per part of `song`, in its order, with the columns of PartTableModel; the
    // suggested part's row selected and in view, no row without one. `song` must outlive the
    // dialog. The dialog fits the screen: a long name is shortened to its column.
    explicit PartChooser(const SongParts& song, QWidget* parent = nullptr);

    // The index of the selected row, which is that of its part; nothing when none is selected.
    std::optional<std::size_t> selectedPart() const;

    QTableView* partTable;
    PartTableModel* partModel;
    // The default button: Return takes the selected row. Enabled while a row is selected.
    QPushButton* okButton;
    QPushButton* cancelButton;

private:
    // Each column as wide as its widest text, the Track column as five digits, the Name column
    // at most about thirty characters; narrower still where the screen needs it.
    void sizeColumns(const SongParts& song);
};

// Shows the chooser modally through the modal seam. Returns the part the user took with OK,
// Return or a double click on its row; nothing on Cancel, Escape or when the window was closed.
std::optional<PartId> choosePart(const SongParts& song, QWidget* parent = nullptr);

} // namespace ringscribe
