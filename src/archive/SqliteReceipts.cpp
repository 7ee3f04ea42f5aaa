// What the practice's server said of the read-outs it took: when, by its own clock, and which
// role sent them. The laptop keeps the server's word so that a report can name it away from the
// network; the server stays the one that proves it.

#include "archive/SqlStatement.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {

ArchiveOutcome SqliteArchive::ReadOutsWithoutReceipt(std::vector<ArchivedReadOut>& readOuts) {
    readOuts.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Statement query(db_, QStringLiteral("SELECT serial, origin, sequence FROM readouts AS r"
                                             " WHERE NOT EXISTS (SELECT 1 FROM server_receipts"
                                             " AS s WHERE s.serial = r.serial AND s.origin ="
                                             " r.origin AND s.sequence = r.sequence)"));
    bool ok = query.Exec();
    while (ok && query.Next()) {
        ArchivedReadOut a;
        a.serial = query.Text(0);
        a.origin = NamedOrigin(query.Text(1));
        a.sequence = query.Int(2);
        readOuts.push_back(a);
    }
    return query.Failed().Failed() ? Fail(query.Failed().error) : ArchiveOutcome{};
}

ArchiveOutcome SqliteArchive::KeepServerReceipts(const std::vector<ArchivedReadOut>& receipts) {
    if (receipts.empty()) {
        return {};
    }
    return InWriteTransaction([&](sql::Failure& failure) {
        sql::Statement insert(db_, QStringLiteral("INSERT OR IGNORE INTO server_receipts (serial,"
                                                  " origin, sequence, received_at, received_by)"
                                                  " VALUES (?, ?, ?, ?, ?)"));
        for (const ArchivedReadOut& a : receipts) {
            if (!a.received.isValid()) {
                continue;
            }
            // In this computer's offset, as the technician reads it.
            const QDateTime at =
                a.received.toOffsetFromUtc(a.received.toLocalTime().offsetFromUtc());
            if (!insert.BindAll(a.serial, StoredOrigin(a.origin), a.sequence)
                     .BindText(at.toString(Qt::ISODate))
                     .BindText(a.receivedBy)
                     .Exec()) {
                return insert.Passed(failure);
            }
        }
        return true;
    });
}

bool SqliteArchive::ServerReceipt(const QString& serial, const ReadOutRef& readOut,
                                  QDateTime& received, QString& receivedBy) {
    if (!open_) {
        return false;
    }
    sql::Statement query(db_, QStringLiteral("SELECT received_at, received_by FROM server_receipts"
                                             " WHERE serial = ? AND origin = ? AND sequence = ?"));
    if (!query.BindAll(serial, StoredOrigin(readOut.origin), readOut.sequence).Exec() ||
        !query.Next()) {
        return false;
    }
    received = QDateTime::fromString(query.Text(0), Qt::ISODate);
    receivedBy = query.Text(1);
    return received.isValid();
}

}  // namespace kv4100
