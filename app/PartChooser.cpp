// The "Choose the melody" dialog: a table of the parts, OK and Cancel.
#include "app/PartChooser.h"

#include "notelist/NoteName.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ModalUi.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ringscribe {

namespace {

enum Column {
    TrackColumn,
    ChannelColumn,
    NotesColumn,
    LowestColumn,
    HighestColumn,
    NameColumn,
    InstrumentColumn,
    ColumnCount
};

QTableWidgetItem* cellOf(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return item;
}

QTableWidgetItem* numberCell(std::int64_t value) {
    return cellOf(QString::number(value), true);
}

} // namespace

PartChooser::PartChooser(std::span<const Part> parts, std::optional<std::size_t> suggestion,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Choose the melody");
    setFont(vcl::sansSerifFont(11));

    partTable = new QTableWidget(static_cast<int>(parts.size()), ColumnCount, this);
    partTable->setHorizontalHeaderLabels(
        {"Track", "Channel", "Notes", "Lowest", "Highest", "Name", "Instrument"});
    partTable->verticalHeader()->hide();
    partTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    partTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    partTable->setSelectionMode(QAbstractItemView::SingleSelection);
    partTable->setWordWrap(false);
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        const int row = static_cast<int>(index);
        partTable->setItem(row, TrackColumn, numberCell(part.id.track));
        partTable->setItem(row, ChannelColumn, numberCell(*part.id.channel));
        partTable->setItem(row, NotesColumn, numberCell(part.noteCount));
        partTable->setItem(row, LowestColumn,
                           cellOf(QString::fromStdString(NoteName(part.lowestKey))));
        partTable->setItem(row, HighestColumn,
                           cellOf(QString::fromStdString(NoteName(part.highestKey))));
        // Names are the file's bytes, shown as the other texts from files are.
        partTable->setItem(row, NameColumn, cellOf(QString::fromLocal8Bit(part.trackName)));
        partTable->setItem(row, InstrumentColumn,
                           cellOf(QString::fromStdString(part.instrumentName)));
    }
    partTable->resizeColumnsToContents();
    partTable->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    okButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The table passes Return on to the dialog, which clicks the default button.
    connect(partTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int /*column*/) {
        partTable->selectRow(row);
        accept();
    });
    connect(partTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { okButton->setEnabled(selectedPart().has_value()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(partTable);
    layout->addWidget(buttons);

    if (suggestion && *suggestion < parts.size()) {
        partTable->selectRow(static_cast<int>(*suggestion));
    }
    okButton->setEnabled(selectedPart().has_value());
    partTable->setFocus();

    // Wide enough for every column; tall enough for a dozen rows before it scrolls.
    const int frame = 2 * partTable->frameWidth();
    int width = frame + partTable->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < ColumnCount; ++column) {
        width += partTable->columnWidth(column);
    }
    const int rowHeight = partTable->verticalHeader()->defaultSectionSize();
    partTable->setMinimumSize(width,
                              frame + partTable->horizontalHeader()->sizeHint().height() +
                                  std::min<int>(static_cast<int>(parts.size()), 12) * rowHeight);
}

std::optional<std::size_t> PartChooser::selectedPart() const {
    const auto rows = partTable->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(rows.constFirst().row());
}

std::optional<PartId> choosePart(std::span<const Part> parts, std::optional<std::size_t> suggestion,
                                 QWidget* parent) {
    PartChooser chooser(parts, suggestion, parent);
    if (vcl::modalUi().showModal(chooser) != QDialog::Accepted) {
        return std::nullopt;
    }
    const std::optional<std::size_t> row = chooser.selectedPart();
    if (!row) {
        return std::nullopt;
    }
    return parts[*row].id;
}

} // namespace ringscribe
