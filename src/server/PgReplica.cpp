// The exchange of the server archive with the laptops' archives, and the one place that stores a
// read-out with its records on the server.

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <map>

#include "archive/ArchiveRows.h"
#include "archive/MergeRules.h"
#include "archive/StoreKeys.h"
#include "archive/UnreadableRecords.h"
#include "server/PgArchive.h"
#include "server/PgArrayLiteral.h"

namespace kv4100 {
namespace {

using store::FromUtcText;
using store::RecordKey;
using store::RowsPerStatement;
using store::ValueRows;
using store::Widen;

// Another laptop's transaction on the same rows: a key taken at the same moment, a deadlock, a
// serialization failure. Running the work again settles it.
bool IsContention(const QString& sqlState) {
    // In this order: a unique key violated, a deadlock detected, a serialization failure.
    return sqlState == u"23505" || sqlState == u"40P01" || sqlState == u"40001";
}

// Shares the translation context PgArchive with the other messages of the class.
struct ReplicaText {
    Q_DECLARE_TR_FUNCTIONS(PgArchive)
};

// Bounds the text arrays built in memory for one statement: 12,000 records go as 5,000, 5,000 and
// 2,000.
constexpr size_t RecordsPerArray = 5000;

}  // namespace

// Runs `work` at most twice, and the second outcome stands whatever it is. `work` must therefore
// begin its own transaction and reset its results each time. A refusal is a judgement, not a
// clash, and is not repeated. The decision rests on `lastSqlState_`, so a failure that comes from
// no statement has to clear it first, as AddOwn does.
ArchiveOutcome PgArchive::Retrying(const std::function<ArchiveOutcome()>& work) {
    ArchiveOutcome outcome = work();
    if (!outcome.ok && !outcome.refused && IsContention(lastSqlState_)) {
        outcome = work();
    }
    return outcome;
}

bool PgArchive::LockChain(sql::Failure& failure, const QString& serial, const QString& origin,
                          int& sequence, QByteArray& link) {
    // Two laptops adding to one chain take turns; the lock ends with the transaction.
    if (!Run(failure, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
             QStringLiteral("chain/") + serial + u'/' + origin)) {
        return false;
    }
    // Read after the lock is held, so the end can't move before the transaction finishes.
    sql::Statement end(db_, QStringLiteral("SELECT sequence, link FROM readouts WHERE serial = ?"
                                           " AND origin = ? ORDER BY sequence DESC LIMIT 1"));
    const bool ok = end.BindAll(serial, origin).Exec();
    // Set before the row is looked at, so that a chain without read-outs reports sequence 0 and
    // the link its first read-out has to build on.
    sequence = 0;
    link = FirstPreviousLink();
    if (ok && end.Next()) {
        sequence = end.Int(0);
        link = end.Bytes(1);
    }
    return end.Passed(failure) && ok;
}

// Adds to `held` without clearing it. Numbers found both among the records and among the
// unreadable ones come back once, since UNION drops duplicates.
bool PgArchive::HeldNumbers(sql::Failure& failure, const QString& serial, ReadOutLog log,
                            const QSet<int64_t>& numbers, QSet<int64_t>& held) {
    if (numbers.isEmpty()) {
        return true;
    }
    // Plain integers need no quoting inside an array literal: 4 and 9 become {4,9}.
    QStringList list;
    for (const int64_t n : numbers) {
        list << QString::number(n);
    }
    const QString array = u'{' + list.join(u',') + u'}';
    // A table name can't be bound as a value; it is one of these two fixed words.
    const QString records =
        log == ReadOutLog::Daily ? QStringLiteral("daily") : QStringLiteral("castrations");
    sql::Statement query(db_, QStringLiteral("SELECT nummer FROM %1 WHERE serial = ? AND"
                                             " nummer = ANY (?::bigint[]) UNION SELECT nummer FROM"
                                             " unreadable WHERE serial = ? AND log_kind = ? AND"
                                             " nummer = ANY (?::bigint[])")
                                  .arg(records));
    // The array is bound twice, once for each half of the UNION.
    bool ok = query.BindAll(serial, array, serial, ReadOutLogText(log), array).Exec();
    while (ok && query.Next()) {
        held.insert(query.Int64(0));
    }
    return query.Passed(failure);
}

// The server's now() is the start of the current transaction, so repeated calls within one
// transaction agree. The text form is in UTC and cut to whole seconds, which keeps the session's
// time zone out of it.
bool PgArchive::Now(sql::Failure& failure, QDateTime& now) {
    sql::Statement query(db_, QStringLiteral("SELECT to_char(now() AT TIME ZONE 'UTC',"
                                             " 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"));
    if (!query.Exec() || !query.Next()) {
        query.Passed(failure);
        return false;
    }
    now = FromUtcText(query.Text(0));
    return now.isValid();
}

// Highest number plus one: after 7 comes 8, and an origin without entries starts at 1. Two
// programs reading at once would get the same number, so the caller must hold the lock that AddOwn
// takes.
bool PgArchive::NextNumber(sql::Failure& failure, const QString& table, const QString& originColumn,
                           int64_t& number) {
    sql::Statement query(db_, QStringLiteral("SELECT coalesce(max(origin_number), 0) + 1 FROM %1"
                                             " WHERE %2 = ?")
                                  .arg(table, originColumn));
    const bool ok = query.Bind(origin_).Exec() && query.Next();
    number = ok ? query.Int64(0) : 0;
    return query.Passed(failure) && ok;
}

// Commits only when `work` returns true; otherwise the transaction ends uncommitted and rolls
// back. `work` reports its error through the failure it is handed. Nothing is run again here: a
// caller that wants that wraps the work in Retrying.
ArchiveOutcome PgArchive::InOneTransaction(const std::function<bool(sql::Failure&)>& work) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Transaction transaction(db_);
    if (!transaction.Begun()) {
        return Fail(transaction.Failed());
    }
    sql::Failure failure;
    if (!work(failure)) {
        return Fail(failure);
    }
    return transaction.Commit() ? ArchiveOutcome{} : Fail(transaction.Failed());
}

// The order lock, number, insert is what keeps numbers distinct. The lock's key names table and
// origin, so notes and handovers of one origin don't wait for each other. On a second run the
// number is read again, not reused.
ArchiveOutcome PgArchive::AddOwn(
    const QString& table, const QString& originColumn,
    const std::function<bool(sql::Failure&, int64_t number, int& stored)>& insert) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    return Retrying([&]() -> ArchiveOutcome {
        sql::Transaction transaction(db_);
        if (!transaction.Begun()) {
            return Fail(transaction.Failed());
        }
        sql::Failure failure;
        int64_t number = 0;
        int stored = 0;
        // The lock ends with the transaction; the highest number is read after it is held, so
        // it sees what the program before committed.
        const bool ok = Run(failure, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
                            table + u'/' + origin_) &&
                        NextNumber(failure, table, originColumn, number) &&
                        insert(failure, number, stored);
        if (!ok) {
            return Fail(failure);
        }
        // The insert skips a number already taken without an error, so only the count shows that
        // the entry did not land.
        if (stored != 1) {
            transaction.Rollback();
            // This failure comes from no statement. A contention code left from an earlier one
            // would make Retrying run the work again.
            lastSqlState_.clear();
            return Fail(ServerProblem::Other,
                        ReplicaText::tr("der Eintrag Nr. %1 wurde nicht gespeichert, die Nummer ist"
                                        " schon vergeben")
                            .arg(number));
        }
        return transaction.Commit() ? ArchiveOutcome{} : Fail(transaction.Failed());
    });
}

// The read-out's row goes first because its id is stored with the records. `added` counts what was
// new to the server: with 10 records of which 3 were held, and 2 new days, it is 7 + 2 = 9, and
// the 3 become claims. Unreadable records are not counted.
bool PgArchive::StoreEvidence(sql::Failure& failure, const ReadOutEvidence& evidence, int& added) {
    const ArchivedReadOut& a = evidence.readOut;
    const ReadOut& r = a.readOut;
    added = 0;
    sql::Statement readOut(db_, QStringLiteral("INSERT INTO readouts (serial, origin, sequence,"
                                               " pc_instant, %1, link) VALUES ")
                                        .arg(rows::ReadOutColumns) +
                                    ValueRows(1, 14) + QStringLiteral(" RETURNING id"));
    // Bound in the order of the column list: four values here, then the read-out's own fields, and
    // the link last, 14 in all.
    readOut.BindAll(a.serial, a.origin, a.sequence,
                    r.pcTime.isValid() ? QVariant(r.pcTime) : QVariant());
    rows::BindReadOutFields(readOut, r);
    if (!readOut.Bind(a.link).Exec() || !readOut.Next()) {
        readOut.Passed(failure);
        return false;
    }
    const qint64 id = readOut.Int64(0);
    readOut.Finish();

    // The records the server did not hold are stored; it says which by returning them.
    QSet<QString> inserted;
    // Fed only with records that were really inserted, so a read-out that overlaps an earlier one
    // doesn't raise the day counts twice.
    CastrationTally tally;
    const std::vector<StoredCastration>& records = evidence.castrations;
    // The records go as four arrays in one statement per few thousand: a laptop's first sync
    // sends years of them.
    for (size_t start = 0; start < records.size(); start += RecordsPerArray) {
        const size_t end = std::min(records.size(), start + RecordsPerArray);
        // One array per column; unnest puts them together by position, so each record must add one
        // element to all four.
        PgArrayLiteral datumZeit;
        PgArrayLiteral nummer;
        PgArrayLiteral kanal;
        PgArrayLiteral body;
        for (size_t i = start; i < end; ++i) {
            const StoredCastration& c = records[i];
            datumZeit.AddText(c.datumZeit);
            nummer.AddNumber(c.nummer);
            kanal.AddNumber(c.kanal);
            body.AddBytes(c.body);
        }
        // With DO NOTHING, RETURNING gives back only the rows inserted. A record the server
        // already held is missing from the result, and that is how claims are told apart below.
        sql::Statement insert(
            db_, QStringLiteral("INSERT INTO castrations (serial, datumzeit, nummer, kanal, body,"
                                " readout) SELECT ?, u.d, u.n, u.k, u.b, ? FROM unnest(?::text[],"
                                " ?::bigint[], ?::bigint[], ?::bytea[]) AS u(d, n, k, b) ON"
                                " CONFLICT DO NOTHING RETURNING datumzeit, nummer, kanal"));
        insert.BindAll(a.serial, id, datumZeit.Text(), nummer.Text(), kanal.Text(), body.Text());
        bool ok = insert.Exec();
        while (ok && insert.Next()) {
            inserted.insert(RecordKey(insert.Text(0), insert.Int64(1), insert.Int64(2)));
            tally.Add(insert.Text(0), insert.Int64(2));
        }
        // The rows are complete only if the fetch ended without an error; otherwise stored records
        // would be taken for claims.
        if (!insert.Passed(failure)) {
            return false;
        }
    }
    // Collected after the last batch, when `inserted` is complete. A record listed twice in the
    // evidence has its key there and makes no claim.
    std::vector<const StoredCastration*> claims;
    for (const StoredCastration& c : records) {
        if (!inserted.contains(RecordKey(c.datumZeit, c.nummer, c.kanal))) {
            claims.push_back(&c);
        }
    }
    for (size_t start = 0; start < claims.size(); start += RowsPerStatement) {
        // The last statement may have fewer rows, so the placeholders are built for each one.
        const int rows = int(std::min<size_t>(RowsPerStatement, claims.size() - start));
        sql::Statement insert(db_, QStringLiteral("INSERT INTO castration_claims (readout, serial,"
                                                  " datumzeit, nummer, kanal, body) VALUES ") +
                                       ValueRows(rows, 6) +
                                       QStringLiteral(" ON CONFLICT DO NOTHING"));
        for (int i = 0; i < rows; ++i) {
            const StoredCastration& c = *claims[start + size_t(i)];
            insert.BindAll(id, a.serial).BindText(c.datumZeit).BindAll(c.nummer, c.kanal, c.body);
        }
        if (!insert.Exec()) {
            return insert.Passed(failure);
        }
    }
    int newDays = 0;
    // Starts as the span of the newly stored castrations; StoreDaily widens it by the days it
    // adds.
    QString first = tally.First();
    QString last = tally.Last();
    // The order matters: StoreDaily sets `newDays` and widens `first` and `last`, which
    // AddToMachine then takes. The first failure stops the chain of calls.
    if (!AddCastrationDays(failure, a.serial, tally, RowsPerStatement) ||
        !StoreDaily(failure, evidence, id, newDays, first, last) ||
        !AddToMachine(failure, a.serial, first, last, inserted.size(), newDays)) {
        return false;
    }
    sql::Statement unreadable(db_, QStringLiteral("INSERT INTO unreadable (readout, serial,"
                                                  " log_kind, nummer, datum, body) VALUES (?, ?, ?,"
                                                  " ?, ?, ?) ON CONFLICT DO NOTHING"));
    // These hang on the read-out's id like the records, and one that conflicts with a stored row
    // is skipped.
    for (const StoredUnreadable& u : evidence.unreadable) {
        unreadable.BindAll(id, a.serial, u.log, u.nummer).BindText(u.datum).Bind(u.body);
        if (!unreadable.Exec()) {
            return unreadable.Passed(failure);
        }
    }
    added = int(inserted.size()) + newDays;
    return true;
}

// Ranks each version against the one standing for its day, then inserts in bulk. Older rows are
// left alone: what changes is which row of `daily_versions` is the newest.
bool PgArchive::StoreDaily(sql::Failure& failure, const ReadOutEvidence& evidence, qint64 readOutId,
                           int& newDays, QString& first, QString& last) {
    newDays = 0;
    const std::vector<StoredDaily>& versions = evidence.daily;
    if (versions.empty()) {
        return true;
    }
    const ArchivedReadOut& a = evidence.readOut;
    QString earliest;
    QString latest;
    // The earliest and latest day bound the query below, so that it doesn't read the machine's
    // whole history.
    for (const StoredDaily& d : versions) {
        Widen(earliest, latest, d.datum);
    }
    // The standing versions of the span; the machine's daily records are taken for this
    // transaction, so that two laptops place their versions one after the other.
    std::map<QString, DailyVersionRank> standing;
    // LockChain holds one origin's chain only. Two laptops with different origins can bring the
    // same day of the same machine, so this lock covers the serial.
    if (!Run(failure, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
             QStringLiteral("daily/") + a.serial)) {
        return false;
    }
    // The left join keeps a standing day even when its read-out has no row; an inner join would
    // make that day look new.
    sql::Statement held(db_, QStringLiteral("SELECT d.datum, d.anzahl_known, r.pc_time, r.origin,"
                                            " r.sequence FROM daily AS d LEFT JOIN readouts AS r"
                                            " ON r.id = d.readout WHERE d.serial = ? AND"
                                            " d.datum >= ? AND d.datum <= ?"));
    bool ok = held.Bind(a.serial).BindText(earliest).BindText(latest).Exec();
    while (ok && held.Next()) {
        standing[held.Text(0)] = {
            held.Bool(1), ReadOutPcTimeFromText(held.Text(2)), {held.Text(3), held.Int(4)}};
    }
    if (!held.Passed(failure)) {
        return false;
    }
    held.Finish();
    std::vector<const StoredDaily*> fresh;
    std::vector<const StoredDaily*> standsNow;
    std::vector<const StoredDaily*> beside;
    for (const StoredDaily& d : versions) {
        // Looked up in what stood before this read-out; `standing` is not changed while the
        // versions are placed.
        const auto at = standing.find(d.datum);
        switch (PlaceDaily(
            {d.anzahlKnown, a.readOut.pcTime, a.Ref()},
            at == standing.end() ? std::nullopt : std::optional<DailyVersionRank>(at->second))) {
            // Only a day the server did not have widens the machine's span.
            case DailyPlacement::New:
                fresh.push_back(&d);
                Widen(first, last, d.datum);
                break;
            case DailyPlacement::Stands:
                standsNow.push_back(&d);
                break;
            case DailyPlacement::Beside:
                beside.push_back(&d);
                break;
        }
    }
    // Both tables take the same eight columns, so one insert serves them. It has no conflict
    // clause: a clash of keys fails the transaction and isn't passed over.
    const auto insert = [&](const QString& table, const std::vector<const StoredDaily*>& list) {
        for (size_t start = 0; start < list.size(); start += RowsPerStatement) {
            const int rows = int(std::min<size_t>(RowsPerStatement, list.size() - start));
            sql::Statement into(db_, QStringLiteral("INSERT INTO %1 (serial, datum, readout,"
                                                    " nummer, zstand, anzahl, anzahl_known, body)"
                                                    " VALUES ")
                                             .arg(table) +
                                         ValueRows(rows, 8));
            for (int i = 0; i < rows; ++i) {
                const StoredDaily& d = *list[start + size_t(i)];
                into.BindAll(a.serial, d.datum, readOutId, d.nummer, d.zstand, d.anzahl,
                             d.anzahlKnown, d.body);
            }
            if (!into.Exec()) {
                return into.Passed(failure);
            }
        }
        return true;
    };
    // A version that comes to stand is the day's newest row; the one before it stays, under the
    // read-out that stored it.
    fresh.insert(fresh.end(), standsNow.begin(), standsNow.end());
    if (!insert(QStringLiteral("daily_versions"), fresh) ||
        !insert(QStringLiteral("daily_beside"), beside)) {
        return false;
    }
    // `fresh` holds both kinds by now, so the replacing ones are taken off: 4 new days and 2
    // replacements give 6 rows but 4 new days.
    newDays = int(fresh.size() - standsNow.size());
    return true;
}

// Names this server in the refusals that TakeReadOut and ReceiveFarms report.
QString PgArchive::SubjectName() const {
    return ReplicaText::tr("der Archiv-Server %1").arg(address_.Display());
}

// The way back from StoreEvidence: gathers the read-out's fields, the link before it and its
// records, so that another archive can judge it against its own chain. `evidence` is emptied first
// and may be partly filled after a failure.
ArchiveOutcome PgArchive::Evidence(const QString& serial, const ReadOutRef& ref,
                                   ReadOutEvidence& evidence) {
    evidence = {};
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Statement readOut(db_, QStringLiteral("SELECT id, link, ") + rows::ReadOutColumns +
                                    QStringLiteral(" FROM readouts WHERE serial = ? AND"
                                                   " origin = ? AND sequence = ?"));
    if (!readOut.BindAll(serial, ref.origin, ref.sequence).Exec()) {
        return Fail(readOut.Failed());
    }
    // The query ran but found no row; this is reported as a failure, so that empty evidence isn't
    // taken for a read-out without records.
    if (!readOut.Next()) {
        return Fail(ServerProblem::Other,
                    ReplicaText::tr("Auslesung Nr. %1 von Gerät %2 fehlt auf dem Server")
                        .arg(QString::number(ref.sequence), serial));
    }
    // The id is taken before the row is released; it selects the records further down.
    const qint64 id = readOut.Int64(0);
    evidence.readOut = ReadOutRow(readOut, serial, ref, 1);
    readOut.Finish();
    // The receiver needs the link of the read-out before this one to see whether it follows.
    if (const sql::Failure failure =
            PreviousLink(serial, ref.origin, ref.sequence, evidence.previousLink);
        failure.Failed()) {
        return Fail(failure);
    }
    const sql::Failure failure = ReadOutRecords(QStringLiteral("readout = ?"), {id}, evidence);
    return failure.Failed() ? Fail(failure) : ArchiveOutcome{};
}

// A transaction that went through leaves exactly one outcome, so front() is valid; a refusal is
// found there, not in `received`. After a failure the list is empty and must not be read.
ArchiveOutcome PgArchive::Receive(const ReadOutEvidence& evidence) {
    std::vector<ArchiveOutcome> outcomes;
    const ArchiveOutcome received = ReceiveInOne({&evidence}, outcomes);
    return received.ok ? outcomes.front() : received;
}

ArchiveOutcome PgArchive::ReceiveAll(const std::vector<ReadOutEvidence>& evidence,
                                     std::vector<ArchiveOutcome>& outcomes) {
    // Pointers spare a copy of years of records; they stay valid because the caller's vector
    // outlives the call.
    std::vector<const ReadOutEvidence*> all;
    all.reserve(evidence.size());
    for (const ReadOutEvidence& e : evidence) {
        all.push_back(&e);
    }
    return ReceiveInOne(all, outcomes);
}

// On success `outcomes` has one entry per read-out in the order given; on failure it is empty. A
// refusal doesn't undo the others: with the chain at 3 and 4, 5, 6 arriving, if 5 is refused then
// 4 is committed and 6 is skipped. Chain locks are held until the end, so two laptops taking them
// in different orders can deadlock; the server then ends one transaction and Retrying runs it
// again.
ArchiveOutcome PgArchive::ReceiveInOne(const std::vector<const ReadOutEvidence*>& evidence,
                                       std::vector<ArchiveOutcome>& outcomes) {
    outcomes.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const QString self = SubjectName();
    return Retrying([&]() -> ArchiveOutcome {
        // A second run starts over, so the outcomes of the first must go.
        outcomes.clear();
        sql::Transaction transaction(db_);
        if (!transaction.Begun()) {
            return Fail(transaction.Failed());
        }
        sql::Failure failure;
        ChainsRefused refused;
        for (const ReadOutEvidence* e : evidence) {
            // Once a read-out of a chain is refused, those after it have nothing to follow and are
            // skipped without asking the server.
            if (refused.Follows(e->readOut)) {
                outcomes.push_back(ChainsRefused::Skipped());
                continue;
            }
            ArchiveOutcome taken;
            // False means a failed statement, not a refusal. The whole transaction rolls back, so
            // the outcomes gathered so far no longer hold.
            if (!TakeReadOut(failure, *e, self, taken)) {
                outcomes.clear();
                return Fail(failure);
            }
            refused.Note(e->readOut, taken);
            outcomes.push_back(taken);
        }
        // Until the commit succeeds nothing is stored, whatever the single outcomes say.
        if (!transaction.Commit()) {
            outcomes.clear();
            return Fail(transaction.Failed());
        }
        return ArchiveOutcome{};
    });
}

// Returns true for stored, already held and refused alike, with the difference in `outcome`; false
// is kept for failed statements, which end the caller's transaction.
bool PgArchive::TakeReadOut(sql::Failure& failure, const ReadOutEvidence& evidence,
                            const QString& self, ArchiveOutcome& outcome) {
    const ArchivedReadOut& r = evidence.readOut;
    int end = 0;
    QByteArray endLink;
    // The lock comes before the judgement, so that the end it is judged by is still the end when
    // the read-out is stored.
    if (!LockChain(failure, r.serial, r.origin, end, endLink)) {
        return false;
    }
    // Stays empty when the server has no read-out of this sequence, which is not the same as one
    // with an empty link.
    std::optional<QByteArray> heldLink;
    if (NeedsHeldLink(evidence, end)) {
        sql::Statement held(db_, QStringLiteral("SELECT link FROM readouts WHERE serial = ?"
                                                " AND origin = ? AND sequence = ?"));
        if (!held.BindAll(r.serial, r.origin, r.sequence).Exec()) {
            return held.Passed(failure);
        }
        if (held.Next()) {
            heldLink = held.Bytes(0);
        }
    }
    const ReceiveVerdict verdict = JudgeReceived(evidence, end, endLink, heldLink);
    // Already here: a success that adds nothing, so a laptop may send again after a broken
    // connection.
    if (verdict == ReceiveVerdict::Held) {
        outcome = ArchiveOutcome{};
        return true;
    }
    // Nothing has been written for this read-out yet, so the transaction can go on with other
    // chains.
    if (const std::optional<Refusal> refusal = RefusalOf(verdict)) {
        outcome = Refused(*refusal, r, self);
        return true;
    }
    int added = 0;
    if (!StoreEvidence(failure, evidence, added)) {
        return false;
    }
    outcome = {true, QString(), added, 0, r.sequence};
    return true;
}

// The notes arrive under their own archives' origins and numbers and are taken together or not at
// all.
ArchiveOutcome PgArchive::ReceiveNotes(const std::vector<NoteEntry>& notes) {
    if (notes.empty()) {
        return {};
    }
    int stored = 0;
    return InOneTransaction(
        [&](sql::Failure& failure) { return InsertNotes(failure, notes, stored); });
}

// The nine values are serial, time, the fields BindNote binds, origin and number, in that order. A
// note whose origin and number are held is skipped; `stored` grows only by the rows inserted.
bool PgArchive::InsertNotes(sql::Failure& failure, const std::vector<NoteEntry>& notes,
                            int& stored) {
    sql::Statement insert(db_,
                          QStringLiteral("INSERT INTO notes (serial, written_at, %1, origin,"
                                         " origin_number) VALUES ")
                                  .arg(rows::NoteColumns) +
                              ValueRows(1, 9) +
                              QStringLiteral(" ON CONFLICT (origin, origin_number) DO NOTHING"));
    for (const NoteEntry& n : notes) {
        insert.BindAll(n.serial, n.note.written.isValid() ? QVariant(n.note.written) : QVariant());
        rows::BindNote(insert, n.note);
        if (!insert.BindAll(n.origin, n.number).Exec()) {
            return insert.Passed(failure);
        }
        stored += insert.RowsAffected();
    }
    return true;
}

// Works like ReceiveNotes: an empty list succeeds without a transaction, otherwise one transaction
// takes them all.
ArchiveOutcome PgArchive::ReceiveComplications(const std::vector<ComplicationEntry>& entries) {
    if (entries.empty()) {
        return {};
    }
    int stored = 0;
    return InOneTransaction(
        [&](sql::Failure& failure) { return InsertComplications(failure, entries, stored); });
}

// The four values beside the counted columns are serial, time, origin and number.
// BindComplications must bind exactly the counted ones between them, or origin and number move to
// other columns.
bool PgArchive::InsertComplications(sql::Failure& failure,
                                    const std::vector<ComplicationEntry>& entries, int& stored) {
    sql::Statement insert(
        db_, QStringLiteral("INSERT INTO complications (serial, written_at, %1, origin,"
                            " origin_number) VALUES ")
                     .arg(rows::ComplicationColumns) +
                 ValueRows(1, rows::ComplicationColumnCount + 4) +
                 QStringLiteral(" ON CONFLICT (origin, origin_number) DO NOTHING"));
    for (const ComplicationEntry& c : entries) {
        const QDateTime& written = c.complications.written;
        insert.BindAll(c.serial, written.isValid() ? QVariant(written) : QVariant());
        rows::BindComplications(insert, c.complications);
        if (!insert.BindAll(c.origin, c.number).Exec()) {
            return insert.Passed(failure);
        }
        stored += insert.RowsAffected();
    }
    return true;
}

// One transaction for the whole list, so a failure leaves none of these handovers behind.
ArchiveOutcome PgArchive::ReceiveHandovers(const std::vector<HandoverEntry>& handovers) {
    if (handovers.empty()) {
        return {};
    }
    int stored = 0;
    return InOneTransaction(
        [&](sql::Failure& failure) { return InsertHandovers(failure, handovers, stored); });
}

bool PgArchive::InsertHandovers(sql::Failure& failure, const std::vector<HandoverEntry>& handovers,
                                int& stored) {
    sql::Statement insert(db_,
                          QStringLiteral("INSERT INTO handovers (serial, created_at, %1,"
                                         " origin, origin_number) VALUES ")
                                  .arg(rows::HandoverColumns) +
                              ValueRows(1, 13) +
                              QStringLiteral(" ON CONFLICT (origin, origin_number) DO NOTHING"));
    for (const HandoverEntry& e : handovers) {
        // Two origins are in play: `readOutOrigin` belongs to the read-out the handover refers to,
        // `e.origin` to the archive that numbered the handover.
        const Handover& h = e.handover;
        insert.BindAll(h.serial, h.created.isValid() ? QVariant(h.created) : QVariant());
        rows::BindHandover(insert, h, h.readOutOrigin);
        if (!insert.BindAll(e.origin, e.number).Exec()) {
            return insert.Passed(failure);
        }
        stored += insert.RowsAffected();
    }
    return true;
}

// Each entry is judged against the entries held for its machine. A refused one is reported by
// message and doesn't stop the others; a failed statement takes all of them back.
ArchiveOutcome PgArchive::ReceiveFarms(const std::vector<FarmEntry>& farms, QStringList& refused) {
    if (farms.empty()) {
        return {};
    }
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const QString self = SubjectName();
    return Retrying([&]() -> ArchiveOutcome {
        sql::Transaction transaction(db_);
        if (!transaction.Begun()) {
            return Fail(transaction.Failed());
        }
        sql::Failure failure;
        QDateTime now;
        // Read once inside the transaction, so all entries are judged by the same server time.
        if (!Now(failure, now)) {
            return Fail(failure);
        }
        QStringList notTaken;
        for (const FarmEntry& f : farms) {
            // One machine's entries are taken one laptop after the other.
            std::vector<FarmEntry> held;
            // The lock comes before the read, so no other laptop's entry can slip in between the
            // judgement and the insert. The entries are read again for each `f`, so a second one
            // for the same machine sees the first.
            bool ok = Run(failure, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
                          QStringLiteral("farm_entries/") + f.serial) &&
                      ReadFarmEntries(failure, f.serial, held);
            // After a failed statement there is nothing to judge by; the value given then leads to
            // no insert and no message, and the failure is returned below.
            const FarmTaking taking = ok ? TakeFarmEntry(held, f, now) : FarmTaking::AlreadyStands;
            if (ok && taking == FarmTaking::Refuse) {
                notTaken << FarmEntryRefusedMessage(f, self);
            } else if (ok && taking == FarmTaking::Take) {
                ok = InsertFarmEntry(failure, f);
            }
            if (!ok) {
                return Fail(failure);
            }
        }
        if (!transaction.Commit()) {
            return Fail(transaction.Failed());
        }
        // Handed over only after the commit. Adding messages inside the loop would list them twice
        // when Retrying runs the work again.
        refused << notTaken;
        return ArchiveOutcome{};
    });
}

}  // namespace kv4100
