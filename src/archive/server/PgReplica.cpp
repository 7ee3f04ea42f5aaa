// The exchange of the server archive with the laptops' archives, and the one place that stores a
// read-out with its records on the server.

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <map>

#include "archive/DailyVersions.h"
#include "archive/StoreKeys.h"
#include "archive/UnreadableRecords.h"
#include "archive/server/PgArchive.h"

namespace kv4100 {
namespace {

using store::DateKey;
using store::FromUtcText;
using store::RecordKey;
using store::RowsPerStatement;
using store::UtcText;
using store::ValueRows;
using store::Widen;

// A null QString would be bound as SQL NULL, and a comparison with NULL matches no row. Turning it
// into an empty string keeps "no value" as '' in the tables, which the queries here test for, as
// in datumzeit = ''.
QString Text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// Another laptop's transaction on the same rows: a key taken at the same moment, a deadlock, a
// serialization failure. Running the work again settles it.
bool IsContention(const QString& sqlState) {
    // In this order the codes are PostgreSQL's unique violation, detected deadlock and
    // serialization failure.
    return sqlState == u"23505" || sqlState == u"40P01" || sqlState == u"40001";
}

// Puts the messages of this unit under the translation context "PgArchive", so that tr() looks
// them up there.
struct ReplicaText {
    Q_DECLARE_TR_FUNCTIONS(PgArchive)
};

}  // namespace

// Runs the work once, and a second time if the first run failed through contention; the second
// outcome is returned whatever it is. The work therefore has to begin its own transaction and
// reset its own counters and lists on each run. A refusal is a decision about the data and is not
// tried again. The choice rests on lastSqlState_, so a failure that did not come from a statement
// must not leave an old contention code standing there.
ArchiveOutcome PgArchive::Retrying(const std::function<ArchiveOutcome()>& work) {
    ArchiveOutcome outcome = work();
    if (!outcome.ok && !outcome.refused && IsContention(lastSqlState_)) {
        outcome = work();
    }
    return outcome;
}

// Locks the chain of one machine and origin until the transaction ends, and returns its last
// sequence and link. The insert comes first because FOR UPDATE can lock only a row that exists;
// without it two first read-outs could pass side by side. A new chain yields sequence 0 and
// FirstPreviousLink(), so Receive then accepts sequence 1 and nothing higher. On failure the two
// output values are left as they were.
bool PgArchive::LockChain(QSqlQuery& query, const QString& serial, const QString& origin,
                          int& sequence, QByteArray& link) {
    // addBindValue returns nothing, so the binds are strung together with the comma operator and a
    // bracket has the value of its last expression, the exec(). If a prepare fails, && skips the
    // rest and the query still carries that error for the caller.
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

// Adds the keys of the machine's castrations between two date-times, both ends included, to the
// set without clearing it. The bounds are compared as text. Records with an empty datumzeit lie in
// no span and are fetched whatever the bounds are, otherwise they would look as if the server did
// not hold them. The keys come from RecordKey, as in StoreEvidence, so the two can be compared.
bool PgArchive::HeldCastrations(QSqlQuery& query, const QString& serial, const QString& earliest,
                                const QString& latest, QSet<QString>& held) {
    if (!query.prepare(
            QStringLiteral("SELECT datumzeit, nummer, kanal FROM castrations WHERE serial = ? AND"
                           " (datumzeit = '' OR (datumzeit >= ? AND datumzeit <= ?))"))) {
        return false;
    }
    query.addBindValue(serial);
    query.addBindValue(Text(earliest));
    query.addBindValue(Text(latest));
    if (!query.exec()) {
        return false;
    }
    while (query.next()) {
        held.insert(RecordKey(query.value(0).toString(), query.value(1).toLongLong(),
                              query.value(2).toLongLong()));
    }
    return true;
}

// Finds which of the given numbers the server already has for this machine and log, be it as a
// record or as an unreadable one. The numbers travel as one array literal, for example {3,7,12},
// so the statement has the same five placeholders however many there are. An empty set is answered
// without a query. Found numbers are added to the set the caller passes in.
bool PgArchive::HeldNumbers(QSqlQuery& query, const QString& serial, ReadOutLog log,
                            const QSet<int64_t>& numbers, QSet<int64_t>& held) {
    if (numbers.isEmpty()) {
        return true;
    }
    QStringList list;
    for (const int64_t n : numbers) {
        list << QString::number(n);
    }
    // A table name cannot be a bound value, so it is put into the SQL text; it is one of these two
    // literals.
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

// A null serial reads the entries of every machine, while an empty one reads those stored under
// ''. A caller that means one machine must therefore not pass null, which is why FarmsAfter sends
// its serial through Text(). Within a machine the entries come in the order of their ids, and they
// are appended to the vector.
bool PgArchive::ReadFarmEntries(QSqlQuery& query, const QString& serial,
                                std::vector<FarmEntry>& entries) {
    const bool ok =
        query.prepare(serial.isNull()
                          ? QStringLiteral("SELECT id, serial, farm, entered, origin, origin_number"
                                           " FROM farm_entries ORDER BY serial, id")
                          : QStringLiteral("SELECT id, serial, farm, entered, origin, origin_number"
                                           " FROM farm_entries WHERE serial = ? ORDER BY id")) &&
        (serial.isNull() || (query.addBindValue(serial), true)) && query.exec();
    while (ok && query.next()) {
        entries.push_back({query.value(1).toString(), query.value(2).toString(),
                           FromUtcText(query.value(3).toString()), query.value(4).toString(),
                           query.value(5).toLongLong(), query.value(0).toLongLong()});
    }
    return ok;
}

// The server's clock decides which entries it takes, not the laptop's.
bool PgArchive::ServerNow(QSqlQuery& query, QDateTime& now) {
    // In PostgreSQL now() is the start of the transaction, so work inside one transaction gets one
    // and the same instant however long it runs. Formatting it as UTC text, for example
    // 2024-03-05T14:07:09Z, keeps the session's time zone out of the result.
    if (!query.exec(QStringLiteral(
            "SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')")) ||
        !query.next()) {
        return false;
    }
    now = FromUtcText(query.value(0).toString());
    return now.isValid();
}

// Adds to the machine's totals and widens its span, creating the row if needed. The two counts are
// increments: passing records the server already held would count them twice. It belongs in the
// transaction that stores those records, so that totals and rows cannot drift apart.
bool PgArchive::AddToMachine(QSqlQuery& query, const QString& serial, const QString& first,
                             const QString& last, qint64 castrations, qint64 daily) {
    // An empty first means "no date yet" but sorts before any date, so the CASE treats it apart.
    // With '' stored and 2024-03-05 coming in, 2024-03-05 is taken; with 2024-03-05 stored and ''
    // coming in, the stored date stays. For last, greatest() is enough, because '' loses against
    // any date.
    if (!query.prepare(QStringLiteral(
            "INSERT INTO machines (serial, first, last, castrations, daily) VALUES (?, ?, ?, ?, ?)"
            " ON CONFLICT (serial) DO UPDATE SET first = CASE WHEN machines.first = '' OR"
            " (excluded.first <> '' AND excluded.first < machines.first) THEN excluded.first"
            " ELSE machines.first END, last = greatest(machines.last, excluded.last),"
            " castrations = machines.castrations + excluded.castrations,"
            " daily = machines.daily + excluded.daily"))) {
        return false;
    }
    query.addBindValue(serial);
    query.addBindValue(Text(first));
    query.addBindValue(Text(last));
    query.addBindValue(castrations);
    query.addBindValue(daily);
    return query.exec();
}

// Returns the highest number of this archive's origin plus one, or 1 if it has none; on failure
// the number is 0. The count runs over the origin as a whole and not per machine. Two callers
// reading at the same time would get the same number, so the caller must hold a lock first, as
// AddOwn does.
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

// Opens the connection if needed, then runs the work between Begin and Commit. The work must send
// its statements through the query it is given, because that query is handed to Fail when it
// returns false. It must not commit by itself. There is no second run on contention here, unlike
// in the callers of Retrying.
ArchiveOutcome PgArchive::InOneTransaction(const std::function<bool(QSqlQuery&)>& work) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    if (const ArchiveOutcome begun = Begin(); !begun.ok) {
        return begun;
    }
    QSqlQuery query(db_);
    if (!work(query)) {
        return Fail(query);
    }
    return Commit();
}

// Stores one entry of this archive's own under the next free number of its origin. The insert
// callback receives that number and must set stored to the count of rows it wrote. Lock, number
// and insert share one transaction, so a failed attempt does not use up a number.
ArchiveOutcome PgArchive::AddOwn(
    const QString& table, const QString& originColumn,
    const std::function<bool(QSqlQuery&, int64_t number, int& stored)>& insert) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    return Retrying([&]() -> ArchiveOutcome {
        if (const ArchiveOutcome begun = Begin(); !begun.ok) {
            return begun;
        }
        // Query, number and counter are created inside the lambda, so a second run starts afresh.
        // InsertNotes and InsertHandovers add to their counter, and a value left from the first
        // run would spoil the check for exactly one row.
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
        // An insert with ON CONFLICT DO NOTHING succeeds even when it writes no row, so the row
        // count is what shows that the number was already used. The rollback is done here by hand,
        // and the SQL state is cleared so that Retrying does not take an older code for
        // contention.
        if (stored != 1) {
            db_.rollback();
            inTransaction_ = false;
            lastSqlState_.clear();
            return Fail(ServerProblem::Other,
                        ReplicaText::tr("der Eintrag Nr. %1 wurde nicht gespeichert, die Nummer ist"
                                        " schon vergeben")
                            .arg(number));
        }
        return Commit();
    });
}

// Writes a read-out with everything it contains and moves its chain forward. The caller must have
// an open transaction, hold the chain through LockChain and have checked that the read-out
// continues it. A false return can leave rows already written, which only a rollback removes. The
// readouts row goes first because the other rows refer to its id. On success, added is the number
// of castrations and days new to the server; claims and changed daily versions do not count.
bool PgArchive::StoreEvidence(QSqlQuery& query, const ReadOutEvidence& evidence, int& added) {
    const ArchivedReadOut& a = evidence.readOut;
    const ReadOut& r = a.readOut;
    added = 0;
    if (!query.prepare(QStringLiteral(
            "INSERT INTO readouts (serial, origin, sequence, pc_time, pc_instant, device_time,"
            " computer, user_name, tool_version, log_kind, held, added, corrected, link)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"))) {
        return false;
    }
    query.addBindValue(a.serial);
    query.addBindValue(a.origin);
    query.addBindValue(a.sequence);
    // The PC time is stored twice: as the text that Evidence reads back, and as the instant
    // itself, which is NULL when the time is not valid.
    query.addBindValue(Text(ReadOutPcTimeText(r.pcTime)));
    query.addBindValue(r.pcTime.isValid() ? QVariant(r.pcTime) : QVariant());
    query.addBindValue(Text(ReadOutDeviceTimeText(r.deviceTime)));
    query.addBindValue(Text(r.computer));
    query.addBindValue(Text(r.user));
    query.addBindValue(Text(r.toolVersion));
    query.addBindValue(ReadOutLogText(r.log));
    query.addBindValue(r.held);
    query.addBindValue(r.added);
    query.addBindValue(r.corrected);
    query.addBindValue(a.link);
    if (!query.exec() || !query.next()) {
        return false;
    }
    const qint64 id = query.value(0).toLongLong();

    // The records the server did not hold are stored; it says which by returning them.
    QSet<QString> inserted;
    std::map<QString, std::array<int, 4>> perDay;
    QString first;
    QString last;
    const std::vector<StoredCastration>& records = evidence.castrations;
    // Rows are sent in batches with one statement per batch, the last one shorter: two and a half
    // batches' worth of records make two full statements and a half one.
    for (size_t start = 0; start < records.size(); start += RowsPerStatement) {
        const int rows = int(std::min<size_t>(RowsPerStatement, records.size() - start));
        // RETURNING lists the rows really inserted and leaves out those skipped by the conflict
        // clause. The database itself thus decides what was new, with no gap between looking and
        // writing in which another laptop could store the same record.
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
            // A record without a date-time is stored and counts in the machine's total through
            // inserted.size(), but it belongs to no day and must not widen the span.
            if (!dateTime.isEmpty()) {
                // The first ten characters of the date-time are the day. Slot 0 counts the day's
                // new castrations and slots 1 to 3 those of the matching kanal. Records with kanal
                // 2, 2 and 7 give {3, 0, 2, 0}: the 7 raises the total alone, so the kanal counts
                // need not add up to it.
                std::array<int, 4>& day = perDay[dateTime.left(10)];
                ++day[0];
                if (kanal >= 1 && kanal <= 3) {
                    ++day[size_t(kanal)];
                }
                Widen(first, last, dateTime);
            }
        }
    }
    // What the insert did not return was already on the server under another read-out. This
    // read-out's own copy, body included, goes to castration_claims, so that Evidence can later
    // give back the read-out complete. The pointers refer to the evidence's own vector, which
    // stays unchanged during the call.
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
    // Only newly inserted records were counted, so adding to the stored day counts a record once,
    // however many laptops bring it. Gathering the counts per day first is also required by
    // PostgreSQL: one INSERT with DO UPDATE may not touch the same row twice.
    std::vector<std::pair<QString, std::array<int, 4>>> days(perDay.begin(), perDay.end());
    for (size_t start = 0; start < days.size(); start += RowsPerStatement) {
        const int rows = int(std::min<size_t>(RowsPerStatement, days.size() - start));
        if (!query.prepare(
                QStringLiteral("INSERT INTO castration_days AS d (serial, datum, castrations,"
                               " kanal1, kanal2, kanal3) VALUES ") +
                ValueRows(rows, 6) +
                QStringLiteral(
                    " ON CONFLICT (serial, datum) DO UPDATE SET castrations = d.castrations +"
                    " excluded.castrations, kanal1 = d.kanal1 + excluded.kanal1, kanal2 ="
                    " d.kanal2 + excluded.kanal2, kanal3 = d.kanal3 + excluded.kanal3"))) {
            return false;
        }
        for (int i = 0; i < rows; ++i) {
            const auto& [date, counts] = days[start + size_t(i)];
            query.addBindValue(a.serial);
            query.addBindValue(date);
            // The four counts are bound in slot order, which has to stay that of the columns
            // castrations, kanal1, kanal2, kanal3.
            for (const int count : counts) {
                query.addBindValue(count);
            }
        }
        if (!query.exec()) {
            return false;
        }
    }
    // StoreDaily has to run before AddToMachine, since it supplies the number of new days and
    // widens first and last beyond what the castrations gave.
    int newDays = 0;
    if (!StoreDaily(query, evidence, id, newDays, first, last) ||
        !AddToMachine(query, a.serial, first, last, inserted.size(), newDays)) {
        return false;
    }
    // The test is true on failure: either the prepare fails, or the binds are made and the last
    // operand, the negated exec(), decides.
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
    // The chain's end moves in the same transaction as the rows. From then on the next read-out
    // must have this sequence plus one and name this link as its previous one.
    return query.prepare(QStringLiteral(
               "UPDATE chains SET sequence = ?, link = ? WHERE serial = ? AND origin = ?")) &&
           (query.addBindValue(a.sequence), query.addBindValue(a.link),
            query.addBindValue(a.serial), query.addBindValue(a.origin), query.exec());
}

// Sorts the read-out's daily versions against those that stand on the server. A day not held yet
// is inserted into daily; a version that outranks the standing one takes its place there; any
// other goes to daily_replaced. No version is dropped. Just the days new to the server count in
// newDays and widen first and last, because the others are already part of the machine's totals.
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
    // The lock has to name d alone: PostgreSQL does not allow FOR UPDATE on the nullable side of
    // an outer join. The LEFT JOIN keeps a day in the result even if its read-out is not found; an
    // inner join would make that day look new.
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
        // The rank is made of whether anzahl is known, the PC time of the read-out, and its origin
        // and sequence. The moment of arrival at the server is not part of it, so a laptop that
        // connects late gains nothing by that.
        const DailyVersionRank incoming{d.anzahlKnown, a.readOut.pcTime, a.Ref()};
        if (held == standing.end()) {
            fresh.push_back(&d);
            Widen(first, last, d.datum);
        } else if (StandsOver(incoming, held->second)) {
            standsNow.push_back(&d);
        } else {
            beside.push_back(&d);
        }
    }
    // Binds the eight values of one row. Their order must match the column list of the INSERT
    // below, and their number the 8 given to ValueRows.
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
    // Both tables take the same columns, so one loop serves both lists. There is no conflict
    // clause: if another transaction has taken a key meanwhile, the statement fails and the whole
    // work is rejected, instead of a version being passed over in silence.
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
        // The copy must come before the UPDATE, which overwrites the standing row. If read-out 4
        // stored a day and read-out 9 now outranks it, daily_replaced receives the row with
        // readout 4 and daily shows readout 9. Evidence for read-out 4 still finds its version,
        // and the number of days stays the same.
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

// Reports, for each machine and origin, the highest number the server holds of the given kind. The
// After methods take such a number as their lower limit. Only read-outs have a link; the other
// kinds select NULL in its place so that one loop can read the four columns.
ArchiveOutcome PgArchive::Ends(ExchangeKind kind, std::vector<ExchangeEnd>& ends) {
    ends.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    QString sql;
    switch (kind) {
        case ExchangeKind::ReadOuts:
            // LockChain creates a chain with sequence 0 before anything is stored in it; such a
            // row is no end to report.
            sql = QStringLiteral(
                "SELECT serial, origin, sequence, link FROM chains"
                " WHERE sequence > 0");
            break;
        case ExchangeKind::Notes:
        case ExchangeKind::Handovers:
        case ExchangeKind::Farms:
            sql = QStringLiteral(
                      "SELECT serial, origin, max(origin_number), NULL FROM %1"
                      " GROUP BY serial, origin")
                      .arg(kind == ExchangeKind::Notes       ? QStringLiteral("notes")
                           : kind == ExchangeKind::Handovers ? QStringLiteral("handovers")
                                                             : QStringLiteral("farm_entries"));
            break;
        case ExchangeKind::Snapshots:
        case ExchangeKind::Writes:
            // These two tables keep the origin in archive_origin, hence a statement of their own.
            sql = QStringLiteral(
                      "SELECT serial, archive_origin, max(origin_number), NULL FROM %1"
                      " GROUP BY serial, archive_origin")
                      .arg(kind == ExchangeKind::Snapshots ? QStringLiteral("param_snapshots")
                                                           : QStringLiteral("param_writes"));
            break;
    }
    if (!query.exec(sql)) {
        return Fail(query);
    }
    while (query.next()) {
        ends.push_back({query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toLongLong(), query.value(3).toByteArray()});
    }
    return {};
}

// Puts a read-out together again as it was received: head data, the link before it, and its
// records from all the tables among which StoreEvidence spread them. A sequence the server does
// not have is an error with its own message, not an empty result.
ArchiveOutcome PgArchive::Evidence(const QString& serial, const ReadOutRef& ref,
                                   ReadOutEvidence& evidence) {
    evidence = {};
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    if (!query.prepare(QStringLiteral(
            "SELECT id, pc_time, device_time, computer, user_name, tool_version, log_kind, held,"
            " added, corrected, link FROM readouts WHERE serial = ? AND origin = ? AND"
            " sequence = ?"))) {
        return Fail(query);
    }
    query.addBindValue(serial);
    query.addBindValue(ref.origin);
    query.addBindValue(ref.sequence);
    if (!query.exec()) {
        return Fail(query);
    }
    if (!query.next()) {
        return Fail(ServerProblem::Other,
                    ReplicaText::tr("Auslesung Nr. %1 von Gerät %2 fehlt auf dem Server")
                        .arg(QString::number(ref.sequence), serial));
    }
    const qint64 id = query.value(0).toLongLong();
    ArchivedReadOut& a = evidence.readOut;
    a.serial = serial;
    a.origin = ref.origin;
    a.sequence = ref.sequence;
    a.readOut.pcTime = ReadOutPcTimeFromText(query.value(1).toString());
    a.readOut.deviceTime = ReadOutDeviceTimeFromText(query.value(2).toString());
    a.readOut.computer = query.value(3).toString();
    a.readOut.user = query.value(4).toString();
    a.readOut.toolVersion = query.value(5).toString();
    a.readOut.log = ReadOutLogFromText(query.value(6).toString());
    a.readOut.held = query.value(7).toInt();
    a.readOut.added = query.value(8).toInt();
    a.readOut.corrected = query.value(9).toInt();
    a.link = query.value(10).toByteArray();
    // The first read-out of a chain has no row before it and builds on the fixed starting link.
    // For sequence 5 the link is taken from the row with sequence 4 of the same machine and
    // origin.
    evidence.previousLink = FirstPreviousLink();
    if (ref.sequence > 1) {
        if (!query.prepare(QStringLiteral("SELECT link FROM readouts WHERE serial = ? AND"
                                          " origin = ? AND sequence = ?")) ||
            (query.addBindValue(serial), query.addBindValue(ref.origin),
             query.addBindValue(ref.sequence - 1), !query.exec())) {
            return Fail(query);
        }
        if (query.next()) {
            evidence.previousLink = query.value(0).toByteArray();
        }
    }
    // A record is in castrations if this read-out brought it first, and in castration_claims if
    // the server held it already. Both parts are needed for the full set, and the sort makes one
    // list of them regardless of which table a row came from.
    const bool ok =
        query.prepare(QStringLiteral(
            "SELECT datumzeit, nummer, kanal, body FROM castrations WHERE readout = ? UNION ALL"
            " SELECT datumzeit, nummer, kanal, body FROM castration_claims WHERE readout = ?"
            " ORDER BY 1, 2, 3")) &&
        (query.addBindValue(id), query.addBindValue(id), query.exec());
    if (!ok) {
        return Fail(query);
    }
    while (query.next()) {
        evidence.castrations.push_back({query.value(0).toString(), query.value(1).toLongLong(),
                                        query.value(2).toLongLong(), query.value(3).toByteArray()});
    }
    // A version can move from daily to daily_replaced when a later read-out outranks it, but it
    // keeps its readout id. Looking in both tables finds it wherever it is now.
    if (!query.prepare(QStringLiteral(
            "SELECT datum, nummer, zstand, anzahl, anzahl_known, body FROM daily WHERE readout = ?"
            " UNION ALL SELECT datum, nummer, zstand, anzahl, anzahl_known, body FROM"
            " daily_replaced WHERE readout = ? ORDER BY 1")) ||
        (query.addBindValue(id), query.addBindValue(id), !query.exec())) {
        return Fail(query);
    }
    while (query.next()) {
        evidence.daily.push_back({query.value(0).toString(), query.value(1).toLongLong(),
                                  query.value(2).toLongLong(), query.value(3).toLongLong(),
                                  query.value(4).toBool(), query.value(5).toByteArray()});
    }
    if (!query.prepare(QStringLiteral("SELECT log_kind, nummer, datum, body FROM unreadable"
                                      " WHERE readout = ? ORDER BY 1, 2")) ||
        (query.addBindValue(id), !query.exec())) {
        return Fail(query);
    }
    while (query.next()) {
        evidence.unreadable.push_back({query.value(0).toString(), query.value(1).toLongLong(),
                                       query.value(2).toString(), query.value(3).toByteArray()});
    }
    return {};
}

// Takes a read-out only as the next link of its chain. Under the chain lock it checks the
// sequence, then the previous link, then the content, and stores after that. With the chain at 5,
// sequence 6 can be stored, 8 is refused as a gap, and 4 is compared with what is held. A laptop
// can send the same read-out again, for instance after a lost answer, without storing it twice.
ArchiveOutcome PgArchive::Receive(const ReadOutEvidence& evidence) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const ArchivedReadOut& r = evidence.readOut;
    const QString self = SubjectName();
    return Retrying([&]() -> ArchiveOutcome {
        if (const ArchiveOutcome begun = Begin(); !begun.ok) {
            return begun;
        }
        QSqlQuery query(db_);
        int end = 0;
        QByteArray endLink;
        if (!LockChain(query, r.serial, r.origin, end, endLink)) {
            return Fail(query);
        }
        // The rollback also removes the chain row that LockChain may just have inserted, so a
        // refused first read-out leaves no trace. It ends the transaction without Commit, so
        // inTransaction_ has to be reset here.
        const auto refuse = [&](Refusal refusal) {
            db_.rollback();
            inTransaction_ = false;
            return Refused(refusal, r, self);
        };
        if (r.sequence <= end) {
            const bool ok = query.prepare(QStringLiteral(
                                "SELECT link FROM readouts WHERE serial = ? AND origin = ? AND"
                                " sequence = ?")) &&
                            (query.addBindValue(r.serial), query.addBindValue(r.origin),
                             query.addBindValue(r.sequence), query.exec());
            if (!ok) {
                return Fail(query);
            }
            const bool found = query.next();
            // The same link at the same sequence means the server has this read-out: success with
            // nothing added. Another link there means two different read-outs claim one place, a
            // conflict. A missing row below the chain's end is reported as a gap.
            if (found && query.value(0).toByteArray() == r.link) {
                db_.rollback();
                inTransaction_ = false;
                return ArchiveOutcome{};
            }
            return refuse(found ? Refusal::Conflict : Refusal::Gap);
        }
        if (r.sequence != end + 1) {
            return refuse(Refusal::Gap);
        }
        // The sequence fits, but the sender builds on a different predecessor than the server
        // holds, so the two chains have parted.
        if (evidence.previousLink != endLink) {
            return refuse(Refusal::Conflict);
        }
        // The link is computed anew from the server's own end link and the evidence received, and
        // must equal the one the read-out carries. This has to happen before storing, because
        // later read-outs build on the stored link.
        if (EvidenceLink(endLink, evidence) != r.link) {
            return refuse(Refusal::Mismatch);
        }
        int added = 0;
        if (!StoreEvidence(query, evidence, added)) {
            return Fail(query);
        }
        if (const ArchiveOutcome committed = Commit(); !committed.ok) {
            return committed;
        }
        return {true, QString(), added, 0, r.sequence};
    });
}

// Returns the notes of one machine and origin with a number above the given one, in ascending
// order. With after = 7 the list starts at 8 or the next number present; the entry 7 itself is
// left out.
ArchiveOutcome PgArchive::NotesAfter(const QString& serial, const QString& origin, int64_t after,
                                     std::vector<NoteEntry>& notes) {
    notes.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    const bool ok =
        query.prepare(QStringLiteral(
            "SELECT origin_number, datum, note, user_name, computer, written FROM notes WHERE"
            " serial = ? AND origin = ? AND origin_number > ? ORDER BY origin_number")) &&
        (query.addBindValue(serial), query.addBindValue(origin), query.addBindValue(qint64(after)),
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

// Stores the notes in one transaction: either the whole list is through or none of it. Notes the
// server already has are skipped and do not make the call fail, so a list may be sent again. The
// count of stored rows is not passed on.
ArchiveOutcome PgArchive::ReceiveNotes(const std::vector<NoteEntry>& notes) {
    if (notes.empty()) {
        return {};
    }
    int stored = 0;
    return InOneTransaction([&](QSqlQuery& query) { return InsertNotes(query, notes, stored); });
}

// The statement is prepared once and run per note, so each round has to bind the nine values again
// in column order. The counter is increased, not set, and the caller starts it at 0. A note whose
// origin and number are already present affects no row and leaves the counter as it is, which
// AddOwn can use to detect a number already taken.
bool PgArchive::InsertNotes(QSqlQuery& query, const std::vector<NoteEntry>& notes, int& stored) {
    if (!query.prepare(QStringLiteral(
            "INSERT INTO notes (serial, datum, note, user_name, computer, written, written_at,"
            " origin, origin_number) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (origin, origin_number) DO NOTHING"))) {
        return false;
    }
    for (const NoteEntry& n : notes) {
        query.addBindValue(n.serial);
        query.addBindValue(DateKey(n.note.date));
        query.addBindValue(Text(n.note.text));
        query.addBindValue(Text(n.note.user));
        query.addBindValue(Text(n.note.computer));
        query.addBindValue(Text(ReadOutPcTimeText(n.note.written)));
        query.addBindValue(n.note.written.isValid() ? QVariant(n.note.written) : QVariant());
        query.addBindValue(n.origin);
        query.addBindValue(qint64(n.number));
        if (!query.exec()) {
            return false;
        }
        stored += query.numRowsAffected();
    }
    return true;
}

ArchiveOutcome PgArchive::HandoversAfter(const QString& serial, const QString& origin,
                                         int64_t after, std::vector<HandoverEntry>& handovers) {
    handovers.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    const bool ok =
        query.prepare(QStringLiteral(
            "SELECT origin_number, farm, date_from, date_to, created, user_name, computer,"
            " readout, link, readout_origin FROM handovers WHERE serial = ? AND origin = ? AND"
            " origin_number > ? ORDER BY origin_number")) &&
        (query.addBindValue(serial), query.addBindValue(origin), query.addBindValue(qint64(after)),
         query.exec());
    if (!ok) {
        return Fail(query);
    }
    while (query.next()) {
        // An entry carries two origins: the outer one belongs to the handover's own number, while
        // the last field belongs to the read-out the handover names. They may differ.
        handovers.push_back(
            {origin,
             query.value(0).toLongLong(),
             {serial, query.value(1).toString(),
              QDate::fromString(query.value(2).toString(), store::DateFormat),
              QDate::fromString(query.value(3).toString(), store::DateFormat),
              ReadOutPcTimeFromText(query.value(4).toString()), query.value(5).toString(),
              query.value(6).toString(), query.value(7).toInt(), query.value(8).toByteArray(),
              query.value(9).toString()}});
    }
    return {};
}

// Works as ReceiveNotes does: one transaction, with entries already held passed over.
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
    if (!query.prepare(QStringLiteral(
            "INSERT INTO handovers (serial, farm, date_from, date_to, created, created_at,"
            " user_name, computer, readout, link, readout_origin, origin, origin_number)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (origin, origin_number) DO NOTHING"))) {
        return false;
    }
    for (const HandoverEntry& e : handovers) {
        const Handover& h = e.handover;
        query.addBindValue(h.serial);
        query.addBindValue(Text(h.farm));
        query.addBindValue(DateKey(h.from));
        query.addBindValue(DateKey(h.to));
        query.addBindValue(Text(ReadOutPcTimeText(h.created)));
        query.addBindValue(h.created.isValid() ? QVariant(h.created) : QVariant());
        query.addBindValue(Text(h.user));
        query.addBindValue(Text(h.computer));
        query.addBindValue(h.readOut);
        // Serves the same purpose as Text(): a null array would be bound as NULL, while an empty
        // one is stored as an empty value.
        query.addBindValue(h.link.isNull() ? QByteArray("") : h.link);
        query.addBindValue(Text(h.readOutOrigin));
        query.addBindValue(e.origin);
        query.addBindValue(qint64(e.number));
        if (!query.exec()) {
            return false;
        }
        stored += query.numRowsAffected();
    }
    return true;
}

// Reads the machine's entries of all origins and lets FarmEntriesAfter pick those of the given
// origin and number.
ArchiveOutcome PgArchive::FarmsAfter(const QString& serial, const QString& origin, int64_t after,
                                     std::vector<FarmEntry>& farms) {
    farms.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    std::vector<FarmEntry> all;
    if (!ReadFarmEntries(query, Text(serial), all)) {
        return Fail(query);
    }
    farms = FarmEntriesAfter(all, origin, after);
    return {};
}

ArchiveOutcome PgArchive::Farms(std::vector<FarmEntry>& farms) {
    farms.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    std::vector<FarmEntry> all;
    QDateTime now;
    // The null serial asks ReadFarmEntries for every machine. Which entries stand is then judged
    // by the server's time, so two laptops with different clocks are measured against the same
    // one.
    if (!ServerNow(query, now) || !ReadFarmEntries(query, QString(), all)) {
        return Fail(query);
    }
    farms = StandingFarms(all, now);
    return {};
}

// Decides entry by entry whether to take a farm. A refused entry does not stop the others; its
// message goes to the refused list and the call still succeeds. A database error, in contrast,
// fails the whole list.
ArchiveOutcome PgArchive::ReceiveFarms(const std::vector<FarmEntry>& farms, QStringList& refused) {
    if (farms.empty()) {
        return {};
    }
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const QString self = SubjectName();
    return Retrying([&]() -> ArchiveOutcome {
        if (const ArchiveOutcome begun = Begin(); !begun.ok) {
            return begun;
        }
        QSqlQuery query(db_);
        QDateTime now;
        if (!ServerNow(query, now)) {
            return Fail(query);
        }
        // Collected per run and handed over after the commit. If the messages went straight into
        // refused, a second run by Retrying would list them twice.
        QStringList notTaken;
        for (const FarmEntry& f : farms) {
            // One machine's entries are taken one laptop after the other.
            std::vector<FarmEntry> held;
            // The entries are read again for each one to be taken, after the lock is held, so the
            // check sees what was inserted earlier in this loop for the same machine. Taking a
            // lock this transaction already has does not block. Two laptops naming machines in
            // opposite order can deadlock; PostgreSQL then ends one of them with 40P01, which
            // Retrying runs again.
            bool ok =
                query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))")) &&
                (query.addBindValue(QStringLiteral("farm_entries/") + f.serial), query.exec()) &&
                ReadFarmEntries(query, f.serial, held);
            // If reading failed there is nothing to judge. AlreadyStands is then a mere filler
            // that leads into neither branch, and the test of ok below reports the error. For an
            // entry that really stands already, it means that neither a row nor a message is
            // produced.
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
        if (const ArchiveOutcome committed = Commit(); !committed.ok) {
            return committed;
        }
        refused << notTaken;
        return ArchiveOutcome{};
    });
}

}  // namespace kv4100
