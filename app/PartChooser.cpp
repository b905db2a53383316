// The "Choose the melody" dialog: a table of the parts, Play, the phone lengths box, OK and
// Cancel.
#include "app/PartChooser.h"

#include "app/BesideWindow.h"
#include "app/PartStripDelegate.h"
#include "app/PartTableModel.h"
#include "notelist/NoteName.h"
#include "platform/vcl/Clicks.h"
#include "platform/vcl/ExceptionHandler.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/ModalUi.h"
#include "platform/vcl/WindowForms.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace ringscribe {

namespace {

// The widest Name column, in average characters; a longer name is shortened, whole in its
// tooltip.
constexpr int nameColumnCharacters = 30;
// The Name column is shortened to this before any other where the screen is too narrow.
constexpr int narrowestNameCharacters = 8;
// Rows shown before the table scrolls.
constexpr int rowsInView = 12;
// Room left for the window's frame, which is known only once it is shown.
constexpr int windowFrameAllowance = 24;
// The strip's width for each of its columns.
constexpr int stripPixelsPerColumn = 2;

} // namespace

// The steps depend on their order: the selection handler is connected before the suggested row is
// selected, the layout exists before sizeColumns reads its margins, and the dialog is placed last,
// once its columns and table have their sizes.
PartChooser::PartChooser(const SongParts& song, const ChooserSetup& setup, QWidget* parent)
    : QDialog(parent), song_(song), audition_(setup.audition) {
    setWindowTitle("Choose the melody");
    setFont(vcl::sansSerifFont(11));

    partModel = new PartTableModel(song, setup.contents, this);
    partTable = new QTableView(this);
    partTable->setModel(partModel);
    // The view does not take ownership of a delegate, so the table is made its parent and deletes
    // it.
    partTable->setItemDelegateForColumn(PartTableModel::StripColumn,
                                        new PartStripDelegate(*partModel, partTable));
    partTable->verticalHeader()->hide();
    // Every row as high as the first: no row is measured, however many there are.
    partTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    partTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows, one at a time: selectedPart relies on this when it takes the first selected row
    // as the only one.
    partTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    partTable->setSelectionMode(QAbstractItemView::SingleSelection);
    partTable->setWordWrap(false);
    partTable->setTextElideMode(Qt::ElideRight);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    okButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The table passes Return on to the dialog, which clicks the default button.
    connect(partTable, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        partTable->selectRow(index.row());
        accept();
    });
    // Keeps OK in step with the selection. While playing, a new row is heard at once, and a
    // selection that becomes empty silences the audition, since playSelected stops when it finds
    // no row.
    connect(partTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        okButton->setEnabled(selectedPart().has_value());
        if (playing_) {
            playSelected();
        }
    });
    // The button and the key filter are set up only with an audition, so togglePlaying and what it
    // calls may use audition_ and playButton without testing them for null.
    if (audition_ != nullptr) {
        playButton = buttons->addButton("&Play", QDialogButtonBox::ActionRole);
        // A click leaves the keys with the table: the arrows go on choosing while it plays.
        playButton->setFocusPolicy(Qt::TabFocus);
        vcl::onClick(*playButton, [this] { togglePlaying(); });
        partTable->installEventFilter(this);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(partTable);
    // Tests whether a value was given, not whether it is true: an optional holding false still
    // makes a box, unchecked.
    if (setup.phoneLengths) {
        phoneLengthsBox = new QCheckBox("P&hone lengths only", this);
        phoneLengthsBox->setChecked(*setup.phoneLengths);
        layout->addWidget(phoneLengthsBox);
    }
    layout->addWidget(buttons);

    sizeColumns(song);

    // An index past the last part is ignored and leaves no row selected. Selecting the row runs
    // the handler above, but playing_ is still false, so the dialog opens silently.
    if (song.suggestion && *song.suggestion < song.parts.size()) {
        const int row = static_cast<int>(*song.suggestion);
        partTable->selectRow(row);
        partTable->scrollTo(partModel->index(row, 0), QAbstractItemView::PositionAtCenter);
    }
    // The handler runs only on a change, so without a suggestion nothing has disabled OK yet.
    okButton->setEnabled(selectedPart().has_value());
    partTable->setFocus();
    if (parentWidget() != nullptr) {
        placeBesideParent();
    }
}

void PartChooser::placeBesideParent() {
    const QScreen* screen = parentWidget()->screen();
    if (screen == nullptr) {
        return;
    }
    // Before the dialog is shown its size is not yet that of its layout; adjustSize makes it so,
    // and the frame handed to besideWindow is then the real one plus the allowance: 600 by 400
    // becomes 624 by 424.
    adjustSize();
    const QSize frame = size() + QSize(windowFrameAllowance, windowFrameAllowance);
    vcl::placeWindow(*this, besideWindow(parentWidget()->window()->frameGeometry(), frame,
                                         screen->availableGeometry()));
}

// The filter sees the key before the table does. A plain Space is consumed here, or the table
// would use it for its own selection. Repeats of a held key are consumed too but do nothing,
// otherwise holding Space would start and stop the part over and over.
bool PartChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == partTable && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            if (!key->isAutoRepeat()) {
                togglePlaying();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PartChooser::togglePlaying() {
    // A part that has played to its end is silent though the user left it playing: the key then
    // plays it again.
    if (playing_ && audition_->isPlaying()) {
        stopPlaying();
    } else if (selectedPart()) {
        playing_ = true;
        playSelected();
    }
}

// An audition that fails says why and plays nothing more.
void PartChooser::playSelected() {
    const std::optional<std::size_t> row = selectedPart();
    if (!row) {
        stopPlaying();
        return;
    }
    // On failure playing_ is cleared, so that moving to another row does not try again, and
    // showPlaying then puts the button back to Play.
    if (!vcl::runGuarded([this, &row] { audition_->play(song_.parts[*row].id); })) {
        playing_ = false;
    }
    showPlaying();
}

void PartChooser::stopPlaying() {
    // Cleared before stopping, so that the button reads Play even when stop fails.
    playing_ = false;
    vcl::runGuarded([this] { audition_->stop(); });
    showPlaying();
}

void PartChooser::showPlaying() {
    playButton->setText(playing_ ? "&Stop" : "&Play");
}

// Accepting, rejecting and closing the window all end in done, so this one place silences the
// part. Without an audition there is neither a player nor a button for stopPlaying to use.
void PartChooser::done(int result) {
    if (audition_ != nullptr) {
        stopPlaying();
    }
    QDialog::done(result);
}

void PartChooser::sizeColumns(const SongParts& song) {
    const QFontMetrics metrics = partTable->fontMetrics();
    // The room an item view leaves beside a cell's text, the focus margin plus one pixel on both
    // sides, and two pixels to spare: a focus margin of 2 gives 2 * (2 + 1) + 2 = 8.
    const int cellMargin =
        2 * (partTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, partTable) +
             1) +
        2;
    std::int32_t mostNotes = 0;
    // The limits start crossed so that the first part sets both. With no parts they stay crossed,
    // and the loop over the keys below does not run.
    int lowest = 127;
    int highest = 0;
    int nameWidth = 0;
    const int nameLimit = nameColumnCharacters * metrics.averageCharWidth();
    std::unordered_set<std::string_view> instruments;
    std::int32_t namedTrack = -1;
    for (const Part& part : song.parts) {
        mostNotes = std::max(mostNotes, part.noteCount);
        lowest = std::min(lowest, part.lowestKey);
        highest = std::max(highest, part.highestKey);
        instruments.insert(part.instrumentName);
        // A track's parts share its name: it is measured once.
        if (part.id.track != namedTrack && nameWidth < nameLimit) {
            namedTrack = part.id.track;
            nameWidth = std::max(
                nameWidth, metrics.horizontalAdvance(PartTableModel::shownName(part.trackName)));
        }
    }
    auto widest = [&metrics](std::initializer_list<QString> texts) {
        int width = 0;
        for (const QString& text : texts) {
            width = std::max(width, metrics.horizontalAdvance(text));
        }
        return width;
    };
    int keyWidth = 0;
    // Each key in the range is measured, not just its ends, because a name in between can be the
    // widest.
    for (int key = lowest; key <= highest; ++key) {
        keyWidth = std::max(keyWidth, widest({QString::fromStdString(NoteName(key))}));
    }
    int instrumentWidth = 0;
    for (const std::string_view name : instruments) {
        instrumentWidth =
            std::max(instrumentWidth,
                     widest({QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))}));
    }
    // In the order of PartTableModel::Column, which the loop below uses as the index: a column
    // added or moved there must be added or moved here. The strip comes to 64 * 2 = 128 pixels.
    const int textWidths[PartTableModel::ColumnCount] = {
        widest({"suggested", "perhaps", "percussion"}),
        widest({"00000"}),
        widest({"16"}),
        widest({QString::number(mostNotes)}),
        keyWidth,
        keyWidth,
        widest({"00:00"}),
        PartTableModel::stripColumns * stripPixelsPerColumn,
        std::min(nameWidth, nameLimit),
        instrumentWidth};

    QHeaderView& header = *partTable->horizontalHeader();
    int tableWidth =
        2 * partTable->frameWidth() + partTable->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < PartTableModel::ColumnCount; ++column) {
        const int width = std::max(textWidths[column] + cellMargin, header.sectionSizeHint(column));
        partTable->setColumnWidth(column, width);
        tableWidth += width;
    }
    header.setStretchLastSection(true);

    // Within the screen: the Name column gives way first, then the table scrolls sideways.
    const QScreen* screen =
        parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QMargins margins = layout()->contentsMargins();
    if (screen != nullptr) {
        const QSize room =
            screen->availableGeometry().size() - QSize(windowFrameAllowance, windowFrameAllowance);
        setMaximumSize(room);
        const int tableRoom = room.width() - margins.left() - margins.right();
        if (tableWidth > tableRoom) {
            const int nameColumn = PartTableModel::NameColumn;
            // The smaller of the two, so that a Name column already below eight characters is not
            // widened here.
            const int narrowest = std::min(partTable->columnWidth(nameColumn),
                                           narrowestNameCharacters * metrics.averageCharWidth());
            // Takes the excess off the Name column. With a table of 1000, room for 900 and a Name
            // column of 200, it becomes 100 and the table fits. With a table of 1070 and a
            // narrowest of 60, it stops at 60; the table still needs 930, is cut to 900 and
            // scrolls.
            const int name =
                std::max(narrowest, partTable->columnWidth(nameColumn) - (tableWidth - tableRoom));
            tableWidth -= partTable->columnWidth(nameColumn) - name;
            partTable->setColumnWidth(nameColumn, name);
            tableWidth = std::min(tableWidth, tableRoom);
        }
    }
    const int rowHeight = partTable->verticalHeader()->defaultSectionSize();
    // Room for the header and up to twelve rows: three parts reserve three rows, forty reserve
    // twelve and scroll.
    partTable->setMinimumSize(
        tableWidth, 2 * partTable->frameWidth() + header.sizeHint().height() +
                        std::min<int>(static_cast<int>(song.parts.size()), rowsInView) * rowHeight);
}

std::optional<std::size_t> PartChooser::selectedPart() const {
    const auto rows = partTable->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(rows.constFirst().row());
}

std::optional<PartChoice> choosePart(const SongParts& song, QWidget* parent,
                                     const ChooserSetup& setup) {
    PartChooser chooser(song, setup, parent);
    if (vcl::modalUi().showModal(chooser) != QDialog::Accepted) {
        return std::nullopt;
    }
    // Read after the dialog has closed but while chooser still exists, so the table's selection
    // and the box still hold what the user left. Accepting without a selected row counts as no
    // choice.
    const std::optional<std::size_t> row = chooser.selectedPart();
    if (!row) {
        return std::nullopt;
    }
    return PartChoice{song.parts[*row].id,
                      chooser.phoneLengthsBox != nullptr && chooser.phoneLengthsBox->isChecked()};
}

} // namespace ringscribe
