// The parts of a song as the melody chooser's table shows them: one row a part, its texts made
// when a row is drawn, so that a song of a million parts costs no more than its parts.
#pragma once

#include "notelist/PartLists.h"

#include <QAbstractTableModel>
#include <string_view>

namespace ringscribe {

class PartTableModel : public QAbstractTableModel {
public:
    enum Column {
        TuneColumn, // "suggested" or "perhaps" on the suggestion, "percussion" on channel 10
        TrackColumn,
        ChannelColumn,
        NotesColumn,
        LowestColumn,
        HighestColumn,
        NameColumn,
        InstrumentColumn,
        ColumnCount
    };

    // `song` must outlive the model.
    explicit PartTableModel(const SongParts& song, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The texts of a cell; numbers aligned right; the whole track name as the Name cell's tooltip.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The words of the Tune column for a row: what the chooser says of the part as the tune.
    QString tuneMark(int row) const;
    // The track name of a part as a cell shows it: the name's first bytes, enough for any
    // column, and "…" where more follow. Names are the file's bytes, read as other texts from
    // files are.
    static QString shownName(std::string_view name);

private:
    const SongParts& song_;
};

} // namespace ringscribe
