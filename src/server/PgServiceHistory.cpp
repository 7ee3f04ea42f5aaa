// The service history on the server: every laptop's parameter snapshots and writes, numbered by
// the archive that made them, as the notes are.

#include "archive/ArchiveRows.h"
#include "archive/StoreKeys.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

using store::HistoryTimeText;

// Stores parameter snapshots and writes in PostgreSQL by two paths that meet in the same insert
// methods. This archive's own entries pair its origin_ with a number handed over by AddOwn, while
// received batches keep the origin and number they arrive with and go in as one transaction. That
// pair is the conflict key, so an entry sent twice is stored once. A PC time that isn't valid goes
// into pc_instant as a typed null.
QVariant Instant(const QDateTime& time) {
    return time.isValid() ? QVariant(time) : QVariant(QMetaType(QMetaType::QDateTime));
}

}  // namespace

// The origin check comes first because origin_ is half of the key under which the row is stored.
ArchiveOutcome PgArchive::AddParamSnapshot(const ParamSnapshot& snapshot) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    return AddOwn(QStringLiteral("param_snapshots"), QStringLiteral("archive_origin"),
                  [&](sql::Failure& failure, int64_t number, int& stored) {
                      return InsertSnapshots(failure, {{origin_, number, snapshot}}, stored);
                  });
}

ArchiveOutcome PgArchive::AddParamWrite(const ParamWrite& write) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    return AddOwn(QStringLiteral("param_writes"), QStringLiteral("archive_origin"),
                  [&](sql::Failure& failure, int64_t number, int& stored) {
                      return InsertWrites(failure, {{origin_, number, write}}, stored);
                  });
}

// An empty batch returns before a transaction is opened.
ArchiveOutcome PgArchive::ReceiveSnapshots(const std::vector<SnapshotEntry>& snapshots) {
    if (snapshots.empty()) {
        return {};
    }
    int stored = 0;
    return InOneTransaction(
        [&](sql::Failure& failure) { return InsertSnapshots(failure, snapshots, stored); });
}

// Stops at the first failure and returns false; entries already inserted are not undone here. Only
// new rows raise stored: three entries of which one is held add 2.
bool PgArchive::InsertSnapshots(sql::Failure& failure, const std::vector<SnapshotEntry>& snapshots,
                                int& stored) {
    // RETURNING yields a row only for a real insert, so a conflict shows as an empty result, not
    // as an error.
    sql::Statement insert(
        db_,
        QStringLiteral("INSERT INTO param_snapshots (serial, pc_time, pc_instant, computer,"
                       " user_name, archive_origin, origin_number) VALUES (?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT (archive_origin, origin_number) DO NOTHING RETURNING id"));
    for (const SnapshotEntry& e : snapshots) {
        const ParamSnapshot& p = e.snapshot;
        // The binds follow the column list; pcTime goes in twice, as text and as an instant.
        insert.Bind(p.serial)
            .BindText(HistoryTimeText(p.taken.pcTime))
            .Bind(Instant(p.taken.pcTime));
        insert.BindText(p.taken.computer).BindText(p.taken.user).BindAll(e.origin, e.number);
        if (!insert.Exec()) {
            return insert.Passed(failure);
        }
        // Held already: its values came with it.
        if (insert.Next()) {
            ++stored;
            // The parameter values need the new row's id, so it is read before the result is
            // finished.
            const int64_t id = insert.Int64(0);
            insert.Finish();
            if (!InsertParamValues(failure, id, p)) {
                return false;
            }
        }
    }
    return true;
}

ArchiveOutcome PgArchive::ReceiveWrites(const std::vector<WriteEntry>& writes) {
    if (writes.empty()) {
        return {};
    }
    int stored = 0;
    return InOneTransaction(
        [&](sql::Failure& failure) { return InsertWrites(failure, writes, stored); });
}

bool PgArchive::InsertWrites(sql::Failure& failure, const std::vector<WriteEntry>& writes,
                             int& stored) {
    // The 12 placeholders are pc_instant, the columns of WriteColumns and the two key columns, so
    // WriteColumns has to name nine. A change there must change this count too.
    sql::Statement insert(db_, QStringLiteral("INSERT INTO param_writes (pc_instant, %1,"
                                              " archive_origin, origin_number) VALUES ")
                                       .arg(rows::WriteColumns) +
                                   store::ValueRows(1, 12) +
                                   QStringLiteral(" ON CONFLICT (archive_origin, origin_number) DO"
                                                  " NOTHING"));
    for (const WriteEntry& e : writes) {
        // pc_instant is bound first because it leads the column list.
        rows::BindWrite(insert.Bind(Instant(e.write.written.pcTime)), e.write);
        if (!insert.BindAll(e.origin, e.number).Exec()) {
            return insert.Passed(failure);
        }
        // A write already held affects 0 rows. No id is needed, as no further rows hang on a write
        // here.
        stored += insert.RowsAffected();
    }
    return true;
}

}  // namespace kv4100
