// What the server holds of a laptop's read-outs, compared without moving the records, and the
// mending of what it lost.

#include <QCoreApplication>

#include "archive/StoreKeys.h"
#include "server/PgArchive.h"
#include "server/PgArrayLiteral.h"

namespace kv4100 {
namespace {

// Puts the German messages of this file under the translation context PgArchive, so that free code
// can call tr without the class being a QObject.
struct ComparisonText {
    Q_DECLARE_TR_FUNCTIONS(PgArchive)
};

}  // namespace

// Yields, per chain and sequence, the count and SHA-256 of the castration bodies and the same pair
// for the daily bodies. Records stored under the read-out and those it merely claims or holds
// beside are joined first, so its digest covers what the laptop sent even where another read-out
// brought a record earlier. A read-out without records still gets a row: the aggregates give count
// 0 and the digest of no bytes.
ArchiveOutcome PgArchive::HeldDigests(const std::vector<ChainKey>& chains,
                                      std::map<ChainKey, ChainDigests>& digests) {
    digests.clear();
    // Nothing asked for is a success that doesn't touch the connection.
    if (chains.empty()) {
        return {};
    }
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    // The two arrays are paired by position in unnest, so each chain must add one element to both.
    PgArrayLiteral serials;
    PgArrayLiteral origins;
    for (const ChainKey& chain : chains) {
        serials.AddText(chain.first);
        origins.AddText(chain.second);
    }
    // Per read-out, so that its records are found by their index; the bytes in the order its
    // link takes them.
    sql::Statement query(
        db_, QStringLiteral(
                 "SELECT r.serial, r.origin, r.sequence, c.n, c.digest, d.n, d.digest FROM"
                 " unnest(?::text[], ?::text[]) AS k(serial, origin) JOIN readouts AS r ON"
                 " r.serial = k.serial AND r.origin = k.origin,"
                 " LATERAL (SELECT count(*) AS n, sha256(coalesce(string_agg(x.body, ''::bytea"
                 " ORDER BY x.datumzeit, x.nummer, x.kanal), ''::bytea)) AS digest FROM (SELECT"
                 " datumzeit, nummer, kanal, body FROM castrations WHERE readout = r.id UNION ALL"
                 " SELECT datumzeit, nummer, kanal, body FROM castration_claims WHERE readout ="
                 " r.id) AS x) AS c, LATERAL (SELECT count(*) AS n,"
                 " sha256(coalesce(string_agg(y.body, ''::bytea ORDER BY y.datum), ''::bytea)) AS"
                 " digest FROM (SELECT datum, body FROM daily_versions WHERE readout = r.id UNION"
                 " ALL SELECT datum, body FROM daily_beside WHERE readout = r.id) AS y) AS d"));
    if (!query.BindAll(serials.Text(), origins.Text()).Exec()) {
        return Fail(query.Failed());
    }
    // The sequence is the inner key: three read-outs of one chain, 1 to 3, end up as three entries
    // under the same serial and origin.
    while (query.Next()) {
        digests[{query.Text(0), query.Text(1)}][query.Int(2)] = {query.Int64(3), query.Bytes(4),
                                                                 query.Int64(5), query.Bytes(6)};
    }
    // The loop also ends when fetching a row fails, so the error is looked at before the result
    // counts as complete. After a failure `digests` may hold part of the answer.
    return query.Failed().Failed() ? Fail(query.Failed()) : ArchiveOutcome{};
}

// Works in one transaction: reads what the read-out holds, then adds what `evidence` has beyond
// that. If the read-out has records A and B and the evidence brings A, B with other bytes, and C,
// then A is passed over, B is named in `kept` and C is stored. `kept` is appended to, not cleared,
// and a difference in bytes doesn't fail the call.
ArchiveOutcome PgArchive::Mend(const ReadOutEvidence& evidence, QStringList& kept) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const ArchivedReadOut& a = evidence.readOut;
    return InOneTransaction([&](sql::Failure& failure) {
        sql::Statement readOut(db_, QStringLiteral("SELECT id FROM readouts WHERE serial = ? AND"
                                                   " origin = ? AND sequence = ?"));
        // The records hang on the read-out's id, so without its row there is nothing to attach
        // them to and the work ends here.
        if (!readOut.BindAll(a.serial, a.origin, a.sequence).Exec() || !readOut.Next()) {
            readOut.Passed(failure);
            return false;
        }
        const qint64 id = readOut.Int64(0);
        readOut.Finish();
        // The records the read-out holds on the server, with their bytes.
        QHash<QString, QByteArray> held;
        // Own records and claims both count as held; looking at `castrations` alone would make
        // each claim seem lost.
        sql::Statement records(
            db_, QStringLiteral("SELECT datumzeit, nummer, kanal, body FROM castrations WHERE"
                                " readout = ? UNION ALL SELECT datumzeit, nummer, kanal, body"
                                " FROM castration_claims WHERE readout = ?"));
        bool ok = records.BindAll(id, id).Exec();
        while (ok && records.Next()) {
            held.insert(store::RecordKey(records.Text(0), records.Int64(1), records.Int64(2)),
                        records.Bytes(3));
        }
        // Checked before anything is inserted: a list cut short by an error would make held
        // records look lost.
        if (!records.Passed(failure)) {
            return false;
        }
        records.Finish();
        sql::Statement record(db_, QStringLiteral("INSERT INTO castrations (serial, datumzeit,"
                                                  " nummer, kanal, body, readout) VALUES (?, ?, ?,"
                                                  " ?, ?, ?) ON CONFLICT DO NOTHING"));
        sql::Statement claim(db_, QStringLiteral("INSERT INTO castration_claims (readout, serial,"
                                                 " datumzeit, nummer, kanal, body) VALUES (?, ?,"
                                                 " ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
        for (const StoredCastration& c : evidence.castrations) {
            // The key is time, number and channel together; the bytes are compared only once the
            // key matches.
            const auto at = held.constFind(store::RecordKey(c.datumZeit, c.nummer, c.kanal));
            if (at != held.constEnd()) {
                if (*at != c.body) {
                    kept << ComparisonText::tr(
                                "Kastration Nr. %1 hält der Server mit anderen"
                                " Bytes; sie bleibt, wie sie ist")
                                .arg(c.nummer);
                }
                continue;
            }
            // The conflict clause turns a record already stored for the machine into zero affected
            // rows instead of an error, which would abort the transaction.
            record.Bind(a.serial).BindText(c.datumZeit).BindAll(c.nummer, c.kanal, c.body, id);
            if (!record.Exec()) {
                return record.Passed(failure);
            }
            // Held under another read-out: this one's claim.
            if (record.RowsAffected() == 0) {
                // The claim carries the body too, and HeldDigests reads both tables, so the
                // read-out's count and digest are whole again without a second row in
                // `castrations`.
                claim.BindAll(id, a.serial)
                    .BindText(c.datumZeit)
                    .BindAll(c.nummer, c.kanal, c.body);
                if (!claim.Exec()) {
                    return claim.Passed(failure);
                }
            }
        }
        // A lost daily version comes back beside the one that stands, or stands where the day
        // has none.
        for (const StoredDaily& d : evidence.daily) {
            // Answers two questions at once: the body this read-out holds for the day in either
            // table, and whether the day has a standing version from whichever read-out. It runs
            // anew for each version, so it sees the rows this loop has already added.
            sql::Statement present(
                db_, QStringLiteral("SELECT (SELECT body FROM daily_versions WHERE readout = ? AND"
                                    " datum = ? UNION ALL SELECT body FROM daily_beside WHERE"
                                    " readout = ? AND datum = ? LIMIT 1), EXISTS (SELECT 1 FROM"
                                    " daily_versions WHERE serial = ? AND datum = ?)"));
            if (!present.BindAll(id, d.datum, id, d.datum, a.serial, d.datum).Exec() ||
                !present.Next()) {
                return present.Passed(failure);
            }
            // The inner select gives NULL when neither table has a row for this read-out and day.
            const bool lost = present.IsNull(0);
            const QByteArray body = present.Bytes(0);
            const bool dayStands = present.Bool(1);
            present.Finish();
            if (!lost) {
                if (body != d.body) {
                    kept << ComparisonText::tr(
                                "die Tagesaufzeichnung vom %1 hält der Server mit"
                                " anderen Bytes; sie bleibt, wie sie ist")
                                .arg(d.datum);
                }
                continue;
            }
            // The table is chosen by `dayStands`: a day that has a version keeps it and the
            // returned one goes to `daily_beside`. There is no conflict clause here, so a clash of
            // keys is an error that rolls back the whole mending.
            if (!Run(failure,
                     QStringLiteral("INSERT INTO %1 (serial, datum, readout, nummer, zstand,"
                                    " anzahl, anzahl_known, body) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(dayStands ? QStringLiteral("daily_beside")
                                        : QStringLiteral("daily_versions")),
                     a.serial, d.datum, id, d.nummer, d.zstand, d.anzahl, d.anzahlKnown, d.body)) {
                return false;
            }
        }
        return true;
    });
}

}  // namespace kv4100
