/*
 * Reads and writes the archive's tables with SQL that is shared between kinds of database; the
 * parts that differ are spliced in from TimeOrder, EntryNumber, Greatest and CountsByAdding.
 * Methods that read for display check ReadyToRead first and give an empty result when it fails.
 * Methods that exchange entries between archives (Ends and the ones ending in After) clear their
 * output, call OpenToWrite and return an ArchiveOutcome. Ends tells the highest entry number held
 * per key and origin, and the After methods fetch what lies above such a number. Entries that were
 * superseded stay in their tables, so reads for display pick the newest one by time and then by
 * id.
 */
#include "archive/ArchiveEngine.h"

#include <algorithm>
#include <map>

#include "archive/ArchiveRows.h"
#include "archive/StoreKeys.h"
#include "archive/UnreadableRecords.h"

namespace kv4100 {

using store::DateKey;
using store::PeriodEndKey;

namespace {

// The condition on a farm's rows; every farm's for a null farm.
QString OfFarm(const QString& farm) {
    // The condition brings one placeholder with it, so a caller has to bind the farm under the
    // same isNull() test. An empty farm that is not null still filters, for rows whose farm is the
    // empty string.
    return farm.isNull() ? QString() : QStringLiteral(" WHERE farm = ?");
}

// Turns a null string into an empty one. The statements below compare with '' to recognise a
// missing date, which an SQL NULL would not match, and ReadFarmEntries takes a null serial to mean
// every machine.
QString Text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

}  // namespace

std::vector<ArchivedMachine> ArchiveEngine::Machines() {
    std::vector<ArchivedMachine> machines;
    if (!ReadyToRead()) {
        return machines;
    }
    sql::Statement query(Database(), QStringLiteral("SELECT serial, first, last, castrations,"
                                                    " daily FROM machines ORDER BY serial"));
    ReadRows(query, [&](const sql::Statement& row) {
        machines.push_back({row.Text(0), row.Date(1), row.Date(2), row.Int64(3), row.Int64(4)});
    });
    return machines;
}

// Reads day sums that AddCastrationDays keeps up to date, so no single castration record has to be
// counted here. Both ends of the period are included, and an invalid date at either end gives an
// empty list. CombineDays relies on the order by date.
std::vector<CastrationDay> ArchiveEngine::CastrationDays(const QString& serial, QDate from,
                                                         QDate to) {
    std::vector<CastrationDay> days;
    if (!from.isValid() || !to.isValid() || !ReadyToRead()) {
        return days;
    }
    sql::Statement query(
        Database(),
        QStringLiteral("SELECT datum, castrations, kanal1, kanal2, kanal3 FROM castration_days"
                       " WHERE serial = ? AND datum >= ? AND datum <= ? ORDER BY datum"));
    query.BindAll(serial, DateKey(from), DateKey(to));
    ReadRows(query, [&](const sql::Statement& row) {
        days.push_back({row.Date(0), row.Int(1), row.Int(2), row.Int(3), row.Int(4)});
    });
    return days;
}

std::vector<DailyCount> ArchiveEngine::DailyCounts(const QString& serial, QDate from, QDate to) {
    std::vector<DailyCount> days;
    if (!from.isValid() || !to.isValid() || !ReadyToRead()) {
        return days;
    }
    sql::Statement query(Database(),
                         QStringLiteral("SELECT datum, anzahl, anzahl_known FROM daily"
                                        " WHERE serial = ? AND datum >= ? AND datum <= ?"
                                        " ORDER BY datum"));
    query.BindAll(serial, DateKey(from), DateKey(to));
    ReadRows(query, [&](const sql::Statement& row) {
        // The count stays empty when anzahl_known is false, but the day is listed all the same. A
        // caller can so tell a daily record with an unknown count from a day that has no daily
        // record.
        DailyCount day{row.Date(0), std::nullopt};
        if (row.Bool(2)) {
            day.count = row.Int(1);
        }
        days.push_back(day);
    });
    return days;
}

// Here datumzeit holds a time and not just a day, so the period ends before PeriodEndKey(to),
// where the day tables use <= DateKey(to). Number and channel settle the order of records that
// share one time.
std::vector<CastrationRecord> ArchiveEngine::Castrations(const QString& serial, QDate from,
                                                         QDate to) {
    std::vector<CastrationRecord> records;
    if (!from.isValid() || !to.isValid() || !ReadyToRead()) {
        return records;
    }
    sql::Statement query(Database(),
                         QStringLiteral("SELECT body FROM castrations WHERE serial = ? AND"
                                        " datumzeit >= ? AND datumzeit < ?"
                                        " ORDER BY datumzeit, nummer, kanal"));
    query.BindAll(serial, DateKey(from), PeriodEndKey(to));
    ReadRows(query, [&](const sql::Statement& row) {
        records.push_back(rows::DecodedCastration(row.Bytes(0)));
    });
    return records;
}

// Gives nothing when the archive holds no daily record for the date or cannot be read. The date is
// copied from the argument, while AnzahlKnown tells whether Anzahl may be used as a count.
std::optional<DailyRecord> ArchiveEngine::Daily(const QString& serial, QDate date) {
    if (!ReadyToRead()) {
        return std::nullopt;
    }
    sql::Statement query(Database(), QStringLiteral("SELECT nummer, zstand, anzahl, anzahl_known"
                                                    " FROM daily WHERE serial = ? AND datum = ?"));
    query.BindAll(serial, DateKey(date));
    std::optional<DailyRecord> found;
    ReadRows(query, [&](const sql::Statement& row) {
        DailyRecord record;
        record.Datum = date;
        record.Nummer = row.Int(0);
        record.ZStand = row.Int(1);
        record.Anzahl = row.Int(2);
        record.AnzahlKnown = row.Bool(3);
        found = record;
    });
    return found;
}

// The period is applied before the grouping, so the day listed is the earliest one within the
// period. A record held under 3 May and 5 May appears on 3 May when asked from the 1st, but on 5
// May when asked from the 4th.
std::vector<ArchivedUnreadable> ArchiveEngine::Unreadable(const QString& serial, QDate from,
                                                          QDate to) {
    std::vector<ArchivedUnreadable> records;
    if (!from.isValid() || !to.isValid() || !ReadyToRead()) {
        return records;
    }
    // Read-outs of several chains may hold one record: it is listed once, on its earliest day.
    sql::Statement query(
        Database(),
        QStringLiteral("SELECT log_kind, nummer, min(datum) AS day FROM unreadable WHERE"
                       " serial = ? AND datum >= ? AND datum <= ? GROUP BY log_kind, nummer"
                       " ORDER BY day, log_kind, nummer"));
    query.BindAll(serial, DateKey(from), DateKey(to));
    ReadRows(query, [&](const sql::Statement& row) {
        // The fourth field is left empty, as the statement groups rows and selects no bytes of a
        // record.
        records.push_back(ListedUnreadable({row.Text(0), row.Int64(1), row.Text(2), QByteArray()}));
    });
    return records;
}

std::vector<ArchivedReadOut> ArchiveEngine::ReadOuts(const QString& serial) {
    std::vector<ArchivedReadOut> readOuts;
    if (!ReadyToRead()) {
        return readOuts;
    }
    // The three columns named here take positions 0 to 2, so ReadOutFields starts at 3. A column
    // added in front of ReadOutColumns has to move that offset too. Sorting by origin and then
    // sequence keeps the read-outs of one chain together and in order.
    sql::Statement query(Database(), QStringLiteral("SELECT sequence, link, origin, ") +
                                         rows::ReadOutColumns +
                                         QStringLiteral(" FROM readouts WHERE serial = ?"
                                                        " ORDER BY origin, sequence"));
    query.Bind(serial);
    ReadRows(query, [&](const sql::Statement& row) {
        ArchivedReadOut a;
        a.serial = serial;
        a.sequence = row.Int(0);
        a.link = row.Bytes(1);
        a.origin = NamedOrigin(row.Text(2));
        a.readOut = rows::ReadOutFields(row, 3);
        readOuts.push_back(a);
    });
    return readOuts;
}

// Collects the keys of castrations already held, for the times from `earliest` to `latest`, both
// included. Records without a time are added whatever the bounds are, since an empty datumzeit
// sorts before any other text and would fall out of the range. Keys are added to `held` without
// clearing it.
bool ArchiveEngine::HeldCastrations(sql::Failure& failure, const QString& serial,
                                    const QString& earliest, const QString& latest,
                                    QSet<QString>& held) {
    sql::Statement query(Database(),
                         QStringLiteral("SELECT datumzeit, nummer, kanal FROM"
                                        " castrations WHERE serial = ? AND (datumzeit"
                                        " = '' OR (datumzeit >= ? AND datumzeit <= ?))"));
    bool ok = query.Bind(serial).BindText(earliest).BindText(latest).Exec();
    while (ok && query.Next()) {
        held.insert(store::RecordKey(query.Text(0), query.Int64(1), query.Int64(2)));
    }
    // Asked after the loop, so that a failure while stepping through the rows is reported as well
    // as one in Exec().
    return query.Passed(failure);
}

// Adds to a machine's totals; `castrations` and `daily` are the amounts that are new, not the
// totals. With 100 castrations held, passing 20 gives 120, and passing the same 20 again would
// count them twice.
bool ArchiveEngine::AddToMachine(sql::Failure& failure, const QString& serial, const QString& first,
                                 const QString& last, int64_t castrations, int64_t daily) {
    // Here each call leaves a row of its own in machine_counts and no existing row is changed.
    // Otherwise the machine's single row is updated in place.
    if (CountsByAdding()) {
        return Run(failure,
                   QStringLiteral("INSERT INTO machine_counts (serial, first, last, castrations,"
                                  " daily) VALUES (?, ?, ?, ?, ?)"),
                   serial, Text(first), Text(last), castrations, daily);
    }
    // An empty `first` means that no date is known, and it would win any plain comparison for the
    // smallest, so the CASE treats it apart: a held date stays when the new one is empty, and a
    // new date replaces an empty one. `last` needs no such care, since the empty text is already
    // the smallest. Both rely on date texts sorting in the order of time.
    return Run(failure,
               QStringLiteral(
                   "INSERT INTO machines (serial, first, last, castrations, daily) VALUES (?, ?,"
                   " ?, ?, ?) ON CONFLICT (serial) DO UPDATE SET first = CASE WHEN machines.first"
                   " = '' OR (excluded.first <> '' AND excluded.first < machines.first) THEN"
                   " excluded.first ELSE machines.first END, last = %1(machines.last,"
                   " excluded.last), castrations = machines.castrations + excluded.castrations,"
                   " daily = machines.daily + excluded.daily")
                   .arg(Greatest()),
               serial, Text(first), Text(last), castrations, daily);
}

// A null serial reads the entries of every machine, an empty one only those stored under the empty
// serial. Entries come in the order of their ids within a machine and are appended to what
// `entries` already holds.
bool ArchiveEngine::ReadFarmEntries(sql::Failure& failure, const QString& serial,
                                    std::vector<FarmEntry>& entries) {
    const QString columns = QStringLiteral(
        "SELECT id, serial, farm, entered, origin, origin_number"
        " FROM farm_entries");
    sql::Statement query(
        Database(), serial.isNull() ? columns + QStringLiteral(" ORDER BY serial, id")
                                    : columns + QStringLiteral(" WHERE serial = ? ORDER BY id"));
    if (!serial.isNull()) {
        query.Bind(serial);
    }
    bool ok = query.Exec();
    while (ok && query.Next()) {
        // The fields follow the order of FarmEntry and not that of the SELECT: the id in column 0
        // comes last, after the number the entry has in its origin.
        entries.push_back({query.Text(1), query.Text(2), store::FromUtcText(query.Text(3)),
                           NamedOrigin(query.Text(4)), query.Int64(5), query.Int64(0)});
    }
    return query.Passed(failure);
}

// Stores the entry's own number as origin_number instead of deriving one from the new row's id, so
// that Ends and FarmsAfter see the same number in each archive that takes the entry over.
bool ArchiveEngine::InsertFarmEntry(sql::Failure& failure, const FarmEntry& entry) {
    sql::Statement insert(Database(), QStringLiteral("INSERT INTO farm_entries (serial, farm,"
                                                     " entered, origin, origin_number) VALUES (?,"
                                                     " ?, ?, ?, ?)"));
    insert.Bind(entry.serial).BindText(entry.farm);
    insert.BindAll(store::UtcText(entry.entered), StoredOrigin(entry.origin), entry.number).Exec();
    return insert.Passed(failure);
}

// Finds the link that a read-out continues from: for sequence 5 that of sequence 4 in the same
// chain, which is one machine and one origin. `storedOrigin` is compared with the column as it is,
// so it must already be in the form StoredOrigin gives.
sql::Failure ArchiveEngine::PreviousLink(const QString& serial, const QString& storedOrigin,
                                         int sequence, QByteArray& link) {
    // Set before the query, so that it holds both for the first read-out of a chain and when no
    // row with the previous sequence is found. The second case is not reported as a failure.
    link = FirstPreviousLink();
    if (sequence <= 1) {
        return {};
    }
    sql::Statement previous(Database(), QStringLiteral("SELECT link FROM readouts WHERE serial ="
                                                       " ? AND origin = ? AND sequence = ?"));
    if (!previous.BindAll(serial, storedOrigin, sequence - 1).Exec()) {
        return previous.Failed();
    }
    if (previous.Next()) {
        link = previous.Bytes(0);
    }
    // Next() is false for no row as well as for a failed step; the returned failure tells the two
    // apart.
    return previous.Failed();
}

// Gathers what belongs to a read-out: castrations, daily records and unreadable records. `where`
// is put into the SELECT of each table, so it may name only columns that all five tables have, and
// `key` holds the values for its placeholders in order.
sql::Failure ArchiveEngine::ReadOutRecords(const QString& where, const QVariantList& key,
                                           ReadOutEvidence& evidence) {
    // Reads several tables of the same columns as one sorted list. UNION ALL keeps rows that are
    // equal in both tables, where UNION would merge them and lose records from the evidence.
    const auto read = [&](const QString& columns, const QStringList& tables, const QString& order,
                          const auto& take) {
        QStringList selects;
        for (const QString& table : tables) {
            selects << QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, table, where);
        }
        sql::Statement records(Database(), selects.join(QStringLiteral(" UNION ALL ")) +
                                               QStringLiteral(" ORDER BY ") + order);
        // Each SELECT repeats the placeholders of `where`, so the key is bound once per table: a
        // key of 3 values over castrations and castration_claims takes 6 binds.
        for (qsizetype i = 0; i < tables.size(); ++i) {
            for (const QVariant& value : key) {
                records.Bind(value);
            }
        }
        bool ok = records.Exec();
        while (ok && records.Next()) {
            take(records);
        }
        return records.Failed();
    };
    // All three reads have run by the time the loop looks at the first result, because the list is
    // built beforehand. The first failure in this order is returned, and `evidence` may then be
    // partly filled.
    for (const sql::Failure& failure :
         {read(rows::CastrationColumns,
               {QStringLiteral("castrations"), QStringLiteral("castration_claims")},
               QStringLiteral("datumzeit, nummer, kanal"),
               [&](const sql::Statement& row) {
                   evidence.castrations.push_back(rows::Castration(row));
               }),
          read(rows::DailyColumns, {QStringLiteral("daily"), QStringLiteral("daily_replaced")},
               QStringLiteral("datum"),
               [&](const sql::Statement& row) { evidence.daily.push_back(rows::Daily(row)); }),
          read(rows::UnreadableColumns, {QStringLiteral("unreadable")},
               QStringLiteral("log_kind, nummer"), [&](const sql::Statement& row) {
                   evidence.unreadable.push_back(rows::Unreadable(row));
               })}) {
        if (failure.Failed()) {
            return failure;
        }
    }
    return {};
}

// Builds a read-out from a row whose link stands at `linkColumn`, with the columns of
// ReadOutFields directly behind it. Serial, origin and sequence come from the arguments, so they
// need not be selected.
ArchivedReadOut ArchiveEngine::ReadOutRow(const sql::Statement& row, const QString& serial,
                                          const ReadOutRef& ref, int linkColumn) {
    ArchivedReadOut a;
    a.serial = serial;
    a.origin = ref.origin;
    a.sequence = ref.sequence;
    a.link = row.Bytes(linkColumn);
    a.readOut = rows::ReadOutFields(row, linkColumn + 1);
    return a;
}

// Takes the time from this computer's clock, in UTC, and cannot fail; the result and the failure
// argument serve callers that check them.
bool ArchiveEngine::Now(sql::Failure&, QDateTime& now) {
    now = QDateTime::currentDateTimeUtc();
    return true;
}

// Writes the day sums in batches to keep each statement within a number of rows. With 250 days and
// 100 rows per statement it runs three statements of 100, 100 and 50 rows. `rowsPerStatement` has
// to be above zero, or the loop would not advance.
bool ArchiveEngine::AddCastrationDays(sql::Failure& failure, const QString& serial,
                                      const CastrationTally& tally, int rowsPerStatement) {
    const std::vector<std::pair<QString, std::array<int, 4>>> days = tally.DayRows();
    for (size_t start = 0; start < days.size(); start += size_t(rowsPerStatement)) {
        const int rows = int(std::min<size_t>(size_t(rowsPerStatement), days.size() - start));
        // Where counts are kept by adding, the rows go into castration_day_counts as they are.
        // Otherwise a day already held is raised by the new amounts: 30 held and 12 new give 42.
        // The alias d names the held row and `excluded` the one being inserted.
        sql::Statement add(
            Database(),
            QStringLiteral("INSERT INTO %1 AS d (serial, datum, castrations, kanal1, kanal2,"
                           " kanal3) VALUES ")
                    .arg(CountsByAdding() ? QStringLiteral("castration_day_counts")
                                          : QStringLiteral("castration_days")) +
                store::ValueRows(rows, 6) +
                (CountsByAdding()
                     ? QString()
                     : QStringLiteral(" ON CONFLICT (serial, datum) DO UPDATE SET castrations ="
                                      " d.castrations + excluded.castrations, kanal1 = d.kanal1 +"
                                      " excluded.kanal1, kanal2 = d.kanal2 + excluded.kanal2,"
                                      " kanal3 = d.kanal3 + excluded.kanal3")));
        // Six values per row, in the order of the column list, to match ValueRows(rows, 6). The
        // four numbers of a day are its castrations followed by those of kanal1 to kanal3.
        for (int i = 0; i < rows; ++i) {
            const auto& day = days[start + size_t(i)];
            add.BindAll(serial, day.first, day.second[0], day.second[1], day.second[2],
                        day.second[3]);
        }
        // A failure ends the work here, while batches before it have already been executed;
        // nothing in this method takes them back.
        if (!add.Exec()) {
            return add.Passed(failure);
        }
    }
    return true;
}

// Stores just the parameters that were read, one row each. ReadSnapshots turns this round: a
// parameter without a row stays marked as not valid.
bool ArchiveEngine::InsertParamValues(sql::Failure& failure, int64_t snapshotId,
                                      const ParamSnapshot& snapshot) {
    const int valid = int(std::count(snapshot.valid.begin(), snapshot.valid.end(), true));
    // A snapshot without a valid value needs no rows, and VALUES with an empty list would not be
    // valid SQL.
    if (valid == 0) {
        return true;
    }
    sql::Statement insert(
        Database(), QStringLiteral("INSERT INTO param_values (snapshot, param, raw) VALUES ") +
                        store::ValueRows(valid, 3));
    // Binds exactly as many rows as were counted into the statement above. The index is stored as
    // the parameter's number, so the order of parameters in the arrays must stay the same for
    // stored snapshots to keep their meaning.
    for (int i = 0; i < ParamCount; ++i) {
        if (snapshot.valid[size_t(i)]) {
            insert.BindAll(snapshotId, i, snapshot.raw[size_t(i)]);
        }
    }
    insert.Exec();
    return insert.Passed(failure);
}

// Gives the farm where the machine stands now, chosen by StandingFarm from all its entries. The
// result is a null string when no entry stands, and also when the archive or the time cannot be
// read.
QString ArchiveEngine::Farm(const QString& serial) {
    if (!ReadyToRead()) {
        return QString();
    }
    sql::Failure failure;
    std::vector<FarmEntry> entries;
    QDateTime now;
    if (!Now(failure, now) || !ReadFarmEntries(failure, Text(serial), entries)) {
        return QString();
    }
    // Points into `entries`, so the farm is copied out before that list goes away.
    const FarmEntry* standing = StandingFarm(entries, now);
    return standing ? standing->farm : QString();
}

// Reads all farm entries of the machine and lets FarmEntriesAfter choose among them, unlike the
// other exchanges, which filter in SQL.
ArchiveOutcome ArchiveEngine::FarmsAfter(const QString& serial, const QString& origin,
                                         int64_t after, std::vector<FarmEntry>& farms) {
    farms.clear();
    if (const ArchiveOutcome opened = OpenToWrite(); !opened.ok) {
        return opened;
    }
    sql::Failure failure;
    std::vector<FarmEntry> all;
    if (!ReadFarmEntries(failure, Text(serial), all)) {
        return StatementFailed(failure.error);
    }
    farms = FarmEntriesAfter(all, origin, after);
    return {};
}

// Lists how far this archive's holdings reach, one row per key and origin. The key is the
// machine's serial for most kinds, the farm for medicines and reviews, and the person for person
// events. Only the statement for read-outs can fill the fourth column with a link; the others
// select NULL there.
ArchiveOutcome ArchiveEngine::Ends(ExchangeKind kind, std::vector<ExchangeEnd>& ends) {
    ends.clear();
    if (const ArchiveOutcome opened = OpenToWrite(); !opened.ok) {
        return opened;
    }
    // For medicines this gives SELECT farm, origin, max(number), NULL FROM medicines GROUP BY
    // farm, origin, where the number is the expression of EntryNumber. The After methods filter by
    // the same expression, so the numbers can be compared.
    const auto entries = [this](const char* table, const char* originColumn,
                                const char* keyColumn = "serial") {
        const QString origin = QLatin1String(originColumn);
        return QStringLiteral("SELECT %4, %1, max(%2), NULL FROM %3 GROUP BY %4, %1")
            .arg(origin, EntryNumber(origin), QLatin1String(table), QLatin1String(keyColumn));
    };
    QString statement;
    switch (kind) {
        case ExchangeKind::ReadOuts:
            statement = ChainEndsStatement();
            break;
        case ExchangeKind::Notes:
            statement = entries("notes", "origin");
            break;
        case ExchangeKind::Handovers:
            statement = entries("handovers", "origin");
            break;
        case ExchangeKind::Complications:
            statement = entries("complications", "origin");
            break;
        case ExchangeKind::Medicines:
            statement = entries("medicines", "origin", "farm");
            break;
        case ExchangeKind::PersonEvents:
            statement = entries("person_events", "origin", "person");
            break;
        case ExchangeKind::Reviews:
            statement = entries("farm_reviews", "origin", "farm");
            break;
        case ExchangeKind::Farms:
            // Farm entries keep the number their archive gave them in every store.
            statement = QStringLiteral(
                "SELECT serial, origin, max(origin_number), NULL FROM"
                " farm_entries GROUP BY serial, origin");
            break;
        // Snapshots and writes keep their archive's origin in archive_origin, which is why the
        // column is passed in by name.
        case ExchangeKind::Snapshots:
            statement = entries("param_snapshots", "archive_origin");
            break;
        case ExchangeKind::Writes:
            statement = entries("param_writes", "archive_origin");
            break;
    }
    sql::Statement query(Database(), statement);
    if (!query.Exec()) {
        return StatementFailed(query.Failed().error);
    }
    while (query.Next()) {
        ends.push_back({query.Text(0), NamedOrigin(query.Text(1)), query.Int64(2), query.Bytes(3)});
    }
    // The loop ends both at the last row and at an error, so the outcome is decided only here. On
    // an error `ends` may already hold some rows.
    return query.Failed().Failed() ? StatementFailed(query.Failed().error) : ArchiveOutcome{};
}

// Hands over the notes numbered above `after`, in ascending order: of 6, 7, 8 and 10, an `after`
// of 7 gives 8 and 10. Unlike Notes, it includes superseded and empty notes, since an empty one is
// what takes a note back in the archive that receives it.
ArchiveOutcome ArchiveEngine::NotesAfter(const QString& serial, const QString& origin,
                                         int64_t after, std::vector<NoteEntry>& notes) {
    notes.clear();
    if (const ArchiveOutcome opened = OpenToWrite(); !opened.ok) {
        return opened;
    }
    const QString number = EntryNumber(QStringLiteral("origin"));
    sql::Statement query(Database(), QStringLiteral("SELECT %1, %2 FROM notes WHERE serial = ? AND"
                                                    " origin = ? AND %1 > ? ORDER BY %1")
                                         .arg(number, rows::NoteColumns));
    // The column holds the stored form of the origin, so the argument is converted for the
    // comparison, while the entries returned carry it as it was passed in.
    if (!query.BindAll(serial, StoredOrigin(origin), after).Exec()) {
        return StatementFailed(query.Failed().error);
    }
    while (query.Next()) {
        notes.push_back({serial, origin, query.Int64(0), rows::Note(query, 1)});
    }
    return query.Failed().Failed() ? StatementFailed(query.Failed().error) : ArchiveOutcome{};
}

// Works as NotesAfter does and likewise includes entries that a newer one has replaced. Which of
// them stands is decided again on each read, in Complications.
ArchiveOutcome ArchiveEngine::ComplicationsAfter(const QString& serial, const QString& origin,
                                                 int64_t after,
                                                 std::vector<ComplicationEntry>& entries) {
    entries.clear();
    if (const ArchiveOutcome opened = OpenToWrite(); !opened.ok) {
        return opened;
    }
    const QString number = EntryNumber(QStringLiteral("origin"));
    sql::Statement query(Database(),
                         QStringLiteral("SELECT %1, %2 FROM complications WHERE serial = ? AND"
                                        " origin = ? AND %1 > ? ORDER BY %1")
                             .arg(number, rows::ComplicationColumns));
    if (!query.BindAll(serial, StoredOrigin(origin), after).Exec()) {
        return StatementFailed(query.Failed().error);
    }
    // Column 0 is the entry's number, so decoding the entry starts at column 1.
    while (query.Next()) {
        entries.push_back({serial, origin, query.Int64(0), rows::Complications(query, 1)});
    }
    return query.Failed().Failed() ? StatementFailed(query.Failed().error) : ArchiveOutcome{};
}

// The common part of the exchanges whose key is not a serial. `Entry` has to be constructible from
// origin, number and decoded value in this order, and `decode` takes the row and the column it
// starts at. Table, key column and columns become part of the SQL text, so they must be names
// fixed in the code; key, origin and `after` are bound as values.
template <typename Entry, typename Decode>
ArchiveOutcome ArchiveEngine::KeyedEntriesAfter(const QString& table, const QString& keyColumn,
                                                const QString& columns, const QString& key,
                                                const QString& origin, int64_t after,
                                                std::vector<Entry>& entries, Decode decode) {
    entries.clear();
    if (const ArchiveOutcome opened = OpenToWrite(); !opened.ok) {
        return opened;
    }
    // An SQL expression and not a value: it is used as a result column, in the condition and in
    // the order, so that all three agree on the number.
    const QString number = EntryNumber(QStringLiteral("origin"));
    sql::Statement query(Database(), QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND"
                                                    " origin = ? AND %1 > ? ORDER BY %1")
                                         .arg(number, columns, table, keyColumn));
    if (!query.BindAll(key, StoredOrigin(origin), after).Exec()) {
        return StatementFailed(query.Failed().error);
    }
    while (query.Next()) {
        entries.push_back({origin, query.Int64(0), decode(query, 1)});
    }
    return query.Failed().Failed() ? StatementFailed(query.Failed().error) : ArchiveOutcome{};
}

// Medicine entries belong to a farm and not to a machine, so numbers are followed per farm and
// origin, as Ends groups them.
ArchiveOutcome ArchiveEngine::MedicinesAfter(const QString& farm, const QString& origin,
                                             int64_t after, std::vector<MedicineEntry>& entries) {
    return KeyedEntriesAfter(QStringLiteral("medicines"), QStringLiteral("farm"),
                             rows::MedicineColumns, farm, origin, after, entries,
                             rows::MedicineRow);
}

// Follows the numbers per person and origin, matching the grouping that Ends uses for person
// events.
ArchiveOutcome ArchiveEngine::PersonEventsAfter(const QString& person, const QString& origin,
                                                int64_t after,
                                                std::vector<PersonEventEntry>& entries) {
    return KeyedEntriesAfter(QStringLiteral("person_events"), QStringLiteral("person"),
                             rows::PersonEventColumns, person, origin, after, entries,
                             rows::PersonEventRow);
}

// Keyed by farm as medicines are; the entries come by number, whereas Reviews sorts them by farm
// and date.
ArchiveOutcome ArchiveEngine::ReviewsAfter(const QString& farm, const QString& origin,
                                           int64_t after, std::vector<ReviewEntry>& entries) {
    return KeyedEntriesAfter(QStringLiteral("farm_reviews"), QStringLiteral("farm"),
                             rows::ReviewColumns, farm, origin, after, entries, rows::ReviewRow);
}

// A null farm lists the medicines of every farm. All entries are returned, including several for
// the same medicine; none is picked as the valid one here.
std::vector<Medicine> ArchiveEngine::Medicines(const QString& farm) {
    std::vector<Medicine> medicines;
    if (!ReadyToRead()) {
        return medicines;
    }
    // The store's own order (its ids) is the order it took them, which decides between entries
    // of the same day and time.
    sql::Statement query(Database(), QStringLiteral("SELECT %1 FROM medicines%2 ORDER BY id")
                                         .arg(rows::MedicineColumns, OfFarm(farm)));
    // Bound only when OfFarm has put a placeholder into the statement.
    if (!farm.isNull()) {
        query.Bind(farm);
    }
    ReadRows(query,
             [&](const sql::Statement& row) { medicines.push_back(rows::MedicineRow(row)); });
    return medicines;
}

// Returns the events of all persons in the order this store took them, without choosing between
// them.
std::vector<PersonEvent> ArchiveEngine::PersonEvents() {
    std::vector<PersonEvent> events;
    if (!ReadyToRead()) {
        return events;
    }
    sql::Statement query(
        Database(),
        QStringLiteral("SELECT %1 FROM person_events ORDER BY id").arg(rows::PersonEventColumns));
    ReadRows(query,
             [&](const sql::Statement& row) { events.push_back(rows::PersonEventRow(row)); });
    return events;
}

// Lists a farm's reviews by date, with the one stored later last when two share a date. A null
// farm gives every farm's reviews, grouped by farm through the order.
std::vector<FarmReview> ArchiveEngine::Reviews(const QString& farm) {
    std::vector<FarmReview> reviews;
    if (!ReadyToRead()) {
        return reviews;
    }
    sql::Statement query(Database(),
                         QStringLiteral("SELECT %1 FROM farm_reviews%2 ORDER BY farm, datum, id")
                             .arg(rows::ReviewColumns, OfFarm(farm)));
    if (!farm.isNull()) {
        query.Bind(farm);
    }
    ReadRows(query, [&](const sql::Statement& row) { reviews.push_back(rows::ReviewRow(row)); });
    return reviews;
}

// Gives all entries of the machine and not just the standing one. Text() keeps a null serial from
// reading the history of every machine.
std::vector<FarmEntry> ArchiveEngine::FarmHistory(const QString& serial) {
    std::vector<FarmEntry> entries;
    sql::Failure failure;
    if (ReadyToRead() && !ReadFarmEntries(failure, Text(serial), entries)) {
        // The failure is passed on to ReadFailed, since the return value has no room for it;
        // entries read before it are still returned.
        ReadFailed(failure);
    }
    return entries;
}

// Sends the handovers of one machine and origin above `after`, in ascending order of their
// numbers, whichever farm they went to.
ArchiveOutcome ArchiveEngine::HandoversAfter(const QString& serial, const QString& origin,
                                             int64_t after, std::vector<HandoverEntry>& handovers) {
    handovers.clear();
    if (const ArchiveOutcome opened = OpenToWrite(); !opened.ok) {
        return opened;
    }
    const QString number = EntryNumber(QStringLiteral("origin"));
    sql::Statement query(Database(), QStringLiteral("SELECT %1, %2 FROM handovers WHERE serial = ?"
                                                    " AND origin = ? AND %1 > ? ORDER BY %1")
                                         .arg(number, rows::HandoverColumns));
    if (!query.BindAll(serial, StoredOrigin(origin), after).Exec()) {
        return StatementFailed(query.Failed().error);
    }
    while (query.Next()) {
        Handover handover = rows::HandoverRow(query, serial, 1);
        // A handover refers to a read-out by its origin, which is stored in the same form as an
        // entry's own origin. It is translated here as well, so that the reference still names the
        // right archive when another one receives it.
        handover.readOutOrigin = NamedOrigin(handover.readOutOrigin);
        handovers.push_back({origin, query.Int64(0), handover});
    }
    return query.Failed().Failed() ? StatementFailed(query.Failed().error) : ArchiveOutcome{};
}

// Gives the standing farm entries of all machines. The null serial passed to ReadFarmEntries is
// what asks for every machine, so it must not go through Text().
ArchiveOutcome ArchiveEngine::Farms(std::vector<FarmEntry>& farms) {
    farms.clear();
    if (const ArchiveOutcome opened = OpenToWrite(); !opened.ok) {
        return opened;
    }
    sql::Failure failure;
    std::vector<FarmEntry> all;
    QDateTime now;
    if (!Now(failure, now) || !ReadFarmEntries(failure, QString(), all)) {
        return StatementFailed(failure.error);
    }
    farms = StandingFarms(all, now);
    return {};
}

// The inner SELECT finds each day's newest note by time written, with the higher id deciding a
// tie. The test for an empty note stands outside it on purpose: if a day has "A" and later an
// empty note, the empty one is chosen and then dropped, so the day has none. Inside, the test
// would bring "A" back.
std::vector<DayNote> ArchiveEngine::Notes(const QString& serial, QDate from, QDate to) {
    std::vector<DayNote> notes;
    if (!from.isValid() || !to.isValid() || !ReadyToRead()) {
        return notes;
    }
    // The newest note of each day; an empty one took the day's note back.
    sql::Statement query(
        Database(),
        QStringLiteral("SELECT %1 FROM notes AS n WHERE serial = ? AND datum >= ? AND datum <= ?"
                       " AND id = (SELECT id FROM notes WHERE serial = n.serial AND datum ="
                       " n.datum ORDER BY %2, id DESC LIMIT 1) AND note <> '' ORDER BY datum")
            .arg(rows::NoteColumns,
                 TimeOrder(QStringLiteral("written"), QStringLiteral("written_at"), true)));
    query.BindAll(serial, DateKey(from), DateKey(to));
    ReadRows(query, [&](const sql::Statement& row) { notes.push_back(rows::Note(row)); });
    return notes;
}

// Picks one entry per day in the way Notes does, but without a test for empty content, so the
// newest entry is returned whatever it says. The order by date is what AttachComplications relies
// on.
std::vector<DayComplications> ArchiveEngine::Complications(const QString& serial, QDate from,
                                                           QDate to) {
    std::vector<DayComplications> days;
    if (!from.isValid() || !to.isValid() || !ReadyToRead()) {
        return days;
    }
    // The newest entry of each day stands; the ones before it stay as they were written.
    sql::Statement query(
        Database(),
        QStringLiteral("SELECT %1 FROM complications AS c WHERE serial = ? AND datum >= ? AND"
                       " datum <= ? AND id = (SELECT id FROM complications WHERE serial ="
                       " c.serial AND datum = c.datum ORDER BY %2, id DESC LIMIT 1)"
                       " ORDER BY datum")
            .arg(rows::ComplicationColumns,
                 TimeOrder(QStringLiteral("written"), QStringLiteral("written_at"), true)));
    query.BindAll(serial, DateKey(from), DateKey(to));
    ReadRows(query, [&](const sql::Statement& row) { days.push_back(rows::Complications(row)); });
    return days;
}

// Collects persons from the complications entries, leaving out entries without a name. The rows
// come oldest first, so that a later certificate overwrites an earlier one.
std::vector<TrainedPerson> ArchiveEngine::Persons() {
    std::vector<TrainedPerson> persons;
    if (!ReadyToRead()) {
        return persons;
    }
    // Keyed by name, which lists each person once and in the order of the names. Entries with the
    // certificates "A1", "" and "B2" end in "B2"; with "A1" and "" the person keeps "A1".
    std::map<QString, QString> certificates;
    sql::Statement query(
        Database(),
        QStringLiteral("SELECT person, certificate FROM complications WHERE"
                       " person <> '' ORDER BY %1, id")
            .arg(TimeOrder(QStringLiteral("written"), QStringLiteral("written_at"), false)));
    ReadRows(query, [&](const sql::Statement& row) {
        // The newest entry of a person gives the certificate; an entry without one keeps it.
        QString& certificate = certificates[row.Text(0)];
        if (!row.Text(1).isEmpty()) {
            certificate = row.Text(1);
        }
    });
    for (const auto& entry : certificates) {
        persons.push_back({entry.first, entry.second});
    }
    return persons;
}

// The last handover is the one created last, not the one whose period reaches furthest; the id
// decides between equal times. ReportStart takes the end of its period to find where the next
// report begins.
std::optional<Handover> ArchiveEngine::LastHandover(const QString& serial, const QString& farm) {
    if (!ReadyToRead()) {
        return std::nullopt;
    }
    sql::Statement query(
        Database(),
        QStringLiteral("SELECT %1 FROM handovers WHERE serial = ? AND farm = ? ORDER BY %2, id"
                       " DESC LIMIT 1")
            .arg(rows::HandoverColumns,
                 TimeOrder(QStringLiteral("created"), QStringLiteral("created_at"), true)));
    // No handover and a failed query both give nothing.
    if (!query.BindAll(serial, farm).Exec() || !query.Next()) {
        return std::nullopt;
    }
    Handover handover = rows::HandoverRow(query, serial);
    handover.farm = farm;
    // Translated as in HandoversAfter, so that the read-out's origin has the same form on both
    // paths.
    handover.readOutOrigin = NamedOrigin(handover.readOutOrigin);
    return handover;
}

// Reads snapshots with their values. `where` has to use the alias s for columns of the snapshot,
// and `binds` fills its placeholders. When `numbers` is given it receives one entry number per
// snapshot, so both lists must start out with the same length for their positions to match.
sql::Failure ArchiveEngine::ReadSnapshots(const QString& where, const QVariantList& binds,
                                          std::vector<ParamSnapshot>& snapshots,
                                          std::vector<int64_t>* numbers) {
    // One row per value, the snapshot's fields on each: a machine's history in one statement.
    sql::Statement query(
        Database(),
        QStringLiteral("SELECT s.id, %1, v.param, v.raw, s.serial, s.pc_time, s.computer,"
                       " s.user_name FROM param_snapshots AS s LEFT JOIN param_values AS v ON"
                       " v.snapshot = s.id WHERE %2 ORDER BY s.serial, %3, s.id")
            .arg(EntryNumber(QStringLiteral("s.archive_origin")), where,
                 TimeOrder(QStringLiteral("s.pc_time"), QStringLiteral("s.pc_instant"), false)));
    for (const QVariant& bind : binds) {
        query.Bind(bind);
    }
    bool ok = query.Exec();
    // The rows of a snapshot follow each other because the order ends in s.id, and a change of id
    // starts the next one. Without that last key, two snapshots of the same time could mix and
    // each be split into several. The value -1 stands for no snapshot yet.
    int64_t current = -1;
    while (ok && query.Next()) {
        if (query.Int64(0) != current) {
            current = query.Int64(0);
            snapshots.push_back(rows::Snapshot(query, 4));
            if (numbers) {
                numbers->push_back(query.Int64(1));
            }
        }
        // The LEFT JOIN keeps a snapshot that has no values, as one row with a null param. A
        // snapshot with two values followed by one without any gives three rows and two snapshots,
        // the second with nothing marked valid.
        const int param = query.IsNull(2) ? -1 : query.Int(2);
        // A number outside 0 to ParamCount - 1 is left out, as it would write past the arrays.
        if (param >= 0 && param < ParamCount) {
            snapshots.back().raw[size_t(param)] = query.Int(3);
            snapshots.back().valid[size_t(param)] = true;
        }
    }
    return query.Failed();
}

// The counterpart of ReadSnapshots for parameter writes, with one row for each write and therefore
// no grouping. Writes come oldest first, and `numbers`, if given, grows in step with `writes`.
sql::Failure ArchiveEngine::ReadWrites(const QString& where, const QVariantList& binds,
                                       std::vector<ParamWrite>& writes,
                                       std::vector<int64_t>* numbers) {
    sql::Statement query(
        Database(),
        QStringLiteral("SELECT %1, %2 FROM param_writes WHERE %3 ORDER BY %4, id")
            .arg(EntryNumber(QStringLiteral("archive_origin")), rows::WriteColumns, where,
                 TimeOrder(QStringLiteral("pc_time"), QStringLiteral("pc_instant"), false)));
    for (const QVariant& bind : binds) {
        query.Bind(bind);
    }
    bool ok = query.Exec();
    while (ok && query.Next()) {
        writes.push_back(rows::Write(query, 1));
        if (numbers) {
            numbers->push_back(query.Int64(0));
        }
    }
    return query.Failed();
}

// Returns the machine's whole history, oldest first. After a failure the snapshots read so far are
// returned and ReadFailed is told.
std::vector<ParamSnapshot> ArchiveEngine::ParamSnapshots(const QString& serial) {
    std::vector<ParamSnapshot> snapshots;
    if (ReadyToRead()) {
        if (const sql::Failure failure =
                ReadSnapshots(QStringLiteral("s.serial = ?"), {serial}, snapshots);
            failure.Failed()) {
            ReadFailed(failure);
        }
    }
    return snapshots;
}

// Gives one snapshot per machine, sorted by serial. The outer SELECT goes over the machines, and
// the inner one finds each one's newest id by time, with the higher id winning a tie; taking
// max(id) instead would choose the snapshot stored last, which may be an older one taken over from
// another archive.
std::vector<ParamSnapshot> ArchiveEngine::NewestParamSnapshots() {
    std::vector<ParamSnapshot> snapshots;
    if (ReadyToRead()) {
        const QString newest =
            QStringLiteral(
                "s.id IN (SELECT (SELECT id FROM param_snapshots WHERE serial ="
                " p.serial ORDER BY %1, id DESC LIMIT 1) FROM param_snapshots AS p"
                " GROUP BY serial)")
                .arg(TimeOrder(QStringLiteral("pc_time"), QStringLiteral("pc_instant"), true));
        if (const sql::Failure failure = ReadSnapshots(newest, {}, snapshots); failure.Failed()) {
            ReadFailed(failure);
        }
    }
    return snapshots;
}

// Lists all writes of the machine in order of time, from whichever archive they came.
std::vector<ParamWrite> ArchiveEngine::ParamWrites(const QString& serial) {
    std::vector<ParamWrite> writes;
    if (ReadyToRead()) {
        if (const sql::Failure failure = ReadWrites(QStringLiteral("serial = ?"), {serial}, writes);
            failure.Failed()) {
            ReadFailed(failure);
        }
    }
    return writes;
}

// Fetches the snapshots above `after`, but ReadSnapshots sorts them by time and not by number. The
// last entry therefore need not have the highest number, so a caller must not take it as the next
// `after`.
ArchiveOutcome ArchiveEngine::SnapshotsAfter(const QString& serial, const QString& origin,
                                             int64_t after, std::vector<SnapshotEntry>& snapshots) {
    snapshots.clear();
    if (const ArchiveOutcome opened = OpenToWrite(); !opened.ok) {
        return opened;
    }
    // Filled together by ReadSnapshots and joined by position below. As both are local, a failed
    // read leaves the caller's list empty.
    std::vector<int64_t> numbers;
    std::vector<ParamSnapshot> found;
    // The cast to qint64 picks a type that QVariant takes directly; int64_t can be a different
    // type of the same size on some platforms.
    if (const sql::Failure failure =
            ReadSnapshots(QStringLiteral("s.serial = ? AND s.archive_origin = ? AND %1 > ?")
                              .arg(EntryNumber(QStringLiteral("s.archive_origin"))),
                          {serial, StoredOrigin(origin), qint64(after)}, found, &numbers);
        failure.Failed()) {
        return StatementFailed(failure.error);
    }
    for (size_t i = 0; i < found.size(); ++i) {
        snapshots.push_back({origin, numbers[i], found[i]});
    }
    return {};
}

// Does for writes what SnapshotsAfter does for snapshots, including the order by time instead of
// by number.
ArchiveOutcome ArchiveEngine::WritesAfter(const QString& serial, const QString& origin,
                                          int64_t after, std::vector<WriteEntry>& writes) {
    writes.clear();
    if (const ArchiveOutcome opened = OpenToWrite(); !opened.ok) {
        return opened;
    }
    std::vector<int64_t> numbers;
    std::vector<ParamWrite> found;
    if (const sql::Failure failure =
            ReadWrites(QStringLiteral("serial = ? AND archive_origin = ? AND %1 > ?")
                           .arg(EntryNumber(QStringLiteral("archive_origin"))),
                       {serial, StoredOrigin(origin), qint64(after)}, found, &numbers);
        failure.Failed()) {
        return StatementFailed(failure.error);
    }
    // Position i in `numbers` belongs to position i in `found`, since ReadWrites appends to both
    // for each row.
    for (size_t i = 0; i < found.size(); ++i) {
        writes.push_back({origin, numbers[i], found[i]});
    }
    return {};
}

}  // namespace kv4100
