// Answers to the "Choose the melody" dialog, for the tests that meet it as a scripted modal.
#pragma once

#include "app/PartChooser.h"
#include "app/PartTableModel.h"

#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <optional>
#include <stdexcept>

namespace ringscribe::test {

inline PartChooser& chooserOf(QDialog& window) {
    auto* chooser = dynamic_cast<PartChooser*>(&window);
    if (chooser == nullptr) {
        throw std::logic_error("the modal window is not the part chooser");
    }
    return *chooser;
}

// The chooser's row of the part on `track` and `channel`, as its columns show them.
inline int rowOf(const PartChooser& chooser, int track, int channel) {
    const QAbstractItemModel& model = *chooser.partModel;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, PartTableModel::TrackColumn).data().toInt() == track &&
            model.index(row, PartTableModel::ChannelColumn).data().toInt() == channel) {
            return row;
        }
    }
    throw std::logic_error("no such part in the chooser");
}

// The part an answer took, its lengths aside; nothing when the user took none.
inline std::optional<PartId> partOf(const std::optional<PartChoice>& choice) {
    return choice ? std::optional(choice->part) : std::nullopt;
}

// Answers the chooser by taking the part on `track` and `channel` with OK.
inline std::function<void(QDialog&)> take(int track, int channel) {
    return [track, channel](QDialog& window) {
        PartChooser& chooser = chooserOf(window);
        chooser.partTable->selectRow(rowOf(chooser, track, channel));
        chooser.okButton->click();
    };
}

} // namespace ringscribe::test
