// The string grid as a Qt table view over its cell store, with a fixed header row and column.
#include "platform/vcl/StringGridView.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>

namespace vcl {

namespace {
// What a new grid has before anyone sets its sizes.
constexpr int defaultColWidth = 64;
// The header row and the fixed column.
constexpr int fixedRows = 1;
constexpr int fixedCols = 1;

QString fromBytes(const std::string& text) {
    return QString::fromLocal8Bit(text);
}
} // namespace

// The non-fixed cells as a Qt table; the fixed row and column are the header sections.
class TStringGridView::Model : public QAbstractTableModel {
public:
    Model(const TStringGrid& cells, const std::string& hint, QObject* parent)
        : QAbstractTableModel(parent), cells_(cells), hint_(hint) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : cols_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        return cellData(index.column() + fixedCols, index.row() + fixedRows, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        return orientation == Qt::Horizontal ? cellData(section + fixedCols, 0, role)
                                             : cellData(0, section + fixedRows, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Brings the table in line with the cell store after any change of it, showing
    // `rowCount` of its rows.
    void refresh(int rowCount) {
        const int rows = std::max(rowCount - fixedRows, 0);
        const int cols = std::max(cells_.ColCount() - fixedCols, 0);
        if (cols != cols_) {
            beginResetModel();
            rows_ = rows;
            cols_ = cols;
            endResetModel();
            return;
        }
        if (rows > rows_) {
            beginInsertRows({}, rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
        } else if (rows < rows_) {
            beginRemoveRows({}, rows, rows_ - 1);
            rows_ = rows;
            endRemoveRows();
        }
        if (rows_ > 0 && cols_ > 0) {
            emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole});
        }
        if (cols_ > 0) {
            emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        }
        if (rows_ > 0) {
            emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
        }
    }

private:
    QVariant cellData(int col, int row, int role) const {
        switch (role) {
        case Qt::DisplayRole:
            return fromBytes(cells_.cell(col, row));
        case Qt::ToolTipRole:
            return hint_.empty() ? QVariant() : QVariant(fromBytes(hint_));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    const TStringGrid& cells_;
    const std::string& hint_;
    int rows_ = 0;
    int cols_ = 0;
};

// Draws the top-left fixed cell, which Qt leaves as a blank button, with its text.
class TStringGridView::CornerPainter : public QObject {
public:
    CornerPainter(const TStringGrid& cells, QObject* parent) : QObject(parent), cells_(cells) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* corner = qobject_cast<QAbstractButton*>(watched);
        if (corner == nullptr || event->type() != QEvent::Paint) {
            return QObject::eventFilter(watched, event);
        }
        QPainter painter(corner);
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        // The button is disabled (it selects nothing), but its text is no greyed-out label.
        option.state |= QStyle::State_Raised | QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Active);
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = fromBytes(cells_.cell(0, 0));
        option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        return true;
    }

private:
    const TStringGrid& cells_;
};

TStringGridView::TStringGridView(QWidget* parent)
    : QTableView(parent), model_(new Model(cells_, hint_, this)),
      cornerPainter_(new CornerPainter(cells_, this)),
      colWidths_(static_cast<std::size_t>(cells_.ColCount()), defaultColWidth) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setMinimumSectionSize(1);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setTextElideMode(Qt::ElideNone);
    }
    if (auto* corner = findChild<QAbstractButton*>()) {
        corner->installEventFilter(cornerPainter_);
    }
    cells_.setOnChange([this] { cellsChanged(); });
    cellsChanged();
}

TStringGridView::~TStringGridView() {
    cells_.setOnChange({});
}

void TStringGridView::setDefaultRowHeight(int height) {
    rowHeight_ = std::max(height, 1);
    applySizes();
}

int TStringGridView::ColWidth(int col) const {
    const std::size_t c = gridIndex(col);
    return c < colWidths_.size() ? colWidths_[c] : defaultColWidth;
}

void TStringGridView::setColWidth(int col, int width) {
    const std::size_t c = gridIndex(col);
    if (c >= colWidths_.size()) {
        colWidths_.resize(c + 1, defaultColWidth);
    }
    colWidths_[c] = std::max(width, 0);
    applySizes();
}

void TStringGridView::setHint(std::string hint) {
    hint_ = std::move(hint);
    const QString tip = fromBytes(hint_);
    setToolTip(tip);
    viewport()->setToolTip(tip);
    horizontalHeader()->setToolTip(tip);
    verticalHeader()->setToolTip(tip);
}

void TStringGridView::cellsChanged() {
    // Rows cut away take the scroll position with them at once, as they do in a grid control:
    // a list replaced by another is first cut back to its empty rows, and the new one shows
    // from its first entry, not where the old one was scrolled to. Qt would adjust the scroll
    // range only later, after the new list had grown again.
    const auto showRows = [this](int rowCount) {
        const int rowsBefore = model_->rowCount();
        model_->refresh(rowCount);
        applySizes();
        if (model_->rowCount() < rowsBefore) {
            updateGeometries();
        }
    };
    if (cells_.shortestRowCount() < cells_.RowCount()) {
        showRows(cells_.shortestRowCount());
    }
    showRows(cells_.RowCount());
    if (!currentIndex().isValid() && model_->rowCount() > 0 && model_->columnCount() > 0) {
        setCurrentIndex(model_->index(0, 0));
    }
    if (auto* corner = findChild<QAbstractButton*>()) {
        corner->update();
    }
}

// The table's rows are the cell store's below the header: row r of the grid is the table's
// r - fixedRows.
int TStringGridView::Row() const {
    return currentIndex().isValid() ? currentIndex().row() + fixedRows : -1;
}

void TStringGridView::setRow(int row) {
    const int tableRow = row - fixedRows;
    if (tableRow < 0 || tableRow >= model_->rowCount() || model_->columnCount() < 2) {
        return;
    }
    const int col = std::max(currentIndex().isValid() ? currentIndex().column() : 1, 1);
    const QModelIndex cell = model_->index(tableRow, col);
    // A range the user selected gives way: the row set is the one selected.
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    scrollTo(cell);
}

std::vector<int> TStringGridView::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& cell : selectionModel()->selectedIndexes()) {
        rows.push_back(cell.row() + fixedRows);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TStringGridView::applySizes() {
    // Setting the default row height walks every row, so only a change is applied.
    if (verticalHeader()->defaultSectionSize() != rowHeight_) {
        verticalHeader()->setDefaultSectionSize(rowHeight_);
    }
    horizontalHeader()->setFixedHeight(rowHeight_);
    verticalHeader()->setFixedWidth(ColWidth(0));
    for (int col = fixedCols; col < cells_.ColCount(); ++col) {
        setColumnWidth(col - fixedCols, ColWidth(col));
    }
}

} // namespace vcl
