// The melody chooser's table model: the texts of each part's row, made on demand.
#include "app/PartTableModel.h"

#include "notelist/GeneralMidi.h"
#include "notelist/NoteName.h"

#include <QStringDecoder>
#include <algorithm>

namespace ringscribe {

namespace {

// More than any column shows: a name of 10 MB would otherwise be decoded for every paint.
constexpr std::size_t shownNameBytes = 256;
// A tooltip of this much already fills a screen; a longer one would take seconds to lay out.
constexpr std::size_t toolTipNameBytes = 4096;
// Far more rows than a screen shows.
constexpr std::size_t placeCacheRows = 512;

// The first `limit` bytes of a name, decoded without a broken character at the cut, and "…"
// where the name goes on.
QString decodedPrefix(std::string_view name, std::size_t limit) {
    // The decoder keeps an incomplete multi-byte sequence at the end of its input as state,
    // waiting for more bytes, instead of putting out a replacement character. As no more bytes
    // follow, the cut character is simply left out.
    QStringDecoder decoder(QStringDecoder::System);
    QString text =
        decoder(QByteArrayView(name.data(), static_cast<qsizetype>(std::min(name.size(), limit))));
    if (name.size() > limit) {
        text += QChar(0x2026);
    }
    return text;
}

} // namespace

PartTableModel::PartTableModel(const SongParts& song, const SmfContents* contents, QObject* parent)
    : QAbstractTableModel(parent), song_(song) {
    // Without contents places_ stays empty, which is what makes placeOf return null.
    if (contents != nullptr) {
        places_.emplace(*contents);
    }
}

int PartTableModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent has no rows; only the root has the parts.
    return parent.isValid() ? 0 : static_cast<int>(song_.parts.size());
}

int PartTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString PartTableModel::tuneMark(int row) const {
    const Part& part = song_.parts[static_cast<std::size_t>(row)];
    // The order of the tests decides where several hold: percussion wins over everything, and
    // "sung" hides "suggested" or "perhaps" on the same row.
    if (part.id.channel == percussionChannel) {
        return "percussion";
    }
    if (song_.sung == static_cast<std::size_t>(row)) {
        return "sung";
    }
    if (song_.suggestion && *song_.suggestion == static_cast<std::size_t>(row)) {
        return song_.confidence == MelodyConfidence::sure ? "suggested" : "perhaps";
    }
    return {};
}

QString PartTableModel::shownName(std::string_view name) {
    return decodedPrefix(name, shownNameBytes);
}

// The pointer leads into the cache and lasts only until the cache is emptied, which a call for
// another row can do: use it before asking for the next. Merely adding rows does not move the
// entries.
const PartPlace* PartTableModel::placeOf(int row) const {
    if (!places_ || row < 0 || row >= rowCount()) {
        return nullptr;
    }
    if (const auto cached = placeCache_.find(row); cached != placeCache_.end()) {
        return &cached->second;
    }
    // Reached only for a row not in the cache. With 512 rows kept, the next new one empties the
    // whole map and starts it again, which needs no record of which row was used last.
    if (placeCache_.size() >= placeCacheRows) {
        placeCache_.clear();
    }
    return &placeCache_.emplace(row, places_->placeOf(partAt(row).id, stripColumns)).first->second;
}

QVariant PartTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Part& part = song_.parts[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<Column>(index.column());
    if (role == Qt::TextAlignmentRole) {
        const bool number = column == TrackColumn || column == ChannelColumn ||
                            column == NotesColumn || column == FirstNoteColumn;
        return QVariant::fromValue(Qt::Alignment(number ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    }
    // The tooltip takes up to 4096 bytes of the name where the cell takes 256, so a name of 1000
    // bytes is cut in the cell and whole here.
    if (role == Qt::ToolTipRole && column == NameColumn && !part.trackName.empty()) {
        return decodedPrefix(part.trackName, toolTipNameBytes);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column) {
    case TuneColumn:
        return tuneMark(index.row());
    case TrackColumn:
        return QString::number(part.id.track);
    case ChannelColumn:
        // A part without a channel shows 0.
        return QString::number(part.id.channel.value_or(0));
    case NotesColumn:
        return QString::number(part.noteCount);
    case LowestColumn:
        return QString::fromStdString(NoteName(part.lowestKey));
    case HighestColumn:
        return QString::fromStdString(NoteName(part.highestKey));
    case FirstNoteColumn: {
        const PartPlace* place = placeOf(index.row());
        // Empty when there are no contents or the part has no first note. Past this test places_
        // holds a value, as placeOf returns null without one.
        if (place == nullptr || !place->firstTick) {
            return {};
        }
        return QString::fromStdString(minutesAndSeconds(places_->secondsAt(*place->firstTick)));
    }
    // No text, so that the base delegate paints only background and selection, over which
    // PartStripDelegate draws the bars.
    case StripColumn:
        return {};
    case NameColumn:
        return shownName(part.trackName);
    case InstrumentColumn:
        return QString::fromLatin1(part.instrumentName.data(),
                                   static_cast<qsizetype>(part.instrumentName.size()));
    case ColumnCount:
        break;
    }
    return {};
}

QVariant PartTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // In the order of Column, which serves as the index; a new column needs its title at the same
    // position.
    static const char* const titles[ColumnCount] = {
        "Tune",    "Track",      "Channel",        "Notes", "Lowest",
        "Highest", "First note", "Where it plays", "Name",  "Instrument"};
    return section >= 0 && section < ColumnCount ? QString(titles[section]) : QVariant();
}

} // namespace ringscribe
