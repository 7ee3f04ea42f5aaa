/*
 * Presents archived days to Qt views, one row per entry of days_, with the open duties kept apart
 * in open_ and matched by date. Text builds the cell strings, which data shows and setData
 * compares against; data adds alignment, colour and tooltips. An edited note does not change the
 * model directly: setData passes it to the noteEdited callback, and the row changes when SetNote
 * is called with the stored note.
 */
#include "app/ArchiveDayModel.h"

#include <QBrush>
#include <QColor>
#include <QStringList>
#include <algorithm>

#include "report/DayBuckets.h"

namespace kv4100 {

ArchiveDayModel::ArchiveDayModel(QLocale locale, QObject* parent)
    : QAbstractTableModel(parent), locale_(std::move(locale)) {}

// `open` has to be sorted by ascending date, because OpenOf searches it by halving. Both lists are
// replaced inside one model reset, so a view does not see new days with old duties. Pointers
// obtained from OpenOf become invalid here.
void ArchiveDayModel::SetDays(std::vector<ArchivedDay> days, std::vector<OpenDay> open) {
    beginResetModel();
    days_ = std::move(days);
    open_ = std::move(open);
    endResetModel();
}

// Finds the first open day not before the given date, then checks that it is the same date. With 3
// and 7 May open, a search for 5 May lands on 7 May and yields nullptr.
const OpenDay* ArchiveDayModel::OpenOf(const ArchivedDay& day) const {
    const auto at = std::lower_bound(open_.begin(), open_.end(), day.date,
                                     [](const OpenDay& o, QDate date) { return o.date < date; });
    return at != open_.end() && at->date == day.date ? &*at : nullptr;
}

void ArchiveDayModel::SetNote(int row, const DayNote& note) {
    if (row < 0 || row >= int(days_.size())) {
        return;
    }
    // An empty text means the note was deleted; dropping the whole entry also removes its tooltip
    // with user and time.
    if (note.text.isEmpty()) {
        days_[size_t(row)].note.reset();
    } else {
        days_[size_t(row)].note = note;
    }
    // No other column draws on the note, so one cell is enough to repaint.
    emit dataChanged(index(row, Note), index(row, Note));
}

// A table's cells have no children, hence 0 rows for a valid parent.
int ArchiveDayModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(days_.size());
}

int ArchiveDayModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString ArchiveDayModel::Text(const ArchivedDay& day, int column) const {
    const QString none = QStringLiteral("–");
    switch (column) {
        case Date:
            return locale_.toString(day.date, QLocale::ShortFormat);
        case Castrations:
            return locale_.toString(day.Counted());
        case Left:
            // Without castration records the split by channel is unknown; the dash keeps that
            // apart from a counted 0.
            return day.castrations ? locale_.toString(day.left) : none;
        case Right:
            return day.castrations ? locale_.toString(day.right) : none;
        case Middle:
            return day.castrations ? locale_.toString(day.middle) : none;
        case DailyCount:
            // Three cases: no daily record gives a dash, a record whose count is unknown gives
            // "?", otherwise the count itself. The tooltip explains the "?".
            return !day.dailyRecord ? none : day.daily ? locale_.toString(*day.daily) : tr("?");
        case Source:
            return DaySourceName(day.source);
        case Complications:
            if (day.complications) {
                return ComplicationsText(*day.complications);
            }
            // This word depends on the day's count alone, while the row colour and the list of
            // missing duties come from open_. A day with a count of 0 and no entry stays blank.
            return day.Counted() > 0 ? tr("offen") : QString();
        case Note:
            return day.note ? day.note->text : QString();
    }
    return QString();
}

QVariant ArchiveDayModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(days_.size())) {
        return {};
    }
    const ArchivedDay& day = days_[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return Text(day, index.column());
        case Qt::EditRole:
            // The editor starts from the same text setData later compares with, so closing it
            // unchanged stores nothing.
            return index.column() == Note ? Text(day, Note) : QVariant();
        case Qt::TextAlignmentRole:
            // Relies on the enum order: the columns from Castrations to DailyCount are the numeric
            // ones. A column inserted between them becomes right-aligned as well.
            return index.column() >= Castrations && index.column() <= DailyCount
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // An open day stands out in every column, so that it is seen while scrolling.
            return OpenOf(day) ? QVariant(QBrush(QColor(255, 228, 196))) : QVariant();
        case Qt::ToolTipRole:
            // Missing duties take precedence: on an open day the complications cell lists them
            // even if an entry exists, and the entry's details below are not reached.
            if (const OpenDay* open = OpenOf(day);
                open && (index.column() == Date || index.column() == Complications)) {
                QStringList missing;
                for (const MissingDuty duty : open->missing) {
                    missing << MissingDutyName(duty);
                }
                return tr("Offen: %1").arg(missing.join(QStringLiteral(", ")));
            }
            if (index.column() == Complications && day.complications) {
                const DayComplications& c = *day.complications;
                // "nicht angegeben" appears further down just when both name and certificate are
                // empty, since a certificate alone already makes this text non-empty.
                const QString person = c.certificate.isEmpty()
                                           ? c.person
                                           : tr("%1 (Nachweis %2)").arg(c.person, c.certificate);
                // The whole entry, which a narrow column cuts.
                return ComplicationsText(c) + u'\n' +
                       tr("Sachkundige Person: %1\nEingetragen von %2 auf %3 am %4")
                           .arg(person.isEmpty() ? tr("nicht angegeben") : person, c.user,
                                c.computer,
                                FullDate(c.written.date(), locale_) + u' ' +
                                    c.written.time().toString(QStringLiteral("HH:mm")));
            }
            if (index.column() == Note && day.note) {
                // The arg() call with several strings fills the places in one pass, so a "%2"
                // inside a user name stays as typed.
                return tr("Eingetragen von %1 auf %2 am %3")
                    .arg(day.note->user, day.note->computer,
                         FullDate(day.note->written.date(), locale_) + u' ' +
                             day.note->written.time().toString(QStringLiteral("HH:mm")));
            }
            if (index.column() == DailyCount && day.dailyRecord && !day.daily) {
                return tr("Der Tageszähler dieses Tages ist unbekannt.");
            }
            return {};
        default:
            return {};
    }
}

QVariant ArchiveDayModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case Date:
            return tr("Datum");
        case Castrations:
            return tr("Kastrationen");
        case Left:
            return tr("links");
        case Right:
            return tr("rechts");
        case Middle:
            return tr("Mitte");
        case DailyCount:
            return tr("Tageszähler");
        case Source:
            return tr("Quelle");
        case Complications:
            return tr("Komplikationen");
        case Note:
            return tr("Bemerkungen");
    }
    return {};
}

Qt::ItemFlags ArchiveDayModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.column() == Note ? flags | Qt::ItemIsEditable : flags;
}

// An invalid index has column -1 and is turned away by the column check before days_ is accessed.
bool ArchiveDayModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != Note || index.row() >= int(days_.size())) {
        return false;
    }
    const QString text = value.toString().trimmed();
    if (text == Text(days_[size_t(index.row())], Note)) {
        return false;
    }
    // Without a callback the edit is refused. The result goes back to the view, but dataChanged is
    // left to SetNote.
    return noteEdited && noteEdited(index.row(), text);
}

}  // namespace kv4100
