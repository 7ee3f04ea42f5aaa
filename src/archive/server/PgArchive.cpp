/*
 * Keeps machines' castrations, day counts, notes, farms and handovers in a PostgreSQL database
 * reached through Qt's QPSQL driver. Reads connect on demand, and writes also demand an origin. A
 * merge is one transaction: it takes the end of the chain for its serial and origin, compares the
 * download with what is held, builds the evidence whose link follows the chain's last one, then
 * stores and commits. Fail turns an error into the outcome and the remembered message, rolls back
 * a transaction in progress and marks the archive closed when the server is out of reach, so that
 * the next call connects again.
 */
#include "archive/server/PgArchive.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <map>

#include "archive/DailyVersions.h"
#include "archive/StoreKeys.h"
#include "archive/UnreadableRecords.h"

namespace kv4100 {
namespace {

using store::BodyBytes;
using store::DateFormat;
using store::DateKey;
using store::DateTimeKey;
using store::FromUtcText;
using store::PeriodEndKey;
using store::RecordKey;
using store::UtcText;
using store::Widen;

// Qt keeps its connections in one table for the whole process, and adding a name twice replaces
// the first connection. The atomic counter gives every archive its own name, starting at
// kv4100-server-0, even when two are made on different threads.
QString NextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("kv4100-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Qt binds a null QString as SQL NULL, and a comparison with NULL matches no row. As an empty
// text, "no farm" can be stored and found again with a plain equals sign.
QString Text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// Gives tr() to code outside a QObject and files its texts under the context PgArchive, where the
// translations must have them.
struct PgText {
    Q_DECLARE_TR_FUNCTIONS(PgArchive)
};

}  // namespace

PgArchive::PgArchive(ServerAddress address, QString origin)
    : address_(std::move(address)), origin_(std::move(origin)), connection_(NextConnectionName()) {}

PgArchive::~PgArchive() {
    if (db_.isValid()) {
        db_.close();
    }
    // Qt wants no handle to a connection left when it is removed, so the member is emptied before
    // removeDatabase. The queries in the methods below are local and are gone by then.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

// The other two overloads end here. Methods that return a list call Fail for its effect alone:
// problem_ and failure_ then hold the reason for the empty list.
ArchiveOutcome PgArchive::Fail(ServerProblem problem, const QString& detail) {
    problem_ = problem;
    if (problem != ServerProblem::Other) {
        lastSqlState_.clear();
    }
    if (IsUnreachable(problem)) {
        open_ = false;
    }
    ArchiveOutcome outcome;
    outcome.ok = false;
    outcome.message = PgText::tr("Archiv-Server %1: %2")
                          .arg(address_.Display(), ServerProblemText(problem, address_, detail));
    failure_ = outcome.message;
    return outcome;
}

ArchiveOutcome PgArchive::Fail(const QSqlError& error) {
    // Whether the connection still stands is asked before anything else is done with it, because
    // that answer helps to tell a lost server from a refused statement, and a rollback only makes
    // sense on a live connection.
    const bool connected = db_.isOpen();
    const ServerProblem problem = StatementProblem(error.nativeErrorCode(), connected);
    // Has to be set before the last line calls the other overload, which clears it again for a
    // problem it can name. The state therefore survives only when the problem is Other.
    lastSqlState_ = error.nativeErrorCode();
    if (connected && inTransaction_) {
        db_.rollback();
    }
    inTransaction_ = false;
    return Fail(problem, error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

ArchiveOutcome PgArchive::Fail(const QSqlQuery& query) {
    // A query that failed without an error of its own leaves the reason with the connection.
    return Fail(query.lastError().isValid() ? query.lastError() : db_.lastError());
}

bool PgArchive::IsOpen() const {
    // A live connection is not enough: open_ becomes true only after the timeouts are set and
    // Migrate has gone through.
    return open_ && db_.isOpen();
}

// The connection stays registered with Qt under its name, so a later Open finds db_ valid and uses
// it again instead of adding it a second time.
void PgArchive::Close() {
    if (db_.isValid()) {
        db_.close();
    }
    open_ = false;
}

ArchiveOutcome PgArchive::EnsureOpen() {
    return IsOpen() ? ArchiveOutcome{} : Open();
}

ArchiveOutcome PgArchive::NeedsOrigin() {
    if (origin_.isEmpty()) {
        // Refused before any connection is made. The origin is part of what a chain is looked up
        // by and goes into every row the writing methods add, so a write without one would have no
        // chain to belong to.
        return Fail(ServerProblem::Other,
                    PgText::tr("ohne Herkunft nimmt der Server nur das Archiv eines Rechners an"));
    }
    return EnsureOpen();
}

ArchiveOutcome PgArchive::Begin() {
    if (!db_.transaction()) {
        return Fail(db_.lastError());
    }
    // Set only once the transaction has begun, since Fail rolls back on the strength of this flag.
    inTransaction_ = true;
    return {};
}

ArchiveOutcome PgArchive::Commit() {
    if (!db_.commit()) {
        // The flag is still true here, so a commit that fails is rolled back by Fail; only a
        // successful commit clears it.
        return Fail(db_.lastError());
    }
    inTransaction_ = false;
    return {};
}

ArchiveOutcome PgArchive::Open() {
    // Stays false until the last step, so a failure anywhere below leaves the archive closed.
    // Migrate runs in that state too and must not call EnsureOpen, which would start Open afresh.
    open_ = false;
    problem_ = ServerProblem::None;
    if (!db_.isValid()) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
            return Fail(ServerProblem::DriverMissing, QString());
        }
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    }
    // Qt applies host, user and options only when a connection is opened, so one left over from an
    // earlier attempt is closed before they are set.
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
        // Only when the port answers is the reason looked for in libpq's text; otherwise what the
        // probe found stands.
        if (problem == ServerProblem::None) {
            problem = ConnectProblem(text);
        }
        return Fail(problem, text);
    }
    // Whatever holds a statement up (a table another connection keeps locked) ends it after the
    // wait, instead of holding the program.
    const QString wait = QString::number(std::chrono::milliseconds(address_.wait).count());
    QSqlQuery timeouts(db_);
    // PostgreSQL takes a bare number as milliseconds for both settings, so a wait of five seconds
    // is sent as 5000. SET accepts no placeholders, which is why the number is joined to the text.
    if (!timeouts.exec(QStringLiteral("SET lock_timeout = ") + wait) ||
        !timeouts.exec(QStringLiteral("SET statement_timeout = ") + wait)) {
        // The outcome is made before the connection is closed. Fail looks at whether it is still
        // open, and a refused statement would otherwise look like a lost server.
        const ArchiveOutcome failed = Fail(timeouts);
        db_.close();
        return failed;
    }
    if (const ArchiveOutcome migrated = Migrate(); !migrated.ok) {
        db_.close();
        return migrated;
    }
    open_ = true;
    return {};
}

// Adds the castrations the server does not hold yet, together with the unreadable records, as the
// next read-out of this origin's chain. A download that brings nothing new is stored as well and
// takes a sequence number of its own, with 0 added.
ArchiveOutcome PgArchive::MergeCastrations(const QString& serial,
                                           const std::vector<CastrationRecord>& records,
                                           const ReadOut& origin,
                                           const std::vector<UnreadableRecord>& unreadable) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    // Points into the caller's records, which outlive the merge, and keeps the key beside them so
    // that it is made once and not again for each comparison or run.
    struct Candidate {
        const CastrationRecord* record;
        QString key;
    };
    std::vector<Candidate> candidates;
    QString earliest;
    QString latest;
    for (const CastrationRecord& r : records) {
        if (r.Nummer > 0) {
            candidates.push_back({&r, DateTimeKey(r.DatumZeit)});
            const QString& key = candidates.back().key;
            // An undated record has the key "" and must not become the earliest. It cannot harm
            // the latest, because "" sorts below every date. Keys "", "2024-03-07 08:00:00" and
            // "2024-03-05 10:00:00" give a span from the 5th to the 7th.
            if (!key.isEmpty() && (earliest.isEmpty() || key < earliest)) {
                earliest = key;
            }
            latest = std::max(latest, key);
        }
    }
    // All that is read from the server or built from it lives inside the lambda, so another run
    // starts with empty sets and a fresh chain end. Only the candidates and their span are shared,
    // and the lambda leaves them unchanged.
    return Retrying([&]() -> ArchiveOutcome {
        if (const ArchiveOutcome begun = Begin(); !begun.ok) {
            return begun;
        }
        QSqlQuery query(db_);
        int end = 0;
        QByteArray endLink;
        QSet<QString> held;
        QSet<int64_t> heldNumbers;
        // The three share one query and stop at the first that fails, so Fail finds the error of
        // that statement in it. LockChain comes first because the chain's end it reports, and what
        // is then found as held, must still be true when the new read-out is stored.
        if (!LockChain(query, serial, origin_, end, endLink) ||
            !HeldCastrations(query, serial, earliest, latest, held) ||
            !HeldNumbers(query, serial, ReadOutLog::Castrations, UnreadableNumbers(unreadable),
                         heldNumbers)) {
            return Fail(query);
        }
        std::vector<const Candidate*> archivable;
        for (const Candidate& c : candidates) {
            const QString key = RecordKey(c.key, c.record->Nummer, c.record->Kanal);
            if (!held.contains(key)) {
                // Adding the key at once also drops repeats within the download: if a castration
                // comes twice, the second finds its own key held.
                held.insert(key);
                archivable.push_back(&c);
            }
        }
        // The link is computed over this list, so its order must not depend on how the device
        // delivered the records. The three comparisons cover the same parts as RecordKey, and
        // repeats are gone, so no two entries tie and std::sort has just one possible result.
        std::sort(archivable.begin(), archivable.end(), [](const Candidate* a, const Candidate* b) {
            if (a->key != b->key) {
                return a->key < b->key;
            }
            if (a->record->Nummer != b->record->Nummer) {
                return a->record->Nummer < b->record->Nummer;
            }
            return a->record->Kanal < b->record->Kanal;
        });
        ReadOutEvidence evidence;
        for (const Candidate* c : archivable) {
            evidence.castrations.push_back({c->key, c->record->Nummer, c->record->Kanal,
                                            BodyBytes(c->record->Body, sizeof c->record->Body)});
        }
        evidence.unreadable = UnreadableToKeep(ReadOutLog::Castrations, unreadable, heldNumbers);
        // An alias into the evidence: what is set through r is what EvidenceLink and StoreEvidence
        // see.
        ArchivedReadOut& r = evidence.readOut;
        r.serial = serial;
        r.origin = origin_;
        r.sequence = end + 1;
        r.readOut = origin;
        // Set after the copy above, which would overwrite it. Unreadable records count too: 12 new
        // castrations and 1 unreadable record give 13.
        r.readOut.added = int(archivable.size() + evidence.unreadable.size());
        r.readOut.corrected = 0;
        // Comes after the lists, the sequence and the counts are filled in, because it is computed
        // from the evidence as it will be stored. A field changed after this line could leave the
        // link at odds with its read-out.
        r.link = EvidenceLink(endLink, evidence);
        evidence.previousLink = endLink;
        int added = 0;
        if (!StoreEvidence(query, evidence, added)) {
            return Fail(query);
        }
        if (const ArchiveOutcome committed = Commit(); !committed.ok) {
            return committed;
        }
        return {true, QString(), r.readOut.added, 0, r.sequence};
    });
}

// Unlike castrations, a day can be stored more than once: a later count replaces an earlier one.
// The merge loads the held version of each day in the download's span, plays the download over
// them in memory and stores only the days that came out new or changed.
ArchiveOutcome PgArchive::MergeDaily(const QString& serial, const std::vector<DailyRecord>& records,
                                     const ReadOut& origin,
                                     const std::vector<UnreadableRecord>& unreadable) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    QString earliest;
    QString latest;
    std::vector<const DailyRecord*> archivable;
    for (const DailyRecord& r : records) {
        if (r.Nummer > 0 && r.Datum.isValid()) {
            archivable.push_back(&r);
            Widen(earliest, latest, DateKey(r.Datum));
        }
    }
    return Retrying([&]() -> ArchiveOutcome {
        if (const ArchiveOutcome begun = Begin(); !begun.ok) {
            return begun;
        }
        QSqlQuery query(db_);
        int end = 0;
        QByteArray endLink;
        QSet<int64_t> heldNumbers;
        if (!LockChain(query, serial, origin_, end, endLink) ||
            !HeldNumbers(query, serial, ReadOutLog::Daily, UnreadableNumbers(unreadable),
                         heldNumbers)) {
            return Fail(query);
        }
        // One day as the merge sees it. held says that the day came from the server, changed that
        // it goes into the evidence; heldRank is filled for held days only and is what the
        // incoming version is weighed against.
        struct Version {
            StoredDaily stored;
            bool held = false;
            bool changed = false;
            DailyVersionRank heldRank;
        };
        std::map<QString, Version> byDate;
        // The left join keeps days whose row names no read-out; their rank then has no time, an
        // empty origin and sequence 0.
        if (!query.prepare(QStringLiteral(
                "SELECT d.datum, d.nummer, d.zstand, d.anzahl, d.anzahl_known, d.body, r.pc_time,"
                " r.origin, r.sequence FROM daily AS d LEFT JOIN readouts AS r ON r.id = d.readout"
                " WHERE d.serial = ? AND d.datum >= ? AND d.datum <= ?"))) {
            return Fail(query);
        }
        query.addBindValue(serial);
        query.addBindValue(Text(earliest));
        query.addBindValue(Text(latest));
        if (!query.exec()) {
            return Fail(query);
        }
        while (query.next()) {
            const QString date = query.value(0).toString();
            const bool known = query.value(4).toBool();
            byDate[date] = {{date, query.value(1).toLongLong(), query.value(2).toLongLong(),
                             query.value(3).toLongLong(), known, query.value(5).toByteArray()},
                            true,
                            false,
                            {known,
                             ReadOutPcTimeFromText(query.value(6).toString()),
                             {query.value(7).toString(), query.value(8).toInt()}}};
        }
        query.finish();
        const int sequence = end + 1;
        // The time as it is stored, which is what the rule weighs later.
        const DailyVersionRank incomingRank{
            true, ReadOutPcTimeFromText(ReadOutPcTimeText(origin.pcTime)), {origin_, sequence}};
        int added = 0;
        int corrected = 0;
        for (const DailyRecord* r : archivable) {
            const StoredDaily incoming{DateKey(r->Datum), r->Nummer,
                                       r->ZStand,         r->Anzahl,
                                       r->AnzahlKnown,    BodyBytes(r->Body, sizeof r->Body)};
            // For a day not in the map this inserts the incoming version, already marked as
            // changed; for a known day it leaves the entry alone. If the download brings a new day
            // twice, the second record goes through the comparison below but counts neither as
            // added nor as corrected.
            auto [at, isNew] =
                byDate.try_emplace(incoming.datum, Version{incoming, false, true, {}});
            if (isNew) {
                ++added;
                continue;
            }
            // A count becomes known, or a later download corrects it; an unknown count never
            // replaces a known one.
            Version& v = at->second;
            // Only the count and ZStand make a difference; another number or body alone does not.
            // Held 40 and incoming 40 with the same ZStand changes nothing, incoming 42 replaces
            // it, and an incoming unknown count is passed over.
            if (incoming.anzahlKnown &&
                (!v.stored.anzahlKnown || v.stored.anzahl != incoming.anzahl ||
                 v.stored.zstand != incoming.zstand)) {
                // The rank decides only what is counted, not what is stored: the version enters
                // the evidence either way. Testing changed keeps a day from counting twice. With
                // 40 held and 42, then 43 in the download, 43 is stored and corrected rises by at
                // most 1.
                if (v.held && !v.changed && StandsOver(incomingRank, v.heldRank)) {
                    ++corrected;
                }
                v.stored = incoming;
                v.stored.anzahlKnown = true;
                v.changed = true;
            }
        }
        ReadOutEvidence evidence;
        // The map is sorted by the date text, so the days reach the link in calendar order without
        // a sort of their own.
        for (const auto& [date, v] : byDate) {
            if (v.changed) {
                evidence.daily.push_back(v.stored);
            }
        }
        evidence.unreadable = UnreadableToKeep(ReadOutLog::Daily, unreadable, heldNumbers);
        added += int(evidence.unreadable.size());
        ArchivedReadOut& r = evidence.readOut;
        r.serial = serial;
        r.origin = origin_;
        r.sequence = sequence;
        r.readOut = origin;
        r.readOut.added = added;
        r.readOut.corrected = corrected;
        r.link = EvidenceLink(endLink, evidence);
        evidence.previousLink = endLink;
        int stored = 0;
        if (!StoreEvidence(query, evidence, stored)) {
            return Fail(query);
        }
        if (const ArchiveOutcome committed = Commit(); !committed.ok) {
            return committed;
        }
        return {true, QString(), added, corrected, sequence};
    });
}

// An empty list means either no machines or a failure, whose reason Fail has then recorded.
std::vector<ArchivedMachine> PgArchive::Machines() {
    std::vector<ArchivedMachine> machines;
    if (!EnsureOpen().ok) {
        return machines;
    }
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral(
            "SELECT serial, first, last, castrations, daily FROM machines ORDER BY serial"))) {
        Fail(query);
        return machines;
    }
    while (query.next()) {
        machines.push_back({query.value(0).toString(),
                            QDate::fromString(query.value(1).toString(), DateFormat),
                            QDate::fromString(query.value(2).toString(), DateFormat),
                            query.value(3).toLongLong(), query.value(4).toLongLong()});
    }
    return machines;
}

std::vector<CastrationDay> PgArchive::CastrationDays(const QString& serial, QDate from, QDate to) {
    std::vector<CastrationDay> days;
    // An invalid date has the key "", which would make the lower bound match everything, so it is
    // turned away before a connection is made. Both days belong to the period.
    if (!from.isValid() || !to.isValid() || !EnsureOpen().ok) {
        return days;
    }
    QSqlQuery query(db_);
    query.prepare(
        QStringLiteral("SELECT datum, castrations, kanal1, kanal2, kanal3 FROM castration_days"
                       " WHERE serial = ? AND datum >= ? AND datum <= ? ORDER BY datum"));
    query.addBindValue(serial);
    query.addBindValue(DateKey(from));
    query.addBindValue(DateKey(to));
    if (!query.exec()) {
        Fail(query);
        return days;
    }
    while (query.next()) {
        days.push_back({QDate::fromString(query.value(0).toString(), DateFormat),
                        query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt(),
                        query.value(4).toInt()});
    }
    return days;
}

std::vector<DailyCount> PgArchive::DailyCounts(const QString& serial, QDate from, QDate to) {
    std::vector<DailyCount> days;
    if (!from.isValid() || !to.isValid() || !EnsureOpen().ok) {
        return days;
    }
    QSqlQuery query(db_);
    query.prepare(
        QStringLiteral("SELECT datum, anzahl, anzahl_known FROM daily"
                       " WHERE serial = ? AND datum >= ? AND datum <= ? ORDER BY datum"));
    query.addBindValue(serial);
    query.addBindValue(DateKey(from));
    query.addBindValue(DateKey(to));
    if (!query.exec()) {
        Fail(query);
        return days;
    }
    while (query.next()) {
        DailyCount day{QDate::fromString(query.value(0).toString(), DateFormat), std::nullopt};
        // An unknown count stays empty instead of becoming 0, which would read as a day without
        // castrations.
        if (query.value(2).toBool()) {
            day.count = query.value(1).toInt();
        }
        days.push_back(day);
    }
    return days;
}

std::vector<CastrationRecord> PgArchive::Castrations(const QString& serial, QDate from, QDate to) {
    std::vector<CastrationRecord> records;
    if (!from.isValid() || !to.isValid() || !EnsureOpen().ok) {
        return records;
    }
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT body FROM castrations WHERE serial = ? AND datumzeit >= ? AND datumzeit < ?"
        " ORDER BY datumzeit, nummer, kanal"));
    query.addBindValue(serial);
    query.addBindValue(DateKey(from));
    // The column holds a time as well, and "2024-03-07 08:00:00" sorts above "2024-03-07", so an
    // upper bound of the bare day would lose that whole day. Hence the strict comparison with the
    // end key. Undated castrations sort below the first day and are left out.
    query.addBindValue(PeriodEndKey(to));
    if (!query.exec()) {
        Fail(query);
        return records;
    }
    while (query.next()) {
        const QByteArray body = query.value(0).toByteArray();
        CastrationRecord record;
        // Bounded by both sizes: a longer stored body is cut, a shorter one fills only the front.
        // The body has to be in place before DecodeAufzKBody, which gets nothing else from the row
        // to work with.
        std::memcpy(record.Body, body.constData(),
                    std::min<size_t>(sizeof record.Body, size_t(body.size())));
        DecodeAufzKBody(record);
        records.push_back(record);
    }
    return records;
}

std::optional<DailyRecord> PgArchive::Daily(const QString& serial, QDate date) {
    if (!EnsureOpen().ok) {
        return std::nullopt;
    }
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT nummer, zstand, anzahl, anzahl_known FROM daily WHERE serial = ? AND datum = ?"));
    query.addBindValue(serial);
    query.addBindValue(DateKey(date));
    if (!query.exec() || !query.next()) {
        return std::nullopt;
    }
    // The statement does not fetch the body, so only the date and the four values below are filled
    // in.
    DailyRecord record;
    record.Datum = date;
    record.Nummer = query.value(0).toInt();
    record.ZStand = query.value(1).toInt();
    record.Anzahl = query.value(2).toInt();
    record.AnzahlKnown = query.value(3).toBool();
    return record;
}

// The period is applied before min(datum). If two laptops hold a record under the 5th and the 7th,
// a period from the 6th lists it on the 7th. Grouping by log as well keeps a castration and a day
// with the same number apart.
std::vector<ArchivedUnreadable> PgArchive::Unreadable(const QString& serial, QDate from, QDate to) {
    std::vector<ArchivedUnreadable> records;
    if (!from.isValid() || !to.isValid() || !EnsureOpen().ok) {
        return records;
    }
    QSqlQuery query(db_);
    // Read-outs of several laptops may hold one record: it is listed once, on its earliest day.
    query.prepare(QStringLiteral(
        "SELECT log_kind, nummer, min(datum) AS day FROM unreadable WHERE serial = ? AND"
        " datum >= ? AND datum <= ? GROUP BY log_kind, nummer ORDER BY day, log_kind, nummer"));
    query.addBindValue(serial);
    query.addBindValue(DateKey(from));
    query.addBindValue(DateKey(to));
    if (!query.exec()) {
        Fail(query);
        return records;
    }
    while (query.next()) {
        // ListedUnreadable uses the log, number and date alone, so an empty body stands in and the
        // stored one is not fetched.
        records.push_back(ListedUnreadable({query.value(0).toString(), query.value(1).toLongLong(),
                                            query.value(2).toString(), QByteArray()}));
    }
    return records;
}

// Sorting by origin first keeps the read-outs of one chain together, in the order in which their
// links follow one another.
std::vector<ArchivedReadOut> PgArchive::ReadOuts(const QString& serial) {
    std::vector<ArchivedReadOut> readOuts;
    if (!EnsureOpen().ok) {
        return readOuts;
    }
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT sequence, pc_time, device_time, computer, user_name, tool_version, log_kind,"
        " held, added, corrected, link, origin FROM readouts WHERE serial = ?"
        " ORDER BY origin, sequence"));
    query.addBindValue(serial);
    if (!query.exec()) {
        Fail(query);
        return readOuts;
    }
    while (query.next()) {
        ArchivedReadOut a;
        a.serial = serial;
        a.sequence = query.value(0).toInt();
        ReadOut& r = a.readOut;
        r.pcTime = ReadOutPcTimeFromText(query.value(1).toString());
        r.deviceTime = ReadOutDeviceTimeFromText(query.value(2).toString());
        r.computer = query.value(3).toString();
        r.user = query.value(4).toString();
        r.toolVersion = query.value(5).toString();
        r.log = ReadOutLogFromText(query.value(6).toString());
        r.held = query.value(7).toInt();
        r.added = query.value(8).toInt();
        r.corrected = query.value(9).toInt();
        a.link = query.value(10).toByteArray();
        a.origin = query.value(11).toString();
        readOuts.push_back(a);
    }
    return readOuts;
}

// Finds the read-outs through the rows that name them, so one that contributed only unreadable
// records to the period does not appear. UNION drops a read-out that supplied both castrations and
// days. The placeholders are filled by position, which is why serial and period are bound twice,
// with the exclusive end for date-times and the inclusive one for days.
std::vector<ReadOutRef> PgArchive::ReadOutsOfPeriod(const QString& serial, QDate from, QDate to) {
    std::vector<ReadOutRef> readOuts;
    if (!from.isValid() || !to.isValid() || !EnsureOpen().ok) {
        return readOuts;
    }
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT r.origin, r.sequence FROM readouts AS r WHERE r.id IN (SELECT DISTINCT readout"
        " FROM castrations WHERE serial = ? AND datumzeit >= ? AND datumzeit < ? UNION SELECT"
        " readout FROM daily WHERE serial = ? AND datum >= ? AND datum <= ?)"
        " ORDER BY r.origin, r.sequence"));
    query.addBindValue(serial);
    query.addBindValue(DateKey(from));
    query.addBindValue(PeriodEndKey(to));
    query.addBindValue(serial);
    query.addBindValue(DateKey(from));
    query.addBindValue(DateKey(to));
    if (!query.exec()) {
        Fail(query);
        return readOuts;
    }
    while (query.next()) {
        readOuts.push_back({query.value(0).toString(), query.value(1).toInt()});
    }
    return readOuts;
}

// Hands over castrations, then days, then unreadable records. Once ok is false every later step is
// skipped, so the query still carries the first error when Fail reads it at the end. The sink may
// have taken rows by then; they are complete only if the outcome is ok.
ArchiveOutcome PgArchive::ReadEvidence(const QString& serial, EvidenceSink& sink) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    QSqlQuery query(db_);
    // Row by row: a machine of ten years holds a hundred thousand records.
    query.setForwardOnly(true);
    // A record that names no read-out is handed with none, as the check counts it.
    bool ok = query.prepare(QStringLiteral(
                  "SELECT coalesce(r.origin, ''), coalesce(r.sequence, 0), c.datumzeit, c.nummer,"
                  " c.kanal, c.body, 1 AS held FROM castrations AS c LEFT JOIN readouts AS r"
                  " ON r.id = c.readout WHERE c.serial = ? UNION ALL SELECT coalesce(r.origin, ''),"
                  " coalesce(r.sequence, 0), k.datumzeit, k.nummer, k.kanal, k.body, 0"
                  " FROM castration_claims AS k LEFT JOIN readouts AS r ON r.id = k.readout"
                  " WHERE k.serial = ? ORDER BY 3, 4, 5, 7 DESC")) &&
              (query.addBindValue(serial), query.addBindValue(serial), query.exec());
    // The last sort column puts the held version of a castration before the claims on the same
    // one, and the third argument tells the sink which of the two it gets.
    while (ok && query.next()) {
        sink.Castration({query.value(0).toString(), query.value(1).toInt()},
                        {query.value(2).toString(), query.value(3).toLongLong(),
                         query.value(4).toLongLong(), query.value(5).toByteArray()},
                        query.value(6).toInt() != 0);
    }
    // next() returns false at the end of the rows and also when fetching breaks off. Without this
    // test a lost connection would pass for a complete, shorter archive.
    ok = ok && query.lastError().type() == QSqlError::NoError;
    ok = ok && query.prepare(QStringLiteral(
                   "SELECT coalesce(r.origin, ''), coalesce(r.sequence, 0), v.datum, v.nummer,"
                   " v.zstand, v.anzahl, v.anzahl_known, v.body, v.current FROM (SELECT readout,"
                   " datum, nummer, zstand, anzahl, anzahl_known, body, true AS current FROM daily"
                   " WHERE serial = ? UNION ALL SELECT readout, datum, nummer, zstand, anzahl,"
                   " anzahl_known, body, false FROM daily_replaced WHERE serial = ?) AS v"
                   " LEFT JOIN readouts AS r ON r.id = v.readout ORDER BY 3, 1, 2"));
    if (ok) {
        query.addBindValue(serial);
        query.addBindValue(serial);
        ok = query.exec();
    }
    while (ok && query.next()) {
        // The last argument is true for the version in daily and false for one from
        // daily_replaced. A day's versions arrive together, ordered by origin and sequence.
        sink.Daily(
            {query.value(0).toString(), query.value(1).toInt()},
            {query.value(2).toString(), query.value(3).toLongLong(), query.value(4).toLongLong(),
             query.value(5).toLongLong(), query.value(6).toBool(), query.value(7).toByteArray()},
            query.value(8).toBool());
    }
    ok = ok && query.lastError().type() == QSqlError::NoError;
    ok = ok &&
         query.prepare(QStringLiteral(
             "SELECT coalesce(r.origin, ''), coalesce(r.sequence, 0), u.log_kind, u.nummer,"
             " u.datum, u.body FROM unreadable AS u LEFT JOIN readouts AS r"
             " ON r.id = u.readout WHERE u.serial = ? ORDER BY 3, 4, 1, 2")) &&
         (query.addBindValue(serial), query.exec());
    while (ok && query.next()) {
        sink.Unreadable({query.value(0).toString(), query.value(1).toInt()},
                        {query.value(2).toString(), query.value(3).toLongLong(),
                         query.value(4).toString(), query.value(5).toByteArray()});
    }
    ok = ok && query.lastError().type() == QSqlError::NoError;
    return ok ? ArchiveOutcome{} : Fail(query);
}

ArchiveOutcome PgArchive::AddNote(const QString& serial, const DayNote& note) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    // A note is always a new row: changing one adds another for the same day, and taking it back
    // adds an empty one. AddOwn supplies the number the row carries within its origin.
    return AddOwn(QStringLiteral("notes"), QStringLiteral("origin"),
                  [&](QSqlQuery& query, int64_t number, int& stored) {
                      return InsertNotes(query, {{serial, origin_, number, note}}, stored);
                  });
}

std::vector<DayNote> PgArchive::Notes(const QString& serial, QDate from, QDate to) {
    std::vector<DayNote> notes;
    if (!from.isValid() || !to.isValid() || !EnsureOpen().ok) {
        return notes;
    }
    QSqlQuery query(db_);
    // The newest note of each day; an empty one took the day's note back.
    query.prepare(QStringLiteral(
        "SELECT DISTINCT ON (datum) datum, note, user_name, computer, written FROM notes"
        " WHERE serial = ? AND datum >= ? AND datum <= ?"
        " ORDER BY datum, written_at DESC NULLS LAST, id DESC"));
    query.addBindValue(serial);
    query.addBindValue(DateKey(from));
    query.addBindValue(DateKey(to));
    if (!query.exec()) {
        Fail(query);
        return notes;
    }
    while (query.next()) {
        // Must happen after the newest note is chosen. Were empty notes left out in the statement,
        // a note written on Monday and taken back on Tuesday would show again.
        if (query.value(1).toString().isEmpty()) {
            continue;
        }
        notes.push_back({QDate::fromString(query.value(0).toString(), DateFormat),
                         query.value(1).toString(), query.value(2).toString(),
                         query.value(3).toString(),
                         ReadOutPcTimeFromText(query.value(4).toString())});
    }
    return notes;
}

QString PgArchive::Farm(const QString& serial) {
    if (!EnsureOpen().ok) {
        return QString();
    }
    QSqlQuery query(db_);
    std::vector<FarmEntry> entries;
    QDateTime now;
    if (!ServerNow(query, now) || !ReadFarmEntries(query, Text(serial), entries)) {
        return QString();
    }
    // The moment to judge by comes from ServerNow and not from this computer's clock, so that
    // computers whose clocks differ agree on the farm. The result points into entries and is
    // copied out before they go.
    const FarmEntry* standing = StandingFarm(entries, now);
    return standing ? standing->farm : QString();
}

ArchiveOutcome PgArchive::SetFarm(const QString& serial, const QString& farm) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    return AddOwn(QStringLiteral("farm_entries"), QStringLiteral("origin"),
                  [&](QSqlQuery& query, int64_t number, int& stored) {
                      // Cut to the full second: 09:05:30.125 becomes 09:05:30.000. The time is
                      // taken inside the lambda, so it is that of the run that stores the row.
                      const QDateTime now = QDateTime::currentDateTimeUtc();
                      // The commas bind the values only after prepare has succeeded, and their
                      // last operand, exec, gives the result. The cast to qint64 is needed where
                      // int64_t is a long, which QVariant has no clear constructor for.
                      const bool ok =
                          query.prepare(QStringLiteral(
                              "INSERT INTO farm_entries (serial, farm, entered, origin,"
                              " origin_number) VALUES (?, ?, ?, ?, ?)")) &&
                          (query.addBindValue(serial), query.addBindValue(Text(farm)),
                           query.addBindValue(UtcText(now.addMSecs(-now.time().msec()))),
                           query.addBindValue(origin_), query.addBindValue(qint64(number)),
                           query.exec());
                      stored += ok ? query.numRowsAffected() : 0;
                      return ok;
                  });
}

ArchiveOutcome PgArchive::AddHandover(const Handover& handover) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    HandoverEntry entry{origin_, 0, handover};
    // A handover that does not say whose read-out it refers to means one of this archive's own; a
    // sequence number alone would be ambiguous, since every origin counts its own.
    if (entry.handover.readOutOrigin.isEmpty()) {
        entry.handover.readOutOrigin = origin_;
    }
    return AddOwn(QStringLiteral("handovers"), QStringLiteral("origin"),
                  [&](QSqlQuery& query, int64_t number, int& stored) {
                      // The number is known only here, so the entry is completed on each run, and
                      // a new run overwrites the number of the one before.
                      entry.number = number;
                      return InsertHandovers(query, {entry}, stored);
                  });
}

std::optional<Handover> PgArchive::LastHandover(const QString& serial, const QString& farm) {
    if (!EnsureOpen().ok) {
        return std::nullopt;
    }
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT date_from, date_to, created, user_name, computer, readout, link, readout_origin"
        " FROM handovers WHERE serial = ? AND farm = ?"
        " ORDER BY created_at DESC NULLS LAST, id DESC LIMIT 1"));
    query.addBindValue(serial);
    // A null farm is asked for as "", so handovers stored under an empty farm can be matched.
    query.addBindValue(Text(farm));
    if (!query.exec() || !query.next()) {
        return std::nullopt;
    }
    // Serial and farm are taken from the arguments, as the row was selected by them; the rest
    // follows the column order of the statement.
    return Handover{serial,
                    farm,
                    QDate::fromString(query.value(0).toString(), DateFormat),
                    QDate::fromString(query.value(1).toString(), DateFormat),
                    ReadOutPcTimeFromText(query.value(2).toString()),
                    query.value(3).toString(),
                    query.value(4).toString(),
                    query.value(5).toInt(),
                    query.value(6).toByteArray(),
                    query.value(7).toString()};
}

}  // namespace kv4100
