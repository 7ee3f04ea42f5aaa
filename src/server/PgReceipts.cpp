// The server's word on read-outs a laptop holds: when it took each, by its own clock, and the
// role that sent it.

#include "archive/StoreKeys.h"
#include "server/PgArchive.h"
#include "server/PgArrayLiteral.h"

namespace kv4100 {

ArchiveOutcome PgArchive::Receipts(const std::vector<ArchivedReadOut>& readOuts,
                                   std::vector<ArchivedReadOut>& receipts) {
    receipts.clear();
    if (readOuts.empty()) {
        return {};
    }
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    // One statement for all of them: a laptop's first sync after years asks for thousands.
    PgArrayLiteral serials;
    PgArrayLiteral origins;
    PgArrayLiteral sequences;
    for (const ArchivedReadOut& a : readOuts) {
        serials.AddText(a.serial);
        origins.AddText(a.origin);
        sequences.AddNumber(a.sequence);
    }
    sql::Statement query(
        db_, QStringLiteral("SELECT r.serial, r.origin, r.sequence, to_char(r.received_at AT TIME"
                            " ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), r.received_by FROM"
                            " unnest(?::text[], ?::text[], ?::integer[]) AS k(serial, origin,"
                            " sequence) JOIN readouts AS r ON r.serial = k.serial AND r.origin ="
                            " k.origin AND r.sequence = k.sequence"));
    bool ok = query.BindAll(serials.Text(), origins.Text(), sequences.Text()).Exec();
    while (ok && query.Next()) {
        ArchivedReadOut a;
        a.serial = query.Text(0);
        a.origin = query.Text(1);
        a.sequence = query.Int(2);
        a.received = store::FromUtcText(query.Text(3));
        a.receivedBy = query.Text(4);
        receipts.push_back(a);
    }
    return query.Failed().Failed() ? Fail(query.Failed()) : ArchiveOutcome{};
}

}  // namespace kv4100
