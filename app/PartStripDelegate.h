// Draws the strip of the melody chooser's rows: a part's notes over the length of the song.
#pragma once

#include <QStyledItemDelegate>

namespace ringscribe {

class PartTableModel;

// Time runs across the cell, from the start of the song to its end; pitch goes up, from the
// part's lowest key at the foot to its highest at the top. Each stretch of the song where the
// part sounds is a bar from the lowest to the highest key sounding in it. Strips are made
// only for the rows drawn (see PartTableModel::placeOf).
class PartStripDelegate : public QStyledItemDelegate {
public:
    // `model` must outlive the delegate.
    explicit PartStripDelegate(const PartTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const PartTableModel& model_;
};

} // namespace ringscribe
