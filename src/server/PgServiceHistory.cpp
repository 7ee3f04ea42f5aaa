// The service history on the server: every laptop's parameter snapshots and writes, numbered by
// the archive that made them, as the notes are.

#include <map>

#include "archive/ArchiveRows.h"
#include "archive/StoreKeys.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

using store::HistoryTimeText;

QVariant Instant(const QDateTime& time) {
    return time.isValid() ? QVariant(time) : QVariant(QMetaType(QMetaType::QDateTime));
}

}  // namespace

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

ArchiveOutcome PgArchive::ReadSnapshots(const QString& where, const QVariantList& binds,
                                        std::vector<ParamSnapshot>& snapshots,
                                        std::vector<int64_t>* numbers) {
    snapshots.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    // One row per value, the snapshot's fields on each: a machine's history in one statement.
    sql::Statement query(db_, QStringLiteral("SELECT s.id, s.origin_number, v.param, v.raw,"
                                             " s.serial, s.pc_time, s.computer, s.user_name") +
                                  QStringLiteral(" FROM param_snapshots AS s LEFT JOIN"
                                                 " param_values AS v ON v.snapshot = s.id WHERE %1"
                                                 " ORDER BY s.serial, s.pc_instant NULLS FIRST,"
                                                 " s.id")
                                      .arg(where));
    for (const QVariant& bind : binds) {
        query.Bind(bind);
    }
    if (!query.Exec()) {
        return Fail(query.Failed());
    }
    int64_t current = -1;
    while (query.Next()) {
        if (query.Int64(0) != current) {
            current = query.Int64(0);
            snapshots.push_back(rows::Snapshot(query, 4));
            if (numbers) {
                numbers->push_back(query.Int64(1));
            }
        }
        const int param = query.IsNull(2) ? -1 : query.Int(2);
        if (param >= 0 && param < ParamCount) {
            snapshots.back().raw[size_t(param)] = query.Int(3);
            snapshots.back().valid[size_t(param)] = true;
        }
    }
    return query.Failed().Failed() ? Fail(query.Failed()) : ArchiveOutcome{};
}

std::vector<ParamSnapshot> PgArchive::ParamSnapshots(const QString& serial) {
    std::vector<ParamSnapshot> snapshots;
    ReadSnapshots(QStringLiteral("s.serial = ?"), {serial}, snapshots);
    return snapshots;
}

std::vector<ParamSnapshot> PgArchive::NewestParamSnapshots() {
    std::vector<ParamSnapshot> snapshots;
    ReadSnapshots(QStringLiteral("s.id IN (SELECT DISTINCT ON (serial) id FROM param_snapshots"
                                 " ORDER BY serial, pc_instant DESC NULLS LAST, id DESC)"),
                  {}, snapshots);
    return snapshots;
}

ArchiveOutcome PgArchive::ReadWrites(const QString& where, const QVariantList& binds,
                                     std::vector<ParamWrite>& writes,
                                     std::vector<int64_t>* numbers) {
    writes.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Statement query(db_, QStringLiteral("SELECT origin_number, ") + rows::WriteColumns +
                                  QStringLiteral(" FROM param_writes WHERE %1"
                                                 " ORDER BY pc_instant NULLS FIRST, id")
                                      .arg(where));
    for (const QVariant& bind : binds) {
        query.Bind(bind);
    }
    if (!query.Exec()) {
        return Fail(query.Failed());
    }
    while (query.Next()) {
        writes.push_back(rows::Write(query, 1));
        if (numbers) {
            numbers->push_back(query.Int64(0));
        }
    }
    return query.Failed().Failed() ? Fail(query.Failed()) : ArchiveOutcome{};
}

std::vector<ParamWrite> PgArchive::ParamWrites(const QString& serial) {
    std::vector<ParamWrite> writes;
    ReadWrites(QStringLiteral("serial = ?"), {serial}, writes);
    return writes;
}

ArchiveOutcome PgArchive::SnapshotsAfter(const QString& serial, const QString& origin,
                                         int64_t after, std::vector<SnapshotEntry>& snapshots) {
    snapshots.clear();
    std::vector<int64_t> numbers;
    std::vector<ParamSnapshot> found;
    if (const ArchiveOutcome read = ReadSnapshots(
            QStringLiteral("s.serial = ? AND s.archive_origin = ? AND s.origin_number > ?"),
            {serial, origin, qint64(after)}, found, &numbers);
        !read.ok) {
        return read;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        snapshots.push_back({origin, numbers[i], found[i]});
    }
    return {};
}

ArchiveOutcome PgArchive::ReceiveSnapshots(const std::vector<SnapshotEntry>& snapshots) {
    if (snapshots.empty()) {
        return {};
    }
    int stored = 0;
    return InOneTransaction(
        [&](sql::Failure& failure) { return InsertSnapshots(failure, snapshots, stored); });
}

bool PgArchive::InsertSnapshots(sql::Failure& failure, const std::vector<SnapshotEntry>& snapshots,
                                int& stored) {
    sql::Statement insert(
        db_,
        QStringLiteral("INSERT INTO param_snapshots (serial, pc_time, pc_instant, computer,"
                       " user_name, archive_origin, origin_number) VALUES (?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT (archive_origin, origin_number) DO NOTHING RETURNING id"));
    for (const SnapshotEntry& e : snapshots) {
        const ParamSnapshot& p = e.snapshot;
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
            const int64_t id = insert.Int64(0);
            insert.Finish();
            if (!InsertParamValues(failure, id, p)) {
                return false;
            }
        }
    }
    return true;
}

ArchiveOutcome PgArchive::WritesAfter(const QString& serial, const QString& origin, int64_t after,
                                      std::vector<WriteEntry>& writes) {
    writes.clear();
    std::vector<int64_t> numbers;
    std::vector<ParamWrite> found;
    if (const ArchiveOutcome read =
            ReadWrites(QStringLiteral("serial = ? AND archive_origin = ? AND origin_number > ?"),
                       {serial, origin, qint64(after)}, found, &numbers);
        !read.ok) {
        return read;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        writes.push_back({origin, numbers[i], found[i]});
    }
    return {};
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
    sql::Statement insert(db_, QStringLiteral("INSERT INTO param_writes (pc_instant, %1,"
                                              " archive_origin, origin_number) VALUES ")
                                       .arg(rows::WriteColumns) +
                                   store::ValueRows(1, 12) +
                                   QStringLiteral(" ON CONFLICT (archive_origin, origin_number) DO"
                                                  " NOTHING"));
    for (const WriteEntry& e : writes) {
        rows::BindWrite(insert.Bind(Instant(e.write.written.pcTime)), e.write);
        if (!insert.BindAll(e.origin, e.number).Exec()) {
            return insert.Passed(failure);
        }
        stored += insert.RowsAffected();
    }
    return true;
}

}  // namespace kv4100
