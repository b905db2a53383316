// The chooser's strip of a part: its place in the song drawn as bars of keys over time.
#include "app/PartStripDelegate.h"

#include "app/PartTableModel.h"

#include <QPainter>
#include <algorithm>

namespace ringscribe {

namespace {

// Room between the strip and the cell's edges.
constexpr int stripMargin = 3;
// The least height of a bar, so that a single key shows.
constexpr int thinnestBar = 2;

} // namespace

PartStripDelegate::PartStripDelegate(const PartTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void PartStripDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The cell's background and selection as the table draws any cell.
    QStyledItemDelegate::paint(painter, option, index);
    const PartPlace* place = model_.placeOf(index.row());
    const QRect strip = option.rect.adjusted(stripMargin, stripMargin, -stripMargin, -stripMargin);
    if (place == nullptr || place->columns.empty() || strip.width() <= 0 || strip.height() <= 0) {
        return;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorRole ink = selected ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    // The length of the song, under the notes.
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(strip.left(), strip.bottom(), strip.right(), strip.bottom());

    const Part& part = model_.partAt(index.row());
    const int lowest = part.lowestKey;
    const int range = std::max(part.highestKey - lowest, 1);
    const int height = strip.height() - thinnestBar;
    const auto heightOf = [&](int key) { return (key - lowest) * height / range; };
    const auto columns = static_cast<int>(place->columns.size());
    for (int column = 0; column < columns; ++column) {
        const std::optional<KeySpan>& keys = place->columns[static_cast<std::size_t>(column)];
        if (!keys) {
            continue;
        }
        const int left = strip.left() + column * strip.width() / columns;
        const int right = strip.left() + (column + 1) * strip.width() / columns;
        const int top = strip.bottom() - thinnestBar + 1 - heightOf(keys->highest);
        const int foot = strip.bottom() - heightOf(keys->lowest);
        painter->fillRect(QRect(QPoint(left, top), QPoint(std::max(left, right - 1), foot)),
                          option.palette.color(ink));
    }
    painter->restore();
}

} // namespace ringscribe
