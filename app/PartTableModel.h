// The parts of a song as the melody chooser's table shows them: one row a part, its texts made
// when a row is drawn, so that a song of a million parts costs no more than its parts.
#pragma once

#include "notelist/PartLists.h"
#include "notelist/PartPlaces.h"

#include <QAbstractTableModel>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace ringscribe {

class PartTableModel : public QAbstractTableModel {
public:
    enum Column {
        // "sung" on the suggestion when the lyrics fall on it, otherwise "suggested" or
        // "perhaps"; "percussion" on channel 10
        TuneColumn,
        TrackColumn,
        ChannelColumn,
        NotesColumn,
        LowestColumn,
        HighestColumn,
        FirstNoteColumn, // m:ss
        StripColumn,     // the part's notes over the song, drawn by PartStripDelegate
        NameColumn,
        InstrumentColumn,
        ColumnCount
    };

    // Columns of a part's strip: the song's length cut into this many stretches.
    static constexpr int stripColumns = 64;

    // `song` and `contents` must outlive the model. Without the contents the parts came from,
    // the First note and strip cells are empty.
    explicit PartTableModel(const SongParts& song, const SmfContents* contents = nullptr,
                            QObject* parent = nullptr);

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

    // Where the part of a row plays, made when a row first asks for it and kept among the last
    // rows asked for; nothing without the song's contents.
    const PartPlace* placeOf(int row) const;
    // The part of a row.
    const Part& partAt(int row) const { return song_.parts[static_cast<std::size_t>(row)]; }

private:
    const SongParts& song_;
    std::optional<SongPlaces> places_;
    // Rows drawn lately; emptied when full, so that scrolling through a million parts keeps
    // no more than a screenful or two.
    mutable std::unordered_map<int, PartPlace> placeCache_;
};

} // namespace ringscribe
