// The "Choose the melody" dialog: lists the parts of a file, the suggested one selected, for
// the user to pick the part to convert.
#pragma once

#include "notelist/Parts.h"

#include <QDialog>
#include <cstddef>
#include <optional>
#include <span>

class QPushButton;
class QTableWidget;

namespace ringscribe {

class PartChooser : public QDialog {
public:
    // One row per part, in the order given, with the columns Track, Channel, Notes, Lowest,
    // Highest, Name and Instrument; the suggested part's row selected, no row without one.
    PartChooser(std::span<const Part> parts, std::optional<std::size_t> suggestion,
                QWidget* parent = nullptr);

    // The index of the selected row, which is that of its part; nothing when none is selected.
    std::optional<std::size_t> selectedPart() const;

    QTableWidget* partTable;
    // The default button: Return takes the selected row. Enabled while a row is selected.
    QPushButton* okButton;
    QPushButton* cancelButton;
};

// Shows the chooser modally through the modal seam. Returns the part the user took with OK,
// Return or a double click on its row; nothing on Cancel, Escape or when the window was closed.
std::optional<PartId> choosePart(std::span<const Part> parts, std::optional<std::size_t> suggestion,
                                 QWidget* parent = nullptr);

} // namespace ringscribe
