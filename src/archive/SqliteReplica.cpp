// The exchange of the SQLite archive with another store: what it holds of each chain, a
// read-out with its records for another store, another store's read-outs, notes, handovers,
// parameter snapshots, writes and farms taken in, and how far the server held the own ones at the
// last exchange.

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <algorithm>
#include <map>

#include "archive/DailyVersions.h"
#include "archive/SqliteArchive.h"
#include "archive/StoreKeys.h"

namespace kv4100 {
namespace {

using store::DateKey;
using store::RecordKey;
using store::Widen;

QString Text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

}  // namespace

QString SqliteArchive::SubjectName() const {
    return QCoreApplication::translate("SqliteArchive", "das Archiv %1")
        .arg(QDir::toNativeSeparators(path_));
}

ArchiveOutcome SqliteArchive::Ends(ExchangeKind kind, std::vector<ExchangeEnd>& ends) {
    ends.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    QString sql;
    switch (kind) {
        case ExchangeKind::ReadOuts:
            // SQLite takes the bare column from the row with the greatest sequence.
            sql = QStringLiteral(
                "SELECT serial, origin, max(sequence), link FROM readouts GROUP BY serial, origin");
            break;
        case ExchangeKind::Notes:
        case ExchangeKind::Handovers:
            sql = QStringLiteral(
                      "SELECT serial, origin, max(CASE WHEN origin = '' THEN id ELSE origin_number"
                      " END), NULL FROM %1 GROUP BY serial, origin")
                      .arg(kind == ExchangeKind::Notes ? QStringLiteral("notes")
                                                       : QStringLiteral("handovers"));
            break;
        case ExchangeKind::Farms:
            sql = QStringLiteral(
                "SELECT serial, origin, max(origin_number), NULL FROM farm_entries"
                " GROUP BY serial, origin");
            break;
        case ExchangeKind::Snapshots:
        case ExchangeKind::Writes:
            sql = QStringLiteral(
                      "SELECT serial, archive_origin, max(CASE WHEN archive_origin = ''"
                      " THEN id ELSE origin_number END), NULL FROM %1"
                      " GROUP BY serial, archive_origin")
                      .arg(kind == ExchangeKind::Snapshots ? QStringLiteral("param_snapshots")
                                                           : QStringLiteral("param_writes"));
            break;
    }
    if (!query.exec(sql)) {
        return Fail(query);
    }
    while (query.next()) {
        ends.push_back({query.value(0).toString(), NamedOrigin(query.value(1).toString()),
                        query.value(2).toLongLong(), query.value(3).toByteArray()});
    }
    return {};
}

ArchiveOutcome SqliteArchive::Evidence(const QString& serial, const ReadOutRef& ref,
                                       ReadOutEvidence& evidence) {
    evidence = {};
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const QString origin = StoredOrigin(ref.origin);
    QSqlQuery query(db_);
    bool ok = query.prepare(QStringLiteral(
        "SELECT pc_time, device_time, computer, user_name, tool_version, log_kind, held, added,"
        " corrected, link FROM readouts WHERE serial = ? AND origin = ? AND sequence = ?"));
    if (ok) {
        query.addBindValue(serial);
        query.addBindValue(origin);
        query.addBindValue(ref.sequence);
        ok = query.exec();
    }
    if (!ok) {
        return Fail(query);
    }
    if (!query.next()) {
        return Fail(QString(), QCoreApplication::translate(
                                   "SqliteArchive", "Auslesung Nr. %1 von Gerät %2 fehlt im Archiv")
                                   .arg(QString::number(ref.sequence), serial));
    }
    ArchivedReadOut& a = evidence.readOut;
    a.serial = serial;
    a.origin = ref.origin;
    a.sequence = ref.sequence;
    a.readOut.pcTime = ReadOutPcTimeFromText(query.value(0).toString());
    a.readOut.deviceTime = ReadOutDeviceTimeFromText(query.value(1).toString());
    a.readOut.computer = query.value(2).toString();
    a.readOut.user = query.value(3).toString();
    a.readOut.toolVersion = query.value(4).toString();
    a.readOut.log = ReadOutLogFromText(query.value(5).toString());
    a.readOut.held = query.value(6).toInt();
    a.readOut.added = query.value(7).toInt();
    a.readOut.corrected = query.value(8).toInt();
    a.link = query.value(9).toByteArray();
    query.finish();
    if (ref.sequence <= 1) {
        evidence.previousLink = FirstPreviousLink();
    } else if (query.prepare(QStringLiteral("SELECT link FROM readouts WHERE serial = ? AND"
                                            " origin = ? AND sequence = ?")) &&
               (query.addBindValue(serial), query.addBindValue(origin),
                query.addBindValue(ref.sequence - 1), query.exec()) &&
               query.next()) {
        evidence.previousLink = query.value(0).toByteArray();
        query.finish();
    }

    query.setForwardOnly(true);
    ok = query.prepare(QStringLiteral(
        "SELECT datumzeit, nummer, kanal, body FROM castrations WHERE serial = ? AND origin = ?"
        " AND readout = ? UNION ALL SELECT datumzeit, nummer, kanal, body FROM castration_claims"
        " WHERE serial = ? AND origin = ? AND readout = ? ORDER BY datumzeit, nummer, kanal"));
    for (int i = 0; ok && i < 2; ++i) {
        query.addBindValue(serial);
        query.addBindValue(origin);
        query.addBindValue(ref.sequence);
    }
    ok = ok && query.exec();
    while (ok && query.next()) {
        evidence.castrations.push_back({query.value(0).toString(), query.value(1).toLongLong(),
                                        query.value(2).toLongLong(), query.value(3).toByteArray()});
    }
    query.finish();
    ok =
        ok && query.prepare(QStringLiteral(
                  "SELECT datum, nummer, zstand, anzahl, anzahl_known, body FROM daily"
                  " WHERE serial = ? AND origin = ? AND readout = ? UNION ALL SELECT datum, nummer,"
                  " zstand, anzahl, anzahl_known, body FROM daily_replaced WHERE serial = ? AND"
                  " origin = ? AND readout = ? ORDER BY datum"));
    for (int i = 0; ok && i < 2; ++i) {
        query.addBindValue(serial);
        query.addBindValue(origin);
        query.addBindValue(ref.sequence);
    }
    ok = ok && query.exec();
    while (ok && query.next()) {
        evidence.daily.push_back({query.value(0).toString(), query.value(1).toLongLong(),
                                  query.value(2).toLongLong(), query.value(3).toLongLong(),
                                  query.value(4).toInt() != 0, query.value(5).toByteArray()});
    }
    query.finish();
    ok = ok &&
         query.prepare(QStringLiteral(
             "SELECT log_kind, nummer, datum, body FROM unreadable WHERE serial = ? AND"
             " origin = ? AND readout = ? ORDER BY log_kind, nummer")) &&
         (query.addBindValue(serial), query.addBindValue(origin), query.addBindValue(ref.sequence),
          query.exec());
    while (ok && query.next()) {
        evidence.unreadable.push_back({query.value(0).toString(), query.value(1).toLongLong(),
                                       query.value(2).toString(), query.value(3).toByteArray()});
    }
    query.finish();
    return ok ? ArchiveOutcome{} : Fail(query);
}

ArchiveOutcome SqliteArchive::Receive(const ReadOutEvidence& evidence) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const ArchivedReadOut& r = evidence.readOut;
    const QString origin = StoredOrigin(r.origin);
    const QString self = SubjectName();
    if (const QSqlError begun = BeginWrite(); begun.isValid()) {
        return Fail(begun);
    }
    QSqlQuery query(db_);
    const auto failed = [&] {
        const ArchiveOutcome outcome = Fail(query);
        db_.rollback();
        return outcome;
    };
    int end = 0;
    QByteArray endLink;
    if (!ChainEnd(query, r.serial, origin, end, endLink)) {
        return failed();
    }
    if (r.sequence <= end) {
        QByteArray held;
        if (!query.prepare(QStringLiteral("SELECT link FROM readouts WHERE serial = ? AND"
                                          " origin = ? AND sequence = ?"))) {
            return failed();
        }
        query.addBindValue(r.serial);
        query.addBindValue(origin);
        query.addBindValue(r.sequence);
        if (!query.exec()) {
            return failed();
        }
        const bool found = query.next();
        held = found ? query.value(0).toByteArray() : QByteArray();
        query.finish();
        db_.rollback();
        if (found && held == r.link) {
            return {};
        }
        return Refused(found ? Refusal::Conflict : Refusal::Gap, r, self);
    }
    if (r.sequence != end + 1) {
        db_.rollback();
        return Refused(Refusal::Gap, r, self);
    }
    if (evidence.previousLink != endLink) {
        db_.rollback();
        return Refused(Refusal::Conflict, r, self);
    }
    if (EvidenceLink(endLink, evidence) != r.link) {
        db_.rollback();
        return Refused(Refusal::Mismatch, r, self);
    }

    // Castrations this archive holds already are the read-out's claims; the others it stores.
    QString earliest;
    QString latest;
    for (const StoredCastration& c : evidence.castrations) {
        if (!c.datumZeit.isEmpty() && (earliest.isEmpty() || c.datumZeit < earliest)) {
            earliest = c.datumZeit;
        }
        latest = std::max(latest, c.datumZeit);
    }
    QSet<QString> held;
    if (!HeldCastrations(query, r.serial, earliest, latest, held)) {
        return failed();
    }
    std::vector<StoredCastration> fresh;
    std::vector<const StoredCastration*> claims;
    for (const StoredCastration& c : evidence.castrations) {
        const QString key = RecordKey(c.datumZeit, c.nummer, c.kanal);
        if (held.contains(key)) {
            claims.push_back(&c);
        } else {
            held.insert(key);
            fresh.push_back(c);
        }
    }
    if (!InsertCastrations(query, r.serial, origin, r.sequence, fresh)) {
        return failed();
    }
    for (const StoredCastration* c : claims) {
        if (!query.prepare(QStringLiteral(
                "INSERT INTO castration_claims (serial, origin, readout, datumzeit, nummer, kanal,"
                " body) VALUES (?, ?, ?, ?, ?, ?, ?)"))) {
            return failed();
        }
        query.addBindValue(r.serial);
        query.addBindValue(origin);
        query.addBindValue(r.sequence);
        query.addBindValue(Text(c->datumZeit));
        query.addBindValue(qint64(c->nummer));
        query.addBindValue(qint64(c->kanal));
        query.addBindValue(c->body);
        if (!query.exec()) {
            return failed();
        }
    }

    // Each daily version stands or stays beside the one that does.
    const DailyVersionRank incomingKnown{true, r.readOut.pcTime, r.Ref()};
    QString newFirst;
    QString newLast;
    int newDays = 0;
    for (const StoredDaily& d : evidence.daily) {
        if (!query.prepare(QStringLiteral(
                "SELECT d.anzahl_known, d.origin, d.readout, r.pc_time FROM daily AS d LEFT JOIN"
                " readouts AS r ON r.serial = d.serial AND r.origin = d.origin AND"
                " r.sequence = d.readout WHERE d.serial = ? AND d.datum = ?"))) {
            return failed();
        }
        query.addBindValue(r.serial);
        query.addBindValue(d.datum);
        if (!query.exec()) {
            return failed();
        }
        const bool current = query.next();
        DailyVersionRank standing;
        if (current) {
            standing = {query.value(0).toInt() != 0,
                        ReadOutPcTimeFromText(query.value(3).toString()),
                        {NamedOrigin(query.value(1).toString()), query.value(2).toInt()}};
        }
        query.finish();
        DailyVersionRank incoming = incomingKnown;
        incoming.known = d.anzahlKnown;
        const bool stands = !current || StandsOver(incoming, standing);
        if (current && stands &&
            !(query.prepare(QStringLiteral(
                  "INSERT INTO daily_replaced (serial, datum, origin, readout, nummer, zstand,"
                  " anzahl, anzahl_known, body) SELECT serial, datum, origin, readout, nummer,"
                  " zstand, anzahl, anzahl_known, body FROM daily WHERE serial = ? AND"
                  " datum = ?")) &&
              (query.addBindValue(r.serial), query.addBindValue(d.datum), query.exec()) &&
              query.prepare(QStringLiteral("DELETE FROM daily WHERE serial = ? AND datum = ?")) &&
              (query.addBindValue(r.serial), query.addBindValue(d.datum), query.exec()))) {
            return failed();
        }
        if (!query.prepare(
                stands ? QStringLiteral("INSERT INTO daily (serial, datum, nummer, zstand, anzahl,"
                                        " anzahl_known, body, origin, readout)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       : QStringLiteral("INSERT INTO daily_replaced (serial, datum, nummer, zstand,"
                                        " anzahl, anzahl_known, body, origin, readout)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
            return failed();
        }
        query.addBindValue(r.serial);
        query.addBindValue(d.datum);
        query.addBindValue(qint64(d.nummer));
        query.addBindValue(qint64(d.zstand));
        query.addBindValue(qint64(d.anzahl));
        query.addBindValue(d.anzahlKnown ? 1 : 0);
        query.addBindValue(d.body);
        query.addBindValue(origin);
        query.addBindValue(r.sequence);
        if (!query.exec()) {
            return failed();
        }
        if (!current) {
            ++newDays;
            Widen(newFirst, newLast, d.datum);
        }
    }
    if (!AddToMachine(query, r.serial, newFirst, newLast, 0, newDays) ||
        !InsertUnreadable(query, r.serial, origin, r.sequence, evidence.unreadable) ||
        !InsertReadOut(query, r.serial, origin, r.sequence, r.readOut, r.link)) {
        return failed();
    }
    if (const QSqlError error = Commit(); error.isValid()) {
        const ArchiveOutcome outcome = Fail(error);
        db_.rollback();
        return outcome;
    }
    Checkpoint();
    ArchiveOutcome outcome;
    outcome.added = int(fresh.size()) + newDays;
    outcome.readOut = r.sequence;
    return outcome;
}

ArchiveOutcome SqliteArchive::NotesAfter(const QString& serial, const QString& origin,
                                         int64_t after, std::vector<NoteEntry>& notes) {
    notes.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const QString stored = StoredOrigin(origin);
    QSqlQuery query(db_);
    const bool ok =
        query.prepare(stored.isEmpty()
                          ? QStringLiteral("SELECT id, datum, note, user_name, computer, written"
                                           " FROM notes WHERE serial = ? AND origin = ? AND id > ?"
                                           " ORDER BY id")
                          : QStringLiteral("SELECT origin_number, datum, note, user_name, computer,"
                                           " written FROM notes WHERE serial = ? AND origin = ? AND"
                                           " origin_number > ? ORDER BY origin_number")) &&
        (query.addBindValue(serial), query.addBindValue(stored), query.addBindValue(qint64(after)),
         query.exec());
    if (!ok) {
        return Fail(query);
    }
    while (query.next()) {
        notes.push_back(
            {serial,
             origin,
             query.value(0).toLongLong(),
             {QDate::fromString(query.value(1).toString(), store::DateFormat),
              query.value(2).toString(), query.value(3).toString(), query.value(4).toString(),
              ReadOutPcTimeFromText(query.value(5).toString())}});
    }
    return {};
}

ArchiveOutcome SqliteArchive::ReceiveNotes(const std::vector<NoteEntry>& notes) {
    if (notes.empty()) {
        return {};
    }
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    if (const QSqlError begun = BeginWrite(); begun.isValid()) {
        return Fail(begun);
    }
    QSqlQuery query(db_);
    for (const NoteEntry& n : notes) {
        // The own notes are numbered by their id here and were written here.
        if (n.origin == origin_) {
            continue;
        }
        const bool ok =
            query.prepare(QStringLiteral(
                "INSERT OR IGNORE INTO notes (serial, datum, note, user_name, computer, written,"
                " origin, origin_number) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")) &&
            (query.addBindValue(n.serial), query.addBindValue(DateKey(n.note.date)),
             query.addBindValue(Text(n.note.text)), query.addBindValue(Text(n.note.user)),
             query.addBindValue(Text(n.note.computer)),
             query.addBindValue(Text(ReadOutPcTimeText(n.note.written))),
             query.addBindValue(n.origin), query.addBindValue(qint64(n.number)), query.exec());
        if (!ok) {
            const ArchiveOutcome outcome = Fail(query);
            db_.rollback();
            return outcome;
        }
    }
    if (const QSqlError error = Commit(); error.isValid()) {
        const ArchiveOutcome outcome = Fail(error);
        db_.rollback();
        return outcome;
    }
    return {};
}

ArchiveOutcome SqliteArchive::HandoversAfter(const QString& serial, const QString& origin,
                                             int64_t after, std::vector<HandoverEntry>& handovers) {
    handovers.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const QString stored = StoredOrigin(origin);
    const QString number =
        stored.isEmpty() ? QStringLiteral("id") : QStringLiteral("origin_number");
    QSqlQuery query(db_);
    const bool ok =
        query.prepare(QStringLiteral("SELECT %1, farm, date_from, date_to, created, user_name,"
                                     " computer, readout, link, readout_origin FROM handovers"
                                     " WHERE serial = ? AND origin = ? AND %1 > ? ORDER BY %1")
                          .arg(number)) &&
        (query.addBindValue(serial), query.addBindValue(stored), query.addBindValue(qint64(after)),
         query.exec());
    if (!ok) {
        return Fail(query);
    }
    while (query.next()) {
        handovers.push_back(
            {origin,
             query.value(0).toLongLong(),
             {serial, query.value(1).toString(),
              QDate::fromString(query.value(2).toString(), store::DateFormat),
              QDate::fromString(query.value(3).toString(), store::DateFormat),
              ReadOutPcTimeFromText(query.value(4).toString()), query.value(5).toString(),
              query.value(6).toString(), query.value(7).toInt(), query.value(8).toByteArray(),
              NamedOrigin(query.value(9).toString())}});
    }
    return {};
}

ArchiveOutcome SqliteArchive::ReceiveHandovers(const std::vector<HandoverEntry>& handovers) {
    if (handovers.empty()) {
        return {};
    }
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    if (const QSqlError begun = BeginWrite(); begun.isValid()) {
        return Fail(begun);
    }
    QSqlQuery query(db_);
    for (const HandoverEntry& e : handovers) {
        // The own handovers are numbered by their id here and were written here.
        if (e.origin == origin_) {
            continue;
        }
        const Handover& h = e.handover;
        const bool ok =
            query.prepare(QStringLiteral(
                "INSERT OR IGNORE INTO handovers (serial, farm, date_from, date_to, created,"
                " user_name, computer, readout, link, readout_origin, origin, origin_number)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) &&
            (query.addBindValue(h.serial), query.addBindValue(Text(h.farm)),
             query.addBindValue(DateKey(h.from)), query.addBindValue(DateKey(h.to)),
             query.addBindValue(Text(ReadOutPcTimeText(h.created))),
             query.addBindValue(Text(h.user)), query.addBindValue(Text(h.computer)),
             query.addBindValue(h.readOut),
             query.addBindValue(h.link.isNull() ? QByteArray("") : h.link),
             query.addBindValue(StoredOrigin(h.readOutOrigin)), query.addBindValue(e.origin),
             query.addBindValue(qint64(e.number)), query.exec());
        if (!ok) {
            const ArchiveOutcome outcome = Fail(query);
            db_.rollback();
            return outcome;
        }
    }
    if (const QSqlError error = Commit(); error.isValid()) {
        const ArchiveOutcome outcome = Fail(error);
        db_.rollback();
        return outcome;
    }
    return {};
}

ArchiveOutcome SqliteArchive::SnapshotsAfter(const QString& serial, const QString& origin,
                                             int64_t after, std::vector<SnapshotEntry>& snapshots) {
    snapshots.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const QString stored = StoredOrigin(origin);
    std::vector<int64_t> numbers;
    const std::vector<ParamSnapshot> found = ReadSnapshots(
        QStringLiteral("SELECT id FROM param_snapshots WHERE serial = ? AND archive_origin = ? AND"
                       " CASE WHEN archive_origin = '' THEN id ELSE origin_number END > ?"),
        {serial, stored, qint64(after)}, &numbers);
    for (size_t i = 0; i < found.size(); ++i) {
        snapshots.push_back({origin, numbers[i], found[i]});
    }
    return {};
}

ArchiveOutcome SqliteArchive::ReceiveSnapshots(const std::vector<SnapshotEntry>& snapshots) {
    if (snapshots.empty()) {
        return {};
    }
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    if (const QSqlError begun = BeginWrite(); begun.isValid()) {
        return Fail(begun);
    }
    QSqlQuery query(db_);
    for (const SnapshotEntry& e : snapshots) {
        // The own snapshots are numbered by their id here and were taken here.
        if (e.origin == origin_) {
            continue;
        }
        const ParamSnapshot& p = e.snapshot;
        bool ok =
            query.prepare(QStringLiteral(
                "INSERT OR IGNORE INTO param_snapshots (serial, pc_time, computer, user_name,"
                " archive_origin, origin_number) VALUES (?, ?, ?, ?, ?, ?)")) &&
            (query.addBindValue(p.serial),
             query.addBindValue(Text(store::HistoryTimeText(p.taken.pcTime))),
             query.addBindValue(Text(p.taken.computer)), query.addBindValue(Text(p.taken.user)),
             query.addBindValue(e.origin), query.addBindValue(qint64(e.number)), query.exec());
        // Held already: its values came with it.
        if (ok && query.numRowsAffected() == 1) {
            const qlonglong id = query.lastInsertId().toLongLong();
            ok = query.prepare(
                QStringLiteral("INSERT INTO param_values (snapshot, param, raw) VALUES (?, ?, ?)"));
            for (int i = 0; ok && i < ParamCount; ++i) {
                if (p.valid[size_t(i)]) {
                    query.addBindValue(id);
                    query.addBindValue(i);
                    query.addBindValue(p.raw[size_t(i)]);
                    ok = query.exec();
                }
            }
        }
        if (!ok) {
            const ArchiveOutcome outcome = Fail(query);
            db_.rollback();
            return outcome;
        }
    }
    if (const QSqlError error = Commit(); error.isValid()) {
        const ArchiveOutcome outcome = Fail(error);
        db_.rollback();
        return outcome;
    }
    return {};
}

ArchiveOutcome SqliteArchive::WritesAfter(const QString& serial, const QString& origin,
                                          int64_t after, std::vector<WriteEntry>& writes) {
    writes.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    std::vector<int64_t> numbers;
    const std::vector<ParamWrite> found =
        ReadWrites(QStringLiteral("serial = ? AND archive_origin = ? AND CASE WHEN archive_origin"
                                  " = '' THEN id ELSE origin_number END > ?"),
                   {serial, StoredOrigin(origin), qint64(after)}, &numbers);
    for (size_t i = 0; i < found.size(); ++i) {
        writes.push_back({origin, numbers[i], found[i]});
    }
    return {};
}

ArchiveOutcome SqliteArchive::ReceiveWrites(const std::vector<WriteEntry>& writes) {
    if (writes.empty()) {
        return {};
    }
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    if (const QSqlError begun = BeginWrite(); begun.isValid()) {
        return Fail(begun);
    }
    QSqlQuery query(db_);
    const auto optional = [](const std::optional<int32_t>& value) {
        return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
    };
    for (const WriteEntry& e : writes) {
        // The own writes are numbered by their id here and were sent from here.
        if (e.origin == origin_) {
            continue;
        }
        const ParamWrite& w = e.write;
        const bool ok =
            query.prepare(QStringLiteral(
                "INSERT OR IGNORE INTO param_writes (serial, pc_time, computer, user_name, origin,"
                " param, value_before, value_written, value_read_back, archive_origin,"
                " origin_number) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) &&
            (query.addBindValue(w.serial),
             query.addBindValue(Text(store::HistoryTimeText(w.written.pcTime))),
             query.addBindValue(Text(w.written.computer)), query.addBindValue(Text(w.written.user)),
             query.addBindValue(WriteOriginText(w.origin)), query.addBindValue(w.index),
             query.addBindValue(optional(w.before)), query.addBindValue(w.value),
             query.addBindValue(optional(w.readBack)), query.addBindValue(e.origin),
             query.addBindValue(qint64(e.number)), query.exec());
        if (!ok) {
            const ArchiveOutcome outcome = Fail(query);
            db_.rollback();
            return outcome;
        }
    }
    if (const QSqlError error = Commit(); error.isValid()) {
        const ArchiveOutcome outcome = Fail(error);
        db_.rollback();
        return outcome;
    }
    return {};
}

ArchiveOutcome SqliteArchive::FarmsAfter(const QString& serial, const QString& origin,
                                         int64_t after, std::vector<FarmEntry>& farms) {
    farms.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    std::vector<FarmEntry> all;
    if (!ReadFarmEntries(query, serial, all)) {
        return Fail(query);
    }
    farms = FarmEntriesAfter(all, origin, after);
    return {};
}

ArchiveOutcome SqliteArchive::Farms(std::vector<FarmEntry>& farms) {
    farms.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    std::vector<FarmEntry> all;
    if (!ReadFarmEntries(query, QString(), all)) {
        return Fail(query);
    }
    farms = StandingFarms(all, QDateTime::currentDateTimeUtc());
    return {};
}

ArchiveOutcome SqliteArchive::ReceiveFarms(const std::vector<FarmEntry>& farms,
                                           QStringList& refused) {
    if (farms.empty()) {
        return {};
    }
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    if (const QSqlError begun = BeginWrite(); begun.isValid()) {
        return Fail(begun);
    }
    QSqlQuery query(db_);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const FarmEntry& f : farms) {
        std::vector<FarmEntry> held;
        bool ok = ReadFarmEntries(query, f.serial, held);
        const FarmTaking taking = TakeFarmEntry(held, f, now);
        if (ok && taking == FarmTaking::Refuse) {
            refused << FarmEntryRefusedMessage(f, SubjectName());
        } else if (ok && taking == FarmTaking::Take) {
            ok = InsertFarmEntry(query, f);
        }
        if (!ok) {
            const ArchiveOutcome outcome = Fail(query);
            db_.rollback();
            return outcome;
        }
    }
    if (const QSqlError error = Commit(); error.isValid()) {
        const ArchiveOutcome outcome = Fail(error);
        db_.rollback();
        return outcome;
    }
    return {};
}

ArchiveOutcome SqliteArchive::NoteServerHolds(const QString& server, ExchangeKind kind,
                                              const QString& serial, int64_t last) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    const bool ok =
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO server_marks (server, kind, serial,"
                                     " mark) VALUES (?, ?, ?, ?)")) &&
        (query.addBindValue(server), query.addBindValue(ExchangeKindText(kind)),
         query.addBindValue(serial), query.addBindValue(qint64(last)), query.exec()) &&
        query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO archive_info (key, value) VALUES ('server', ?)")) &&
        (query.addBindValue(server), query.exec());
    return ok ? ArchiveOutcome{} : Fail(query);
}

ArchiveOutcome SqliteArchive::NoteExchange(const QString& server, const QString& identity,
                                           bool whole) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    const auto note = [&](const char* key, const QString& value) {
        return query.prepare(QStringLiteral(
                   "INSERT OR REPLACE INTO archive_info (key, value) VALUES (?, ?)")) &&
               (query.addBindValue(QLatin1String(key)), query.addBindValue(value), query.exec());
    };
    const bool ok = whole ? note("server_whole", identity)
                          : note("server", server) && note("server_identity", identity);
    return ok ? ArchiveOutcome{} : Fail(query);
}

ArchiveOutcome SqliteArchive::Pending(PendingCount& pending, const QString& identity) {
    pending = {};
    if (!open_) {
        if (const ArchiveOutcome opened = Open(); !open_) {
            return opened;
        }
    }
    QSqlQuery query(db_);
    const auto info = [&](const char* key) {
        const bool ok =
            query.prepare(QStringLiteral("SELECT value FROM archive_info WHERE key = ?")) &&
            (query.addBindValue(QLatin1String(key)), query.exec()) && query.next();
        const QString value = ok ? query.value(0).toString() : QString();
        query.finish();
        return value;
    };
    // The marks are of the server of the last exchange; what another server holds is not
    // known, and the read-outs of other archives that came from one server may lack on another.
    const bool sameServer = identity.isEmpty() || info("server_identity") == identity;
    const bool othersHeld = identity.isEmpty() || info("server_whole") == identity;
    const auto count = [&](const QString& sql, ExchangeKind kind, int64_t& into) {
        const bool ok = query.prepare(sql) &&
                        (!sameServer || (query.addBindValue(ExchangeKindText(kind)), true)) &&
                        query.exec() && query.next();
        into = ok ? query.value(0).toLongLong() : 0;
        query.finish();
        return ok;
    };
    const auto after = [&](const char* originColumn, const char* numberColumn) {
        const QString origin = QString::fromLatin1(originColumn);
        const QString own =
            sameServer
                ? QString::fromLatin1(numberColumn) +
                      QStringLiteral(
                          " > coalesce((SELECT mark FROM server_marks AS m WHERE m.server ="
                          " coalesce((SELECT value FROM archive_info WHERE key = 'server'), '')"
                          " AND m.kind = ? AND m.serial = t.serial), 0)")
                : QStringLiteral("1");
        return QStringLiteral("(") + origin + QStringLiteral(" = '' AND ") + own +
               QStringLiteral(")") +
               (othersHeld ? QString()
                           : QStringLiteral(" OR ") + origin + QStringLiteral(" <> ''"));
    };
    const bool ok =
        count(QStringLiteral("SELECT count(*) FROM readouts AS t WHERE ") +
                  after("origin", "sequence"),
              ExchangeKind::ReadOuts, pending.readOuts) &&
        count(QStringLiteral("SELECT count(*) FROM notes AS t WHERE ") + after("origin", "id"),
              ExchangeKind::Notes, pending.notes) &&
        count(QStringLiteral("SELECT count(*) FROM handovers AS t WHERE ") + after("origin", "id"),
              ExchangeKind::Handovers, pending.handovers) &&
        count(QStringLiteral("SELECT count(*) FROM param_snapshots AS t WHERE ") +
                  after("archive_origin", "id"),
              ExchangeKind::Snapshots, pending.snapshots) &&
        count(QStringLiteral("SELECT count(*) FROM param_writes AS t WHERE ") +
                  after("archive_origin", "id"),
              ExchangeKind::Writes, pending.writes);
    return ok ? ArchiveOutcome{} : Fail(query);
}

}  // namespace kv4100
