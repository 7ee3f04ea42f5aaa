// The exchange of the server archive with the laptops' archives, and the one place that stores a
// read-out with its records on the server.

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <map>

#include "archive/ArchiveRows.h"
#include "archive/MergeRules.h"
#include "archive/StoreKeys.h"
#include "archive/UnreadableRecords.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

using store::DateKey;
using store::FromUtcText;
using store::RecordKey;
using store::RowsPerStatement;
using store::UtcText;
using store::ValueRows;
using store::Widen;

QString Text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// Another laptop's transaction on the same rows: a key taken at the same moment, a deadlock, a
// serialization failure. Running the work again settles it.
bool IsContention(const QString& sqlState) {
    return sqlState == u"23505" || sqlState == u"40P01" || sqlState == u"40001";
}

struct ReplicaText {
    Q_DECLARE_TR_FUNCTIONS(PgArchive)
};

}  // namespace

ArchiveOutcome PgArchive::Retrying(const std::function<ArchiveOutcome()>& work) {
    ArchiveOutcome outcome = work();
    if (!outcome.ok && !outcome.refused && IsContention(lastSqlState_)) {
        outcome = work();
    }
    return outcome;
}

bool PgArchive::LockChain(QSqlQuery& query, const QString& serial, const QString& origin,
                          int& sequence, QByteArray& link) {
    const bool ok =
        query.prepare(QStringLiteral("INSERT INTO chains (serial, origin, sequence, link)"
                                     " VALUES (?, ?, 0, ?) ON CONFLICT DO NOTHING")) &&
        (query.addBindValue(serial), query.addBindValue(origin),
         query.addBindValue(FirstPreviousLink()), query.exec()) &&
        query.prepare(QStringLiteral("SELECT sequence, link FROM chains WHERE serial = ? AND"
                                     " origin = ? FOR UPDATE")) &&
        (query.addBindValue(serial), query.addBindValue(origin), query.exec()) && query.next();
    if (ok) {
        sequence = query.value(0).toInt();
        link = query.value(1).toByteArray();
    }
    return ok;
}

bool PgArchive::HeldNumbers(QSqlQuery& query, const QString& serial, ReadOutLog log,
                            const QSet<int64_t>& numbers, QSet<int64_t>& held) {
    if (numbers.isEmpty()) {
        return true;
    }
    QStringList list;
    for (const int64_t n : numbers) {
        list << QString::number(n);
    }
    const QString records =
        log == ReadOutLog::Daily ? QStringLiteral("daily") : QStringLiteral("castrations");
    const bool ok =
        query.prepare(QStringLiteral("SELECT nummer FROM %1 WHERE serial = ? AND"
                                     " nummer = ANY (?::bigint[]) UNION SELECT nummer FROM"
                                     " unreadable WHERE serial = ? AND log_kind = ? AND"
                                     " nummer = ANY (?::bigint[])")
                          .arg(records)) &&
        (query.addBindValue(serial), query.addBindValue(u'{' + list.join(u',') + u'}'),
         query.addBindValue(serial), query.addBindValue(ReadOutLogText(log)),
         query.addBindValue(u'{' + list.join(u',') + u'}'), query.exec());
    while (ok && query.next()) {
        held.insert(query.value(0).toLongLong());
    }
    return ok;
}

bool PgArchive::Now(QSqlQuery& query, QDateTime& now) {
    if (!query.exec(QStringLiteral(
            "SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')")) ||
        !query.next()) {
        return false;
    }
    now = FromUtcText(query.value(0).toString());
    return now.isValid();
}

bool PgArchive::NextNumber(QSqlQuery& query, const QString& table, const QString& originColumn,
                           int64_t& number) {
    const bool ok =
        query.prepare(QStringLiteral("SELECT coalesce(max(origin_number), 0) + 1 FROM %1 WHERE"
                                     " %2 = ?")
                          .arg(table, originColumn)) &&
        (query.addBindValue(origin_), query.exec()) && query.next();
    number = ok ? query.value(0).toLongLong() : 0;
    return ok;
}

ArchiveOutcome PgArchive::InOneTransaction(const std::function<bool(QSqlQuery&)>& work) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Transaction transaction(db_);
    if (!transaction.Begun()) {
        return Fail(transaction.Failed());
    }
    QSqlQuery query(db_);
    if (!work(query)) {
        return Fail(query);
    }
    return transaction.Commit() ? ArchiveOutcome{} : Fail(transaction.Failed());
}

ArchiveOutcome PgArchive::AddOwn(
    const QString& table, const QString& originColumn,
    const std::function<bool(QSqlQuery&, int64_t number, int& stored)>& insert) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    return Retrying([&]() -> ArchiveOutcome {
        sql::Transaction transaction(db_);
        if (!transaction.Begun()) {
            return Fail(transaction.Failed());
        }
        QSqlQuery query(db_);
        int64_t number = 0;
        int stored = 0;
        // The lock ends with the transaction; the highest number is read after it is held, so
        // it sees what the program before committed.
        const bool ok =
            query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))")) &&
            (query.addBindValue(table + u'/' + origin_), query.exec()) &&
            NextNumber(query, table, originColumn, number) && insert(query, number, stored);
        if (!ok) {
            return Fail(query);
        }
        if (stored != 1) {
            transaction.Rollback();
            lastSqlState_.clear();
            return Fail(ServerProblem::Other,
                        ReplicaText::tr("der Eintrag Nr. %1 wurde nicht gespeichert, die Nummer ist"
                                        " schon vergeben")
                            .arg(number));
        }
        return transaction.Commit() ? ArchiveOutcome{} : Fail(transaction.Failed());
    });
}

bool PgArchive::StoreEvidence(QSqlQuery& query, const ReadOutEvidence& evidence, int& added) {
    const ArchivedReadOut& a = evidence.readOut;
    const ReadOut& r = a.readOut;
    added = 0;
    if (!query.prepare(
            QStringLiteral("INSERT INTO readouts (serial, origin, sequence, pc_instant, %1, link)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
                .arg(rows::ReadOutColumns))) {
        return false;
    }
    query.addBindValue(a.serial);
    query.addBindValue(a.origin);
    query.addBindValue(a.sequence);
    query.addBindValue(r.pcTime.isValid() ? QVariant(r.pcTime) : QVariant());
    rows::BindReadOutFields(query, r);
    query.addBindValue(a.link);
    if (!query.exec() || !query.next()) {
        return false;
    }
    const qint64 id = query.value(0).toLongLong();

    // The records the server did not hold are stored; it says which by returning them.
    QSet<QString> inserted;
    CastrationTally tally;
    const std::vector<StoredCastration>& records = evidence.castrations;
    for (size_t start = 0; start < records.size(); start += RowsPerStatement) {
        const int rows = int(std::min<size_t>(RowsPerStatement, records.size() - start));
        if (!query.prepare(QStringLiteral("INSERT INTO castrations (serial, datumzeit, nummer,"
                                          " kanal, body, readout) VALUES ") +
                           ValueRows(rows, 6) +
                           QStringLiteral(" ON CONFLICT DO NOTHING RETURNING datumzeit, nummer,"
                                          " kanal"))) {
            return false;
        }
        for (int i = 0; i < rows; ++i) {
            const StoredCastration& c = records[start + size_t(i)];
            query.addBindValue(a.serial);
            query.addBindValue(Text(c.datumZeit));
            query.addBindValue(qint64(c.nummer));
            query.addBindValue(qint64(c.kanal));
            query.addBindValue(c.body);
            query.addBindValue(id);
        }
        if (!query.exec()) {
            return false;
        }
        while (query.next()) {
            const QString dateTime = query.value(0).toString();
            const qint64 kanal = query.value(2).toLongLong();
            inserted.insert(RecordKey(dateTime, query.value(1).toLongLong(), kanal));
            tally.Add(dateTime, kanal);
        }
    }
    std::vector<const StoredCastration*> claims;
    for (const StoredCastration& c : records) {
        if (!inserted.contains(RecordKey(c.datumZeit, c.nummer, c.kanal))) {
            claims.push_back(&c);
        }
    }
    for (size_t start = 0; start < claims.size(); start += RowsPerStatement) {
        const int rows = int(std::min<size_t>(RowsPerStatement, claims.size() - start));
        if (!query.prepare(QStringLiteral("INSERT INTO castration_claims (readout, serial,"
                                          " datumzeit, nummer, kanal, body) VALUES ") +
                           ValueRows(rows, 6) + QStringLiteral(" ON CONFLICT DO NOTHING"))) {
            return false;
        }
        for (int i = 0; i < rows; ++i) {
            const StoredCastration& c = *claims[start + size_t(i)];
            query.addBindValue(id);
            query.addBindValue(a.serial);
            query.addBindValue(Text(c.datumZeit));
            query.addBindValue(qint64(c.nummer));
            query.addBindValue(qint64(c.kanal));
            query.addBindValue(c.body);
        }
        if (!query.exec()) {
            return false;
        }
    }
    if (!AddCastrationDays(query, a.serial, tally, RowsPerStatement)) {
        return false;
    }
    int newDays = 0;
    QString first = tally.First();
    QString last = tally.Last();
    if (!StoreDaily(query, evidence, id, newDays, first, last) ||
        !AddToMachine(query, a.serial, first, last, inserted.size(), newDays)) {
        return false;
    }
    for (const StoredUnreadable& u : evidence.unreadable) {
        if (!query.prepare(QStringLiteral(
                "INSERT INTO unreadable (readout, serial, log_kind, nummer, datum, body)"
                " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING")) ||
            (query.addBindValue(id), query.addBindValue(a.serial), query.addBindValue(u.log),
             query.addBindValue(qint64(u.nummer)), query.addBindValue(Text(u.datum)),
             query.addBindValue(u.body), !query.exec())) {
            return false;
        }
    }
    added = int(inserted.size()) + newDays;
    return query.prepare(QStringLiteral(
               "UPDATE chains SET sequence = ?, link = ? WHERE serial = ? AND origin = ?")) &&
           (query.addBindValue(a.sequence), query.addBindValue(a.link),
            query.addBindValue(a.serial), query.addBindValue(a.origin), query.exec());
}

bool PgArchive::StoreDaily(QSqlQuery& query, const ReadOutEvidence& evidence, qint64 readOutId,
                           int& newDays, QString& first, QString& last) {
    newDays = 0;
    const std::vector<StoredDaily>& versions = evidence.daily;
    if (versions.empty()) {
        return true;
    }
    const ArchivedReadOut& a = evidence.readOut;
    QString earliest;
    QString latest;
    for (const StoredDaily& d : versions) {
        Widen(earliest, latest, d.datum);
    }
    // The standing versions of the span, taken for this transaction.
    std::map<QString, DailyVersionRank> standing;
    if (!query.prepare(QStringLiteral(
            "SELECT d.datum, d.anzahl_known, r.pc_time, r.origin, r.sequence FROM daily AS d"
            " LEFT JOIN readouts AS r ON r.id = d.readout WHERE d.serial = ? AND d.datum >= ?"
            " AND d.datum <= ? FOR UPDATE OF d"))) {
        return false;
    }
    query.addBindValue(a.serial);
    query.addBindValue(Text(earliest));
    query.addBindValue(Text(latest));
    if (!query.exec()) {
        return false;
    }
    while (query.next()) {
        standing[query.value(0).toString()] = {query.value(1).toBool(),
                                               ReadOutPcTimeFromText(query.value(2).toString()),
                                               {query.value(3).toString(), query.value(4).toInt()}};
    }
    std::vector<const StoredDaily*> fresh;
    std::vector<const StoredDaily*> standsNow;
    std::vector<const StoredDaily*> beside;
    for (const StoredDaily& d : versions) {
        const auto held = standing.find(d.datum);
        switch (PlaceDaily({d.anzahlKnown, a.readOut.pcTime, a.Ref()},
                           held == standing.end()
                               ? std::nullopt
                               : std::optional<DailyVersionRank>(held->second))) {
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
    const auto bind = [&](const StoredDaily& d) {
        query.addBindValue(a.serial);
        query.addBindValue(d.datum);
        query.addBindValue(readOutId);
        query.addBindValue(qint64(d.nummer));
        query.addBindValue(qint64(d.zstand));
        query.addBindValue(qint64(d.anzahl));
        query.addBindValue(d.anzahlKnown);
        query.addBindValue(d.body);
    };
    for (const auto& [table, rowsOf] : {std::pair{QStringLiteral("daily"), &fresh},
                                        std::pair{QStringLiteral("daily_replaced"), &beside}}) {
        const std::vector<const StoredDaily*>& list = *rowsOf;
        for (size_t start = 0; start < list.size(); start += RowsPerStatement) {
            const int rows = int(std::min<size_t>(RowsPerStatement, list.size() - start));
            if (!query.prepare(QStringLiteral("INSERT INTO %1 (serial, datum, readout, nummer,"
                                              " zstand, anzahl, anzahl_known, body) VALUES ")
                                   .arg(table) +
                               ValueRows(rows, 8))) {
                return false;
            }
            for (int i = 0; i < rows; ++i) {
                bind(*list[start + size_t(i)]);
            }
            if (!query.exec()) {
                return false;
            }
        }
    }
    // A version that now stands: the one before it stays, under the read-out that stored it.
    for (const StoredDaily* d : standsNow) {
        const bool ok =
            query.prepare(QStringLiteral(
                "INSERT INTO daily_replaced (serial, datum, readout, nummer, zstand, anzahl,"
                " anzahl_known, body) SELECT serial, datum, readout, nummer, zstand, anzahl,"
                " anzahl_known, body FROM daily WHERE serial = ? AND datum = ?")) &&
            (query.addBindValue(a.serial), query.addBindValue(d->datum), query.exec()) &&
            query.prepare(
                QStringLiteral("UPDATE daily SET readout = ?, nummer = ?, zstand = ?, anzahl = ?,"
                               " anzahl_known = ?, body = ? WHERE serial = ? AND datum = ?")) &&
            (query.addBindValue(readOutId), query.addBindValue(qint64(d->nummer)),
             query.addBindValue(qint64(d->zstand)), query.addBindValue(qint64(d->anzahl)),
             query.addBindValue(d->anzahlKnown), query.addBindValue(d->body),
             query.addBindValue(a.serial), query.addBindValue(d->datum), query.exec());
        if (!ok) {
            return false;
        }
    }
    newDays = int(fresh.size());
    return true;
}

QString PgArchive::SubjectName() const {
    return ReplicaText::tr("der Archiv-Server %1").arg(address_.Display());
}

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
    if (!readOut.Next()) {
        return Fail(ServerProblem::Other,
                    ReplicaText::tr("Auslesung Nr. %1 von Gerät %2 fehlt auf dem Server")
                        .arg(QString::number(ref.sequence), serial));
    }
    const qint64 id = readOut.Int64(0);
    evidence.readOut = ReadOutRow(readOut, serial, ref, 1);
    readOut.Finish();
    if (const sql::Failure failure =
            PreviousLink(serial, ref.origin, ref.sequence, evidence.previousLink);
        failure.Failed()) {
        return Fail(failure);
    }
    sql::Statement castrations(
        db_, QStringLiteral("SELECT %1 FROM castrations WHERE readout = ? UNION ALL SELECT %1 FROM"
                            " castration_claims WHERE readout = ? ORDER BY 1, 2, 3")
                 .arg(rows::CastrationColumns));
    if (!castrations.BindAll(id, id).Exec()) {
        return Fail(castrations.Failed());
    }
    while (castrations.Next()) {
        evidence.castrations.push_back(rows::Castration(castrations));
    }
    sql::Statement daily(db_, QStringLiteral("SELECT %1 FROM daily WHERE readout = ? UNION ALL"
                                             " SELECT %1 FROM daily_replaced WHERE readout = ?"
                                             " ORDER BY 1")
                                  .arg(rows::DailyColumns));
    if (!daily.BindAll(id, id).Exec()) {
        return Fail(daily.Failed());
    }
    while (daily.Next()) {
        evidence.daily.push_back(rows::Daily(daily));
    }
    sql::Statement unreadable(db_, QStringLiteral("SELECT ") + rows::UnreadableColumns +
                                       QStringLiteral(" FROM unreadable WHERE readout = ?"
                                                      " ORDER BY 1, 2"));
    if (!unreadable.Bind(id).Exec()) {
        return Fail(unreadable.Failed());
    }
    while (unreadable.Next()) {
        evidence.unreadable.push_back(rows::Unreadable(unreadable));
    }
    for (const sql::Statement* read : {&castrations, &daily, &unreadable}) {
        if (read->Failed().Failed()) {
            return Fail(read->Failed());
        }
    }
    return {};
}

ArchiveOutcome PgArchive::Receive(const ReadOutEvidence& evidence) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const ArchivedReadOut& r = evidence.readOut;
    const QString self = SubjectName();
    return Retrying([&]() -> ArchiveOutcome {
        sql::Transaction transaction(db_);
        if (!transaction.Begun()) {
            return Fail(transaction.Failed());
        }
        QSqlQuery query(db_);
        int end = 0;
        QByteArray endLink;
        if (!LockChain(query, r.serial, r.origin, end, endLink)) {
            return Fail(query);
        }
        std::optional<QByteArray> heldLink;
        if (NeedsHeldLink(evidence, end)) {
            sql::Statement held(db_, QStringLiteral("SELECT link FROM readouts WHERE serial = ?"
                                                    " AND origin = ? AND sequence = ?"));
            if (!held.BindAll(r.serial, r.origin, r.sequence).Exec()) {
                return Fail(held.Failed());
            }
            if (held.Next()) {
                heldLink = held.Bytes(0);
            }
        }
        const ReceiveVerdict verdict = JudgeReceived(evidence, end, endLink, heldLink);
        if (verdict == ReceiveVerdict::Held) {
            return ArchiveOutcome{};
        }
        if (const std::optional<Refusal> refusal = RefusalOf(verdict)) {
            return Refused(*refusal, r, self);
        }
        int added = 0;
        if (!StoreEvidence(query, evidence, added)) {
            return Fail(query);
        }
        if (!transaction.Commit()) {
            return Fail(transaction.Failed());
        }
        return {true, QString(), added, 0, r.sequence};
    });
}

ArchiveOutcome PgArchive::ReceiveNotes(const std::vector<NoteEntry>& notes) {
    if (notes.empty()) {
        return {};
    }
    int stored = 0;
    return InOneTransaction([&](QSqlQuery& query) { return InsertNotes(query, notes, stored); });
}

bool PgArchive::InsertNotes(QSqlQuery& query, const std::vector<NoteEntry>& notes, int& stored) {
    if (!query.prepare(QStringLiteral("INSERT INTO notes (serial, written_at, %1, origin,"
                                      " origin_number) VALUES ")
                           .arg(rows::NoteColumns) +
                       ValueRows(1, 9) +
                       QStringLiteral(" ON CONFLICT (origin, origin_number) DO NOTHING"))) {
        return false;
    }
    for (const NoteEntry& n : notes) {
        query.addBindValue(n.serial);
        query.addBindValue(n.note.written.isValid() ? QVariant(n.note.written) : QVariant());
        rows::BindNote(query, n.note);
        query.addBindValue(n.origin);
        query.addBindValue(qint64(n.number));
        if (!query.exec()) {
            return false;
        }
        stored += query.numRowsAffected();
    }
    return true;
}

ArchiveOutcome PgArchive::ReceiveHandovers(const std::vector<HandoverEntry>& handovers) {
    if (handovers.empty()) {
        return {};
    }
    int stored = 0;
    return InOneTransaction(
        [&](QSqlQuery& query) { return InsertHandovers(query, handovers, stored); });
}

bool PgArchive::InsertHandovers(QSqlQuery& query, const std::vector<HandoverEntry>& handovers,
                                int& stored) {
    if (!query.prepare(QStringLiteral("INSERT INTO handovers (serial, created_at, %1, origin,"
                                      " origin_number) VALUES ")
                           .arg(rows::HandoverColumns) +
                       ValueRows(1, 13) +
                       QStringLiteral(" ON CONFLICT (origin, origin_number) DO NOTHING"))) {
        return false;
    }
    for (const HandoverEntry& e : handovers) {
        const Handover& h = e.handover;
        query.addBindValue(h.serial);
        query.addBindValue(h.created.isValid() ? QVariant(h.created) : QVariant());
        rows::BindHandover(query, h, h.readOutOrigin);
        query.addBindValue(e.origin);
        query.addBindValue(qint64(e.number));
        if (!query.exec()) {
            return false;
        }
        stored += query.numRowsAffected();
    }
    return true;
}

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
        QSqlQuery query(db_);
        QDateTime now;
        if (!Now(query, now)) {
            return Fail(query);
        }
        QStringList notTaken;
        for (const FarmEntry& f : farms) {
            // One machine's entries are taken one laptop after the other.
            std::vector<FarmEntry> held;
            bool ok =
                query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))")) &&
                (query.addBindValue(QStringLiteral("farm_entries/") + f.serial), query.exec()) &&
                ReadFarmEntries(query, f.serial, held);
            const FarmTaking taking = ok ? TakeFarmEntry(held, f, now) : FarmTaking::AlreadyStands;
            if (ok && taking == FarmTaking::Refuse) {
                notTaken << FarmEntryRefusedMessage(f, self);
            } else if (ok && taking == FarmTaking::Take) {
                ok = query.prepare(QStringLiteral(
                         "INSERT INTO farm_entries (serial, farm, entered, origin, origin_number)"
                         " VALUES (?, ?, ?, ?, ?)")) &&
                     (query.addBindValue(f.serial), query.addBindValue(Text(f.farm)),
                      query.addBindValue(UtcText(f.entered)), query.addBindValue(f.origin),
                      query.addBindValue(qint64(f.number)), query.exec());
            }
            if (!ok) {
                return Fail(query);
            }
        }
        if (!transaction.Commit()) {
            return Fail(transaction.Failed());
        }
        refused << notTaken;
        return ArchiveOutcome{};
    });
}

}  // namespace kv4100
