/*
 * Keeps the archive of a machine on a PostgreSQL server through Qt's QPSQL driver. The connection
 * is made on demand: writers pass NeedsOrigin and the readers here EnsureOpen or the engine's own
 * ReadOuts, and both gates lead to Open, which connects and then checks the schema. A merge works
 * inside one transaction: it takes the end of the chain for serial and origin_, compares the
 * download with the rows held, stores the difference as the next read-out and commits. Notes,
 * complications, farm entries and handovers go through AddOwn, which hands each its number. Errors
 * end in Fail, which keeps the problem for later queries and can mark the archive closed, so that
 * the next call connects anew.
 */
#include "server/PgArchive.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <map>

#include "archive/ArchiveRows.h"
#include "archive/MergeRules.h"
#include "archive/StoreKeys.h"
#include "archive/UnreadableRecords.h"

namespace kv4100 {
namespace {

using store::DateKey;
using store::PeriodEndKey;

// Qt keeps connections in a process-wide table, and adding a name twice replaces the earlier
// connection. The counter gives each archive its own name, from kv4100-server-0 upwards; relaxed
// order is enough because only uniqueness matters.
QString NextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("kv4100-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Gives the code here a tr() with the context PgArchive. Translations are looked up by that
// context, so changing it would leave the German source texts untranslated.
struct PgText {
    Q_DECLARE_TR_FUNCTIONS(PgArchive)
};

}  // namespace

// Only reserves the connection name; no driver is loaded and no server contacted until the first
// Open.
PgArchive::PgArchive(ServerAddress address, QString origin)
    : address_(std::move(address)), origin_(std::move(origin)), connection_(NextConnectionName()) {}

PgArchive::~PgArchive() {
    if (db_.isValid()) {
        db_.close();
    }
    // removeDatabase needs every handle to the connection gone, otherwise Qt warns that it is
    // still in use. Assigning an empty QSqlDatabase drops the one held here.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

ArchiveOutcome PgArchive::Fail(ServerProblem problem, const QString& detail) {
    problem_ = problem;
    detail_ = detail;
    // The SQLSTATE outlives this call only for the problem Other. The overload for QSqlError sets
    // it just before calling here, so a state that StatementProblem could turn into a named
    // problem is dropped again.
    if (problem != ServerProblem::Other) {
        lastSqlState_.clear();
    }
    // Qt may still take the connection for open after the server has gone. Clearing open_ makes
    // IsOpen false, and the next EnsureOpen connects again.
    if (IsUnreachable(problem)) {
        open_ = false;
    }
    ArchiveOutcome outcome;
    outcome.ok = false;
    // A problem that needs setting up brings its complete text; any other gets the server's
    // display address in front.
    outcome.message = NeedsSetUp(problem) ? ServerProblemText(problem, address_, detail)
                                          : PgText::tr("Archiv-Server %1: %2")
                                                .arg(address_.Display(),
                                                     ServerProblemText(problem, address_, detail));
    failure_ = outcome.message;
    return outcome;
}

// Whether the connection still stands is asked before anything else, because StatementProblem
// weighs it together with the SQLSTATE. The server's own words are preferred; error.text() fills
// in when the database gave none.
ArchiveOutcome PgArchive::Fail(const QSqlError& error) {
    const bool connected = db_.isOpen();
    const ServerProblem problem = StatementProblem(error.nativeErrorCode(), connected);
    lastSqlState_ = error.nativeErrorCode();
    return Fail(problem, error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

// A failure may leave no error on the query itself; then the connection's last error is the one
// reported.
ArchiveOutcome PgArchive::Fail(const QSqlQuery& query) {
    return Fail(query.lastError().isValid() ? query.lastError() : db_.lastError());
}

// Both halves are needed: db_ knows whether the driver holds a connection, open_ whether the
// schema check passed and no unreachable server was met since.
bool PgArchive::IsOpen() const {
    return open_ && db_.isOpen();
}

// The connection stays registered under its name, so a later Open reuses db_ instead of adding it
// again.
void PgArchive::Close() {
    if (db_.isValid()) {
        db_.close();
    }
    open_ = false;
}

ArchiveOutcome PgArchive::EnsureOpen() {
    return IsOpen() ? ArchiveOutcome{} : Open();
}

// The gate for everything that writes, since what is stored is identified by origin_ and a number.
// An empty origin is refused before any connection is tried; reading needs none and goes through
// EnsureOpen.
ArchiveOutcome PgArchive::NeedsOrigin() {
    if (origin_.isEmpty()) {
        return Fail(ServerProblem::Other,
                    PgText::tr("ohne Herkunft nimmt der Server nur das Archiv eines Rechners an"));
    }
    return EnsureOpen();
}

// open_ turns true only after both steps succeed. While CheckSchema runs, IsOpen is therefore
// still false, and a rejected schema closes the connection again.
ArchiveOutcome PgArchive::Open() {
    open_ = false;
    if (const ArchiveOutcome connected = Connect(); !connected.ok) {
        return connected;
    }
    if (const ArchiveOutcome checked = CheckSchema(); !checked.ok) {
        db_.close();
        return checked;
    }
    open_ = true;
    return {};
}

ArchiveOutcome PgArchive::Connect() {
    problem_ = ServerProblem::None;
    if (!db_.isValid()) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
            return Fail(ServerProblem::DriverMissing, QString());
        }
        // Happens once per archive; later calls find db_ valid and only renew its settings.
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    }
    // Connection settings take effect at the next open(), so an existing connection is closed
    // before they are set.
    db_.close();
    db_.setHostName(address_.host);
    db_.setPort(address_.port);
    db_.setDatabaseName(address_.database);
    db_.setUserName(address_.user);
    db_.setConnectOptions(address_.DriverOptions());
    if (!db_.open()) {
        const QString text = db_.lastError().databaseText();
        // libpq's words for a server that is down depend on the language it was built with;
        // the port itself tells.
        ServerProblem problem = ProbeServer(address_);
        // The driver's text is interpreted only when the probe found no problem with the server
        // itself.
        if (problem == ServerProblem::None) {
            problem = ConnectProblem(text);
        }
        return Fail(problem, text);
    }
    // Whatever holds a statement up (a table another connection keeps locked) ends it after the
    // wait, instead of holding the program.
    const QString wait = QString::number(std::chrono::milliseconds(address_.wait).count());
    // SET lasts for the session, so each new connection needs it again. PostgreSQL reads a bare
    // number here as milliseconds: a wait of five seconds becomes 5000, while 0 would switch the
    // limits off. SET takes no bound values, hence the number is joined into the text.
    QSqlQuery timeouts(db_);
    if (!timeouts.exec(QStringLiteral("SET lock_timeout = ") + wait) ||
        !timeouts.exec(QStringLiteral("SET statement_timeout = ") + wait)) {
        // Fail looks at db_.isOpen() and must run before close(), or the failed statement would be
        // judged as one without a connection.
        const ArchiveOutcome failed = Fail(timeouts);
        db_.close();
        return failed;
    }
    return {};
}

ArchiveOutcome PgArchive::MergeCastrations(const QString& serial,
                                           const std::vector<CastrationRecord>& records,
                                           const ReadOut& origin,
                                           const std::vector<UnreadableRecord>& unreadable) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    // Depends on the downloaded records alone, so it is made once outside the callable. All that
    // depends on the server's state is local to the callable, and a repeated run starts afresh.
    const CastrationMergePlan plan = PlanCastrationMerge(records);
    return Retrying([&]() -> ArchiveOutcome {
        sql::Transaction transaction(db_);
        if (!transaction.Begun()) {
            return Fail(transaction.Failed());
        }
        sql::Failure failure;
        int end = 0;
        QByteArray endLink;
        QSet<QString> held;
        QSet<int64_t> heldNumbers;
        // The chain comes first: the new read-out gets the number end + 1 and is linked to
        // endLink, so an end of 41 leads to read-out 42. Held castrations are fetched only for the
        // plan's span from earliest to latest.
        if (!LockChain(failure, serial, origin_, end, endLink) ||
            !HeldCastrations(failure, serial, plan.earliest, plan.latest, held) ||
            !HeldNumbers(failure, serial, ReadOutLog::Castrations, UnreadableNumbers(unreadable),
                         heldNumbers)) {
            return Fail(failure);
        }
        std::vector<StoredCastration> fresh = NewCastrations(plan, held);
        std::vector<StoredUnreadable> kept =
            UnreadableToKeep(ReadOutLog::Castrations, unreadable, heldNumbers);
        ReadOut readOut = origin;
        // Must be counted before fresh and kept are moved into the evidence below. Twelve new
        // castrations and one unreadable record give 13. A download with nothing new still goes on
        // to StoreEvidence, with 0 added.
        readOut.added = int(fresh.size() + kept.size());
        readOut.corrected = 0;
        const ReadOutEvidence evidence = MergedReadOut(serial, origin_, end + 1, readOut, endLink,
                                                       std::move(fresh), {}, std::move(kept));
        // Filled by StoreEvidence but not reported: the outcome carries readOut.added, the same
        // figure the evidence holds.
        int added = 0;
        if (!StoreEvidence(failure, evidence, added)) {
            return Fail(failure);
        }
        if (!transaction.Commit()) {
            return Fail(transaction.Failed());
        }
        return {true, QString(), readOut.added, 0, end + 1};
    });
}

ArchiveOutcome PgArchive::MergeDaily(const QString& serial, const std::vector<DailyRecord>& records,
                                     const ReadOut& origin,
                                     const std::vector<UnreadableRecord>& unreadable) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    const DailyMergePlan plan = PlanDailyMerge(records);
    return Retrying([&]() -> ArchiveOutcome {
        sql::Transaction transaction(db_);
        if (!transaction.Begun()) {
            return Fail(transaction.Failed());
        }
        sql::Failure failure;
        int end = 0;
        QByteArray endLink;
        QSet<int64_t> heldNumbers;
        if (!LockChain(failure, serial, origin_, end, endLink) ||
            !HeldNumbers(failure, serial, ReadOutLog::Daily, UnreadableNumbers(unreadable),
                         heldNumbers)) {
            return Fail(failure);
        }
        // One standing version per day, with what the merge rule weighs beside it: the read-out's
        // PC time and its origin and sequence.
        std::map<QString, HeldDaily> held;
        // The left join keeps days whose read-out is not found, so they still take part in the
        // comparison. Columns 0 to 5 form the record for rows::Daily, 6 to 8 describe its
        // read-out. Both bounds are inclusive because datum is a day without a time.
        sql::Statement standing(
            db_, QStringLiteral("SELECT d.datum, d.nummer, d.zstand, d.anzahl, d.anzahl_known,"
                                " d.body, r.pc_time, r.origin, r.sequence FROM daily AS d LEFT"
                                " JOIN readouts AS r ON r.id = d.readout WHERE d.serial = ? AND"
                                " d.datum >= ? AND d.datum <= ?"));
        standing.Bind(serial).BindText(plan.earliest).BindText(plan.latest);
        if (!standing.Exec()) {
            return Fail(standing.Failed());
        }
        while (standing.Next()) {
            const StoredDaily version = rows::Daily(standing);
            held[version.datum] = {version,
                                   {version.anzahlKnown,
                                    ReadOutPcTimeFromText(standing.Text(6)),
                                    {standing.Text(7), standing.Int(8)}}};
        }
        standing.Finish();
        // Fixed before the merge, since the origin and sequence of the incoming version are part
        // of what is weighed against the held ones.
        const int sequence = end + 1;
        // The time as it is stored, which is what the rule weighs later.
        const DailyMerge merge = MergeDailyVersions(
            plan, held,
            {true, ReadOutPcTimeFromText(ReadOutPcTimeText(origin.pcTime)), {origin_, sequence}});
        std::vector<StoredDaily> daily;
        for (const DailyChange& change : merge.changes) {
            daily.push_back(change.stored);
        }
        std::vector<StoredUnreadable> kept =
            UnreadableToKeep(ReadOutLog::Daily, unreadable, heldNumbers);
        ReadOut readOut = origin;
        // New days and kept unreadable records count as added, replaced versions apart: three new
        // days, two unreadable records and one correction give 5 added and 1 corrected.
        readOut.added = merge.added + int(kept.size());
        readOut.corrected = merge.corrected;
        const ReadOutEvidence evidence = MergedReadOut(serial, origin_, sequence, readOut, endLink,
                                                       {}, std::move(daily), std::move(kept));
        int stored = 0;
        if (!StoreEvidence(failure, evidence, stored)) {
            return Fail(failure);
        }
        if (!transaction.Commit()) {
            return Fail(transaction.Failed());
        }
        return {true, QString(), readOut.added, readOut.corrected, sequence};
    });
}

// The engine supplies the list; this adds when and by whom the server received each read-out,
// matched by origin and sequence. A read-out without a match keeps the fields as the engine set
// them.
std::vector<ArchivedReadOut> PgArchive::ReadOuts(const QString& serial) {
    std::vector<ArchivedReadOut> readOuts = ArchiveEngine::ReadOuts(serial);
    if (readOuts.empty()) {
        return readOuts;
    }
    std::map<ReadOutRef, std::pair<QDateTime, QString>> received;
    // Converting to UTC inside the query makes the text independent of the session's time zone.
    // The format ends at whole seconds.
    sql::Statement query(
        db_, QStringLiteral("SELECT origin, sequence, to_char(received_at AT TIME ZONE 'UTC',"
                            " 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), received_by FROM readouts"
                            " WHERE serial = ?"));
    query.Bind(serial);
    ReadRows(query, [&](const sql::Statement& row) {
        received[{row.Text(0), row.Int(1)}] = {store::FromUtcText(row.Text(2)), row.Text(3)};
    });
    for (ArchivedReadOut& a : readOuts) {
        if (const auto at = received.find(a.Ref()); at != received.end()) {
            a.received = at->second.first;
            a.receivedBy = at->second.second;
        }
    }
    return readOuts;
}

// An invalid date, a failed connection and a period without records all give an empty list; after
// a failed connection the problem is kept by Fail.
std::vector<ReadOutRef> PgArchive::ReadOutsOfPeriod(const QString& serial, QDate from, QDate to) {
    std::vector<ReadOutRef> readOuts;
    if (!from.isValid() || !to.isValid() || !EnsureOpen().ok) {
        return readOuts;
    }
    // Castrations carry a time of day and are compared with an exclusive end, daily records with
    // an inclusive last day. UNION drops duplicates, so a read-out that supplied both kinds
    // appears once.
    sql::Statement query(
        db_, QStringLiteral("SELECT r.origin, r.sequence FROM readouts AS r WHERE r.id IN"
                            " (SELECT DISTINCT readout FROM castrations WHERE serial = ? AND"
                            " datumzeit >= ? AND datumzeit < ? UNION SELECT readout FROM daily"
                            " WHERE serial = ? AND datum >= ? AND datum <= ?)"
                            " ORDER BY r.origin, r.sequence"));
    query.BindAll(serial, DateKey(from), PeriodEndKey(to), serial, DateKey(from), DateKey(to));
    ReadRows(query, [&](const sql::Statement& row) {
        readOuts.push_back({row.Text(0), row.Int(1)});
    });
    return readOuts;
}

// Hands over castrations, then daily records, then unreadable ones. The sink may already have
// received rows when a later one fails, so what it gathered is complete only if the outcome is ok.
ArchiveOutcome PgArchive::ReadEvidence(const QString& serial, EvidenceSink& sink) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        // A failed opening returns before the sink has been given anything.
        return opened;
    }
    // Row by row: a machine of ten years holds a hundred thousand records. A record that names
    // no read-out is handed with none, as the check counts it.
    sql::Statement castrations(
        db_, QStringLiteral("SELECT coalesce(r.origin, ''), coalesce(r.sequence, 0), c.datumzeit,"
                            " c.nummer, c.kanal, c.body, 1 AS held FROM castrations AS c LEFT"
                            " JOIN readouts AS r ON r.id = c.readout WHERE c.serial = ? UNION ALL"
                            " SELECT coalesce(r.origin, ''), coalesce(r.sequence, 0), k.datumzeit,"
                            " k.nummer, k.kanal, k.body, 0 FROM castration_claims AS k LEFT JOIN"
                            " readouts AS r ON r.id = k.readout WHERE k.serial = ?"
                            " ORDER BY 3, 4, 5, 7 DESC"));
    if (!castrations.BindAll(serial, serial).Exec()) {
        return Fail(castrations.Failed());
    }
    // The record starts at column 2, after origin and sequence; column 6 tells a held castration
    // from a claim. With equal time, number and channel the held one comes first, because the flag
    // sorts descending.
    while (castrations.Next()) {
        sink.Castration({castrations.Text(0), castrations.Int(1)}, rows::Castration(castrations, 2),
                        castrations.Int(6) != 0);
    }
    // Next() ends the loop after the last row and on an error alike; only this check tells the two
    // apart.
    if (castrations.Failed().Failed()) {
        return Fail(castrations.Failed());
    }
    castrations.Finish();
    // Current and replaced versions come as one stream sorted by day, origin and sequence, so all
    // versions of a day arrive together. Column 8 marks the current one.
    sql::Statement daily(
        db_, QStringLiteral("SELECT coalesce(r.origin, ''), coalesce(r.sequence, 0), v.datum,"
                            " v.nummer, v.zstand, v.anzahl, v.anzahl_known, v.body, v.current"
                            " FROM (SELECT readout, datum, nummer, zstand, anzahl, anzahl_known,"
                            " body, true AS current FROM daily WHERE serial = ? UNION ALL SELECT"
                            " readout, datum, nummer, zstand, anzahl, anzahl_known, body, false"
                            " FROM daily_replaced WHERE serial = ?) AS v LEFT JOIN readouts AS r"
                            " ON r.id = v.readout ORDER BY 3, 1, 2"));
    if (!daily.BindAll(serial, serial).Exec()) {
        return Fail(daily.Failed());
    }
    while (daily.Next()) {
        sink.Daily({daily.Text(0), daily.Int(1)}, rows::Daily(daily, 2), daily.Bool(8));
    }
    if (daily.Failed().Failed()) {
        return Fail(daily.Failed());
    }
    daily.Finish();
    sql::Statement unreadable(
        db_, QStringLiteral("SELECT coalesce(r.origin, ''), coalesce(r.sequence, 0), u.log_kind,"
                            " u.nummer, u.datum, u.body FROM unreadable AS u LEFT JOIN readouts AS"
                            " r ON r.id = u.readout WHERE u.serial = ? ORDER BY 3, 4, 1, 2"));
    if (!unreadable.Bind(serial).Exec()) {
        return Fail(unreadable.Failed());
    }
    while (unreadable.Next()) {
        sink.Unreadable({unreadable.Text(0), unreadable.Int(1)}, rows::Unreadable(unreadable, 2));
    }
    return unreadable.Failed().Failed() ? Fail(unreadable.Failed()) : ArchiveOutcome{};
}

ArchiveOutcome PgArchive::AddNote(const QString& serial, const DayNote& note) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    // AddOwn supplies the number that, with origin_, identifies the entry; the callable only
    // inserts the row and reports through stored how many were written.
    return AddOwn(QStringLiteral("notes"), QStringLiteral("origin"),
                  [&](sql::Failure& failure, int64_t number, int& stored) {
                      return InsertNotes(failure, {{serial, origin_, number, note}}, stored);
                  });
}

ArchiveOutcome PgArchive::AddComplications(const QString& serial,
                                           const DayComplications& complications) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    return AddOwn(
        QStringLiteral("complications"), QStringLiteral("origin"),
        [&](sql::Failure& failure, int64_t number, int& stored) {
            return InsertComplications(failure, {{serial, origin_, number, complications}}, stored);
        });
}

ArchiveOutcome PgArchive::SetFarm(const QString& serial, const QString& farm) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    return AddOwn(QStringLiteral("farm_entries"), QStringLiteral("origin"),
                  [&](sql::Failure& failure, int64_t number, int& stored) {
                      const QDateTime now = QDateTime::currentDateTimeUtc();
                      // The time is cut to whole seconds: 14:03:27.845 less its 845 ms is stored
                      // as 14:03:27.
                      const bool ok = InsertFarmEntry(
                          failure,
                          {serial, farm, now.addMSecs(-now.time().msec()), origin_, number, 0});
                      // InsertFarmEntry tells only success or failure, so the count that the other
                      // inserts keep themselves is added here.
                      stored += ok ? 1 : 0;
                      return ok;
                  });
}

ArchiveOutcome PgArchive::AddHandover(const Handover& handover) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    HandoverEntry entry{origin_, 0, handover};
    // A handover that names no origin for its read-out is taken to mean one of this archive's own,
    // and the stored entry says so explicitly.
    if (entry.handover.readOutOrigin.isEmpty()) {
        entry.handover.readOutOrigin = origin_;
    }
    return AddOwn(QStringLiteral("handovers"), QStringLiteral("origin"),
                  [&](sql::Failure& failure, int64_t number, int& stored) {
                      // The entry was built with number 0 as the real one is known only here.
                      // Assigning it on each run keeps a repeated run from using an earlier
                      // number.
                      entry.number = number;
                      return InsertHandovers(failure, {entry}, stored);
                  });
}

}  // namespace kv4100
