#include "archive/SqliteArchive.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

#include "archive/ArchiveRows.h"
#include "archive/DailyVersions.h"
#include "archive/MergeRules.h"
#include "archive/PrivateFiles.h"
#include "archive/StoreKeys.h"
#include "archive/UnreadableRecords.h"

namespace kv4100 {
namespace {

using store::DateKey;
using store::HistoryTimeText;
using store::PeriodEndKey;
// Qt's SQLite driver asks SQLite for the name of every placeholder it binds, which SQLite finds
// by walking the statement's list of them: binding a statement costs the square of its
// placeholders. Rows of a few dozen records keep that small and still save most statements: an
// archive file of 40,000 castrations is taken in in a fifth of the time 400 rows took, and a
// ring of new records merges as much faster.
constexpr int RowsPerStatement = 32;
using store::ValueRows;
using store::Widen;

// SQLite's primary result codes. The driver reports extended codes, whose low byte is the
// primary one.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteCantOpen = 14;
constexpr int SqliteNotADatabase = 26;
// A disk that is full proper gives SqliteFull; a write refused for room otherwise (a file size
// limit, a quota) fails as an I/O error of the write, and so does the write-ahead index that
// cannot grow on a full disk.
constexpr int SqliteWriteFailed = 778;
constexpr int SqliteIndexCannotGrow = 4874;

// Every write transaction starts as a writer: one that started as a reader and wanted to write
// later would be refused at once while another program writes, without waiting.
const QString BeginWrite = QStringLiteral("BEGIN IMMEDIATE");

QString Code(int primary) {
    return QString::number(primary);
}

QString NextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("kv4100-archive-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

QString DefaultArchivePath() {
    const QString fromEnvironment = qEnvironmentVariable("KV4100_ARCHIVE");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("kv4100-archive.sqlite"));
}

SqliteArchive::SqliteArchive(QString path, std::chrono::milliseconds busyTimeout, Use use)
    : path_(std::move(path)),
      busyTimeout_(busyTimeout),
      connection_(NextConnectionName()),
      lookOnly_(use == Use::LookOnly) {}

SqliteArchive::~SqliteArchive() {
    if (db_.isValid()) {
        db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

ArchiveOutcome SqliteArchive::Fail(const QString& nativeCode, const QString& detail) {
    const QString file = QDir::toNativeSeparators(path_);
    bool known = false;
    const int extended = nativeCode.toInt(&known);
    const int code = known ? extended & 0xFF : -1;
    QString text;
    if (code == SqliteBusy || code == SqliteLocked) {
        text = QCoreApplication::translate("SqliteArchive",
                                           "Das Archiv %1 ist von einem anderen Programm gesperrt.")
                   .arg(file);
    } else if (code == SqliteReadOnly) {
        text = QCoreApplication::translate("SqliteArchive", "Das Archiv %1 ist schreibgeschützt.")
                   .arg(file);
    } else if (code == SqliteCorrupt || code == SqliteNotADatabase) {
        text =
            QCoreApplication::translate("SqliteArchive", "Das Archiv %1 ist beschädigt.").arg(file);
    } else if (code == SqliteCantOpen) {
        text = QCoreApplication::translate("SqliteArchive",
                                           "Das Archiv %1 kann nicht geöffnet werden.")
                   .arg(file);
    } else if (code == SqliteFull || extended == SqliteWriteFailed ||
               extended == SqliteIndexCannotGrow) {
        text = QCoreApplication::translate(
                   "SqliteArchive",
                   "Das Archiv %1 kann nicht geschrieben werden: Auf dem Datenträger ist kein "
                   "Platz mehr.")
                   .arg(file);
    } else {
        text = QCoreApplication::translate("SqliteArchive", "Fehler im Archiv %1: %2")
                   .arg(file, detail);
    }
    failure_ = text;
    return {false, text, 0, 0, 0};
}

ArchiveOutcome SqliteArchive::Fail(const QSqlQuery& query) {
    const QSqlError error = query.lastError().isValid() ? query.lastError() : db_.lastError();
    return Fail(error.nativeErrorCode(), error.text());
}

ArchiveOutcome SqliteArchive::Fail(const QSqlError& error) {
    return Fail(error.nativeErrorCode(), error.text());
}

ArchiveOutcome SqliteArchive::EnsureOpen() {
    return open_ ? ArchiveOutcome{} : Open();
}

ArchiveOutcome SqliteArchive::InWriteTransaction(const std::function<bool(sql::Failure&)>& work) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Transaction transaction(db_, BeginWrite);
    if (!transaction.Begun()) {
        return Fail(transaction.Failed().error);
    }
    sql::Failure failure;
    if (!work(failure)) {
        return Fail(failure.error);
    }
    return transaction.Commit() ? ArchiveOutcome{} : Fail(transaction.Failed().error);
}

ArchiveOutcome SqliteArchive::Open() {
    open_ = false;
    readOnly_ = false;
    if (db_.isValid()) {
        db_.close();
    } else {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    }
    if (!db_.isValid()) {
        return Fail(QString(), QCoreApplication::translate("SqliteArchive",
                                                           "der SQLite-Treiber von Qt fehlt"));
    }
    // SQLite keeps a database named so in memory only: nothing merged would be kept.
    if (path_ == u":memory:" || path_.isEmpty()) {
        return {false,
                QCoreApplication::translate("SqliteArchive",
                                            "Das Archiv \"%1\" ist keine Datei; KV4100_ARCHIVE "
                                            "muss eine Datei nennen.")
                    .arg(path_),
                0, 0, 0};
    }
    const QFileInfo file(path_);
    if (!file.exists() && !lookOnly_) {
        MakePrivateFolder(file.absolutePath());
        CreatePrivateFile(path_);
    }
    // The owner's write bit too: an administrator may write any file, but a file marked
    // read-only is meant to stay as it is.
    const bool markedReadOnly =
        file.exists() && (!file.isWritable() || !file.permission(QFile::WriteOwner));
    readOnly_ = lookOnly_ || markedReadOnly;
    const QString tightened = readOnly_ ? QString() : TightenArchiveFile(path_);
    if (markedReadOnly) {
        // Read as it is: no journal, no lock and index files beside it (a folder we may not
        // write takes none, and in one we may they would stay behind). Every merge checkpoints
        // the journal into the file, so the file alone holds what was merged.
        db_.setDatabaseName(
            QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?immutable=1"));
        db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else {
        // A file only looked at may be another program's archive in use: read through its
        // journal and locks, as that program's merges leave them.
        db_.setDatabaseName(path_);
        db_.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                .arg(busyTimeout_.count())
                .arg(lookOnly_ ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    }
    if (!db_.open()) {
        return Fail(db_.lastError().nativeErrorCode(), db_.lastError().text());
    }
    QSqlQuery query(db_);
    int version = 0;
    int application = 0;
    int tables = 0;
    bool ours = false;
    if (!ReadIdentity(query, version, application, tables, ours)) {
        const QSqlError error = query.lastError();
        db_.close();
        // A file that is no database often opens fine and fails at its first read.
        return Fail(
            error.nativeErrorCode().isEmpty() ? Code(SqliteNotADatabase) : error.nativeErrorCode(),
            error.text());
    }
    // Another program's database is left exactly as it is, its journal mode too.
    if (!ours) {
        db_.close();
        return {false,
                QCoreApplication::translate("SqliteArchive",
                                            "Die Datei %1 ist kein Archiv dieses Programms; sie "
                                            "bleibt, wie sie ist.")
                    .arg(QDir::toNativeSeparators(path_)),
                0, 0, 0};
    }
    if (version > SchemaVersion) {
        db_.close();
        return {
            false,
            QCoreApplication::translate(
                "SqliteArchive", "Das Archiv %1 stammt von einer neueren Version des Programms.")
                .arg(QDir::toNativeSeparators(path_)),
            0, 0, 0};
    }
    if (readOnly_) {
        // Still readable for the archive page and the reading commands; merges report the same
        // message.
        open_ = version == SchemaVersion && ReadOrigin(query);
        if (lookOnly_ && open_) {
            return {};
        }
        if (lookOnly_ && version < SchemaVersion) {
            db_.close();
            return {false,
                    QCoreApplication::translate(
                        "SqliteArchive",
                        "Das Archiv %1 stammt von einer älteren Version des Programms und muss "
                        "erst umgestellt werden: einmal mit diesem Programm als Archiv öffnen "
                        "(KV4100_ARCHIVE=%1 kv4100-cli archive verify).")
                        .arg(QDir::toNativeSeparators(path_)),
                    0, 0, 0};
        }
        return Fail(Code(SqliteReadOnly), QString());
    }
    // In WAL mode NORMAL still keeps the file sound through a crash; only the newest merge
    // may be lost with the power, and the next download brings it again.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        const QSqlError error = query.lastError();
        db_.close();
        return Fail(error.nativeErrorCode(), error.text());
    }
    query.finish();
    if (version < SchemaVersion) {
        QString code;
        QString detail;
        if (!Migrate(code, detail)) {
            db_.close();
            return Fail(code, detail);
        }
    }
    if (!ReadOrigin(query)) {
        const ArchiveOutcome failed = Fail(query);
        db_.close();
        return failed;
    }
    open_ = true;
    // Opened well; the line says that the file's mode was tightened.
    return {true, tightened, 0, 0, 0};
}

// Our archives carry the application id from version 5 on; those of versions 1 to 4 are known by
// their tables. A file without tables is a new archive; any other is another program's.
bool SqliteArchive::ReadIdentity(QSqlQuery& query, int& version, int& application, int& tables,
                                 bool& ours) {
    const auto value = [&query](const QString& sql, int& into) {
        if (!query.exec(sql) || !query.next()) {
            return false;
        }
        into = query.value(0).toInt();
        query.finish();
        return true;
    };
    int ourTables = 0;
    if (!value(QStringLiteral("PRAGMA user_version"), version) ||
        !value(QStringLiteral("PRAGMA application_id"), application) ||
        !value(QStringLiteral("SELECT count(*) FROM sqlite_master"), tables) ||
        !value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN"
                              " ('castrations', 'daily', 'machines')"),
               ourTables)) {
        return false;
    }
    ours = application == ApplicationId ||
           (application == 0 &&
            ((version == 0 && tables == 0) || (version >= 1 && version < 5 && ourTables == 3)));
    return true;
}

bool SqliteArchive::ReadOrigin(QSqlQuery& query) {
    if (!query.exec(QStringLiteral("SELECT value FROM archive_info WHERE key = 'origin'")) ||
        !query.next()) {
        return false;
    }
    origin_ = query.value(0).toString();
    query.finish();
    return !origin_.isEmpty();
}

QString SqliteArchive::StoredOrigin(const QString& origin) const {
    return OriginNames(origin_).Stored(origin);
}

QString SqliteArchive::NamedOrigin(const QString& stored) const {
    return OriginNames(origin_).Named(stored);
}

// Each step brings the schema one version up, in one transaction with its version number. The
// version is read again inside the transaction: another program may have brought the schema up
// since the file was opened.
bool SqliteArchive::Migrate(QString& nativeCode, QString& detail) {
    for (;;) {
        sql::Transaction transaction(db_, BeginWrite);
        QSqlQuery query(db_);
        int version = -1;
        if (transaction.Begun() && query.exec(QStringLiteral("PRAGMA user_version")) &&
            query.next()) {
            version = query.value(0).toInt();
        }
        query.finish();
        bool ok = version >= 0;
        const bool upToDate = version >= SchemaVersion;
        if (ok && !upToDate) {
            ok = StepUpFrom(version, query) &&
                 query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
        }
        QSqlError error;
        if (ok) {
            ok = transaction.Commit();
            error = transaction.Failed().error;
        } else {
            error = !transaction.Begun()          ? transaction.Failed().error
                    : query.lastError().isValid() ? query.lastError()
                                                  : db_.lastError();
        }
        if (!ok) {
            nativeCode = error.nativeErrorCode();
            detail = error.text();
            return false;
        }
        if (upToDate) {
            return true;
        }
    }
}

bool SqliteArchive::StepUpFrom(int version, QSqlQuery& query) {
    using Step = bool (SqliteArchive::*)(QSqlQuery&);
    static constexpr Step Steps[] = {
        &SqliteArchive::CreateVersion1,    &SqliteArchive::UpgradeToVersion2,
        &SqliteArchive::UpgradeToVersion3, &SqliteArchive::UpgradeToVersion4,
        &SqliteArchive::UpgradeToVersion5, &SqliteArchive::UpgradeToVersion6,
        &SqliteArchive::UpgradeToVersion7, &SqliteArchive::UpgradeToVersion8};
    static_assert(std::size(Steps) == SchemaVersion, "a new schema version needs its step here");
    return version >= 0 && version < SchemaVersion && (this->*Steps[version])(query);
}

// The castration key starts with the date-time so that a machine's period is one range of the
// table itself; the machines table keeps each machine's span and count so that the machine list
// needs no pass over the records.
bool SqliteArchive::CreateVersion1(QSqlQuery& query) {
    return query.exec(QStringLiteral(
               "CREATE TABLE castrations (serial TEXT NOT NULL, datumzeit TEXT NOT NULL,"
               " nummer INTEGER NOT NULL, kanal INTEGER NOT NULL, body BLOB NOT NULL,"
               " PRIMARY KEY (serial, datumzeit, nummer, kanal)) WITHOUT ROWID")) &&
           query.exec(QStringLiteral(
               "CREATE TABLE daily (serial TEXT NOT NULL, datum TEXT NOT NULL,"
               " nummer INTEGER NOT NULL, zstand INTEGER NOT NULL, anzahl INTEGER NOT NULL,"
               " anzahl_known INTEGER NOT NULL, body BLOB NOT NULL,"
               " PRIMARY KEY (serial, datum)) WITHOUT ROWID")) &&
           query.exec(QStringLiteral(
               "CREATE TABLE machines (serial TEXT PRIMARY KEY NOT NULL, first TEXT NOT NULL,"
               " last TEXT NOT NULL, castrations INTEGER NOT NULL) WITHOUT ROWID"));
}

// Read-outs and their chain; every record names the read-out that stored it, and a daily record
// that a later read-out corrects keeps its earlier version. The per-day counts of castrations
// are kept as the records arrive, so that a period of years reads a row per day; the machine
// list spans both logs. Notes, farms and handovers are new.
//
// The records of a version 1 archive came from read-outs nobody recorded: each machine gets one
// read-out at the upgrade ("upgrade"), made by whoever upgrades it, that holds every record the
// machine had. Its chain starts there.
bool SqliteArchive::UpgradeToVersion2(QSqlQuery& query) {
    const QStringList statements = {
        QStringLiteral("ALTER TABLE castrations ADD COLUMN readout INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE daily ADD COLUMN readout INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral(
            "CREATE TABLE daily_replaced (serial TEXT NOT NULL, datum TEXT NOT NULL,"
            " readout INTEGER NOT NULL, nummer INTEGER NOT NULL, zstand INTEGER NOT NULL,"
            " anzahl INTEGER NOT NULL, anzahl_known INTEGER NOT NULL, body BLOB NOT NULL,"
            " PRIMARY KEY (serial, datum, readout)) WITHOUT ROWID"),
        QStringLiteral(
            "CREATE TABLE readouts (serial TEXT NOT NULL, sequence INTEGER NOT NULL,"
            " pc_time TEXT NOT NULL, device_time TEXT NOT NULL, computer TEXT NOT NULL,"
            " user_name TEXT NOT NULL, tool_version TEXT NOT NULL, log_kind TEXT NOT NULL,"
            " held INTEGER NOT NULL, added INTEGER NOT NULL, corrected INTEGER NOT NULL,"
            " link BLOB NOT NULL, PRIMARY KEY (serial, sequence)) WITHOUT ROWID"),
        QStringLiteral(
            "CREATE TABLE castration_days (serial TEXT NOT NULL, datum TEXT NOT NULL,"
            " castrations INTEGER NOT NULL, kanal1 INTEGER NOT NULL, kanal2 INTEGER NOT NULL,"
            " kanal3 INTEGER NOT NULL, PRIMARY KEY (serial, datum)) WITHOUT ROWID"),
        QStringLiteral(
            "INSERT INTO castration_days SELECT serial, substr(datumzeit, 1, 10), count(*),"
            " sum(kanal = 1), sum(kanal = 2), sum(kanal = 3) FROM castrations"
            " WHERE datumzeit <> '' GROUP BY serial, substr(datumzeit, 1, 10)"),
        QStringLiteral("DROP TABLE machines"),
        QStringLiteral(
            "CREATE TABLE machines (serial TEXT PRIMARY KEY NOT NULL, first TEXT NOT NULL,"
            " last TEXT NOT NULL, castrations INTEGER NOT NULL, daily INTEGER NOT NULL)"
            " WITHOUT ROWID"),
        QStringLiteral(
            "INSERT INTO machines SELECT serial, min(first), max(last), sum(c), sum(d) FROM ("
            " SELECT serial, min(datum) AS first, max(datum) AS last, sum(castrations) AS c,"
            " 0 AS d FROM castration_days GROUP BY serial UNION ALL"
            " SELECT serial, min(datum), max(datum), 0, count(*) FROM daily GROUP BY serial)"
            " GROUP BY serial"),
        QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
                       " datum TEXT NOT NULL, note TEXT NOT NULL, user_name TEXT NOT NULL,"
                       " computer TEXT NOT NULL, written TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX notes_of_day ON notes (serial, datum)"),
        QStringLiteral("CREATE TABLE farms (serial TEXT PRIMARY KEY NOT NULL, farm TEXT NOT NULL)"
                       " WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE handovers (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
                       " farm TEXT NOT NULL, date_from TEXT NOT NULL, date_to TEXT NOT NULL,"
                       " created TEXT NOT NULL, user_name TEXT NOT NULL, computer TEXT NOT NULL,"
                       " readout INTEGER NOT NULL, link BLOB NOT NULL)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    struct Held {
        QString serial;
        int records = 0;
    };
    std::vector<Held> machines;
    if (!query.exec(QStringLiteral(
            "SELECT serial, sum(n) FROM (SELECT serial, count(*) AS n FROM castrations"
            " GROUP BY serial UNION ALL SELECT serial, count(*) FROM daily GROUP BY serial)"
            " GROUP BY serial ORDER BY serial"))) {
        return false;
    }
    while (query.next()) {
        machines.push_back({query.value(0).toString(), query.value(1).toInt()});
    }
    query.finish();
    const ReadOut upgrade = ReadOutHere(QDateTime::currentDateTime(), ReadOutLog::Upgrade);
    for (const Held& machine : machines) {
        ReadOut r = upgrade;
        r.held = machine.records;
        r.added = machine.records;
        for (const char* table : {"castrations", "daily"}) {
            if (!query.prepare(QStringLiteral("UPDATE %1 SET readout = 1 WHERE serial = ?")
                                   .arg(QLatin1String(table)))) {
                return false;
            }
            query.addBindValue(machine.serial);
            if (!query.exec()) {
                return false;
            }
        }
        // The machine's records, now all of read-out 1, give its link. The statements are
        // those of version 2, which this step writes.
        ReadOutDigest digest(FirstPreviousLink(), machine.serial, 1, r);
        query.setForwardOnly(true);
        bool ok = query.prepare(QStringLiteral(
                      "SELECT datumzeit, nummer, kanal, body FROM castrations WHERE serial = ?"
                      " ORDER BY datumzeit, nummer, kanal")) &&
                  (query.addBindValue(machine.serial), query.exec());
        while (ok && query.next()) {
            digest.AddCastration({query.value(0).toString(), query.value(1).toLongLong(),
                                  query.value(2).toLongLong(), query.value(3).toByteArray()});
        }
        query.finish();
        ok = ok &&
             query.prepare(QStringLiteral(
                 "SELECT datum, nummer, zstand, anzahl, anzahl_known, body FROM daily"
                 " WHERE serial = ? ORDER BY datum")) &&
             (query.addBindValue(machine.serial), query.exec());
        while (ok && query.next()) {
            digest.AddDaily({query.value(0).toString(), query.value(1).toLongLong(),
                             query.value(2).toLongLong(), query.value(3).toLongLong(),
                             query.value(4).toInt() != 0, query.value(5).toByteArray()});
        }
        query.finish();
        ok = ok && query.prepare(QStringLiteral(
                       "INSERT INTO readouts (serial, sequence, pc_time, device_time, computer,"
                       " user_name, tool_version, log_kind, held, added, corrected, link)"
                       " VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"));
        if (!ok) {
            return false;
        }
        query.addBindValue(machine.serial);
        query.addBindValue(ReadOutPcTimeText(r.pcTime));
        query.addBindValue(QStringLiteral(""));
        query.addBindValue(r.computer.isNull() ? QStringLiteral("") : r.computer);
        query.addBindValue(r.user.isNull() ? QStringLiteral("") : r.user);
        query.addBindValue(r.toolVersion);
        query.addBindValue(ReadOutLogText(r.log));
        query.addBindValue(r.held);
        query.addBindValue(r.added);
        query.addBindValue(digest.Link());
        if (!query.exec()) {
            return false;
        }
    }
    return true;
}

// The service history, beside the records: a snapshot's 64 values are rows of their own (an
// index the main board never answered has none), so that a parameter's history is one query.
bool SqliteArchive::UpgradeToVersion3(QSqlQuery& query) {
    const QStringList statements = {
        QStringLiteral("CREATE TABLE param_snapshots (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
                       " pc_time TEXT NOT NULL, computer TEXT NOT NULL, user_name TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX param_snapshots_of_machine ON param_snapshots (serial, id)"),
        QStringLiteral(
            "CREATE TABLE param_values (snapshot INTEGER NOT NULL, param INTEGER NOT NULL,"
            " raw INTEGER NOT NULL, PRIMARY KEY (snapshot, param)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE param_writes (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
                       " pc_time TEXT NOT NULL, computer TEXT NOT NULL, user_name TEXT NOT NULL,"
                       " origin TEXT NOT NULL, param INTEGER NOT NULL, value_before INTEGER,"
                       " value_written INTEGER NOT NULL, value_read_back INTEGER)"),
        QStringLiteral("CREATE INDEX param_writes_of_machine ON param_writes (serial, id)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    return true;
}

// Read-outs, records, notes and handovers of other archives, brought from a server, beside this
// archive's own: each gets the origin of the archive that made it, the own ones keep an empty
// one, and the archive gets an origin id of its own. A read-out's number counts in its chain, so
// the read-outs are keyed by origin too. A record that read-outs of two chains added is held
// once; the other chain's claim to it keeps its bytes in castration_claims, so that both chains
// can be checked. A daily record's version that does not stand stays in daily_replaced. The
// farm gets the time it was entered, so that the newest one stands everywhere; server_marks
// keeps how far each server held the own entries at the last exchange. Parameter snapshots and
// writes get the archive they were made in and its number for them, as the notes do
// (param_writes.origin already says where a written value came from).
bool SqliteArchive::UpgradeToVersion4(QSqlQuery& query) {
    const QStringList statements = {
        QStringLiteral("CREATE TABLE archive_info (key TEXT PRIMARY KEY NOT NULL,"
                       " value TEXT NOT NULL) WITHOUT ROWID"),
        QStringLiteral(
            "CREATE TABLE readouts_by_origin (serial TEXT NOT NULL, origin TEXT NOT NULL,"
            " sequence INTEGER NOT NULL, pc_time TEXT NOT NULL, device_time TEXT NOT NULL,"
            " computer TEXT NOT NULL, user_name TEXT NOT NULL, tool_version TEXT NOT NULL,"
            " log_kind TEXT NOT NULL, held INTEGER NOT NULL, added INTEGER NOT NULL,"
            " corrected INTEGER NOT NULL, link BLOB NOT NULL,"
            " PRIMARY KEY (serial, origin, sequence)) WITHOUT ROWID"),
        QStringLiteral("INSERT INTO readouts_by_origin SELECT serial, '', sequence, pc_time,"
                       " device_time, computer, user_name, tool_version, log_kind, held, added,"
                       " corrected, link FROM readouts"),
        QStringLiteral("DROP TABLE readouts"),
        QStringLiteral("ALTER TABLE readouts_by_origin RENAME TO readouts"),
        QStringLiteral("ALTER TABLE castrations ADD COLUMN origin TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("CREATE INDEX castrations_of_readout ON castrations (serial, origin,"
                       " readout)"),
        QStringLiteral(
            "CREATE TABLE castration_claims (serial TEXT NOT NULL, origin TEXT NOT NULL,"
            " readout INTEGER NOT NULL, datumzeit TEXT NOT NULL, nummer INTEGER NOT NULL,"
            " kanal INTEGER NOT NULL, body BLOB NOT NULL,"
            " PRIMARY KEY (serial, origin, readout, datumzeit, nummer, kanal)) WITHOUT ROWID"),
        QStringLiteral("ALTER TABLE daily ADD COLUMN origin TEXT NOT NULL DEFAULT ''"),
        QStringLiteral(
            "CREATE TABLE daily_versions (serial TEXT NOT NULL, datum TEXT NOT NULL,"
            " origin TEXT NOT NULL, readout INTEGER NOT NULL, nummer INTEGER NOT NULL,"
            " zstand INTEGER NOT NULL, anzahl INTEGER NOT NULL, anzahl_known INTEGER NOT NULL,"
            " body BLOB NOT NULL, PRIMARY KEY (serial, datum, origin, readout)) WITHOUT ROWID"),
        QStringLiteral("INSERT INTO daily_versions SELECT serial, datum, '', readout, nummer,"
                       " zstand, anzahl, anzahl_known, body FROM daily_replaced"),
        QStringLiteral("DROP TABLE daily_replaced"),
        QStringLiteral("ALTER TABLE daily_versions RENAME TO daily_replaced"),
        QStringLiteral("ALTER TABLE notes ADD COLUMN origin TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE notes ADD COLUMN origin_number INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("CREATE UNIQUE INDEX notes_of_origin ON notes (origin, origin_number)"
                       " WHERE origin <> ''"),
        QStringLiteral("ALTER TABLE handovers ADD COLUMN readout_origin TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE handovers ADD COLUMN origin TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE handovers ADD COLUMN origin_number INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("CREATE UNIQUE INDEX handovers_of_origin ON handovers (origin,"
                       " origin_number) WHERE origin <> ''"),
        QStringLiteral("ALTER TABLE farms ADD COLUMN entered TEXT NOT NULL DEFAULT ''"),
        QStringLiteral(
            "CREATE TABLE server_marks (server TEXT NOT NULL, kind TEXT NOT NULL,"
            " serial TEXT NOT NULL, mark INTEGER NOT NULL, PRIMARY KEY (server, kind, serial))"
            " WITHOUT ROWID"),
        QStringLiteral(
            "ALTER TABLE param_snapshots ADD COLUMN archive_origin TEXT NOT NULL DEFAULT ''"),
        QStringLiteral(
            "ALTER TABLE param_snapshots ADD COLUMN origin_number INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("CREATE UNIQUE INDEX param_snapshots_of_origin ON param_snapshots"
                       " (archive_origin, origin_number) WHERE archive_origin <> ''"),
        QStringLiteral(
            "ALTER TABLE param_writes ADD COLUMN archive_origin TEXT NOT NULL DEFAULT ''"),
        QStringLiteral(
            "ALTER TABLE param_writes ADD COLUMN origin_number INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("CREATE UNIQUE INDEX param_writes_of_origin ON param_writes"
                       " (archive_origin, origin_number) WHERE archive_origin <> ''"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    if (!query.prepare(QStringLiteral("INSERT INTO archive_info VALUES ('origin', ?)"))) {
        return false;
    }
    query.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return query.exec();
}

// The archive is marked as ours by its application id. A farm becomes a list of entries, each
// kept, in the order this archive took them: the last one taken stands, whatever clock the
// entering computer had (the farms so far become this archive's own entries, in the order they
// were entered). The records a device held that could not be read get a table of their own;
// each read-out keeps those it found, as it keeps its records. Each day's standing daily version
// is settled by the rule once more: archives written before the rule let the later read-out's
// version stand even where a PC's clock had gone back.
bool SqliteArchive::UpgradeToVersion5(QSqlQuery& query) {
    const QStringList statements = {
        QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId),
        QStringLiteral("CREATE TABLE farm_entries (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
                       " farm TEXT NOT NULL, entered TEXT NOT NULL, origin TEXT NOT NULL,"
                       " origin_number INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX farm_entries_of_machine ON farm_entries (serial, id)"),
        QStringLiteral("INSERT INTO farm_entries (serial, farm, entered, origin, origin_number)"
                       " SELECT serial, farm, entered, '', row_number() OVER (ORDER BY entered,"
                       " serial) FROM farms ORDER BY entered, serial"),
        QStringLiteral("DROP TABLE farms"),
        QStringLiteral("CREATE TABLE unreadable (serial TEXT NOT NULL, log_kind TEXT NOT NULL,"
                       " nummer INTEGER NOT NULL, origin TEXT NOT NULL, readout INTEGER NOT NULL,"
                       " datum TEXT NOT NULL, body BLOB NOT NULL,"
                       " PRIMARY KEY (serial, log_kind, nummer, origin, readout)) WITHOUT ROWID"),
        QStringLiteral("CREATE INDEX unreadable_of_day ON unreadable (serial, datum)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    // The rule breaks ties by chain, which names this archive's own by its origin.
    return ReadOrigin(query) && SettleDailyVersions(query);
}

// The day's documentation of the trained person: the complications by kind and who did the work.
// Each entry is kept; the newest of a day stands. Entries of other archives keep their origin and
// number, as the notes do.
bool SqliteArchive::UpgradeToVersion6(QSqlQuery& query) {
    return query.exec(QStringLiteral(
               "CREATE TABLE complications (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
               " datum TEXT NOT NULL, awake INTEGER NOT NULL, breathing INTEGER NOT NULL,"
               " circulation INTEGER NOT NULL, allergic INTEGER NOT NULL, death INTEGER NOT NULL,"
               " person TEXT NOT NULL, certificate TEXT NOT NULL, user_name TEXT NOT NULL,"
               " computer TEXT NOT NULL, written TEXT NOT NULL, origin TEXT NOT NULL DEFAULT '',"
               " origin_number INTEGER NOT NULL DEFAULT 0)")) &&
           query.exec(QStringLiteral(
               "CREATE INDEX complications_of_day ON complications (serial, datum)")) &&
           query.exec(QStringLiteral("CREATE UNIQUE INDEX complications_of_origin ON complications"
                                     " (origin, origin_number) WHERE origin <> ''"));
}

// What the practice's server says of a read-out it holds: its own clock's time of receipt and the
// role that sent it. The laptop keeps the server's word as it was told, for the report to cite
// while the laptop is away from the server; the server stays the one that can prove it.
bool SqliteArchive::UpgradeToVersion7(QSqlQuery& query) {
    return query.exec(QStringLiteral(
        "CREATE TABLE server_receipts (serial TEXT NOT NULL, origin TEXT NOT NULL,"
        " sequence INTEGER NOT NULL, received_at TEXT NOT NULL, received_by TEXT NOT NULL,"
        " PRIMARY KEY (serial, origin, sequence)) WITHOUT ROWID"));
}

// The farm's and the trained persons' standing records: each farm's medicines of castration
// days, each person's certificate, checks and courses, each farm's reviews of the complications
// log with the herd vet. Every entry is kept; one of another archive keeps its origin and number.
bool SqliteArchive::UpgradeToVersion8(QSqlQuery& query) {
    const QString kept = QStringLiteral(
        " user_name TEXT NOT NULL, computer TEXT NOT NULL, written TEXT NOT NULL,"
        " origin TEXT NOT NULL DEFAULT '', origin_number INTEGER NOT NULL DEFAULT 0)");
    const QStringList statements = {
        QStringLiteral("CREATE TABLE medicines (id INTEGER PRIMARY KEY, farm TEXT NOT NULL,"
                       " name TEXT NOT NULL, since TEXT NOT NULL, supplier TEXT NOT NULL,"
                       " proof TEXT NOT NULL, vet TEXT NOT NULL, withdrawal INTEGER,"
                       " dose TEXT NOT NULL, used INTEGER NOT NULL,") +
            kept,
        QStringLiteral("CREATE INDEX medicines_of_farm ON medicines (farm, name)"),
        QStringLiteral("CREATE TABLE person_events (id INTEGER PRIMARY KEY, person TEXT NOT NULL,"
                       " event TEXT NOT NULL, datum TEXT NOT NULL, certificate TEXT NOT NULL,") +
            kept,
        QStringLiteral("CREATE INDEX person_events_of_person ON person_events (person)"),
        QStringLiteral("CREATE TABLE farm_reviews (id INTEGER PRIMARY KEY, farm TEXT NOT NULL,"
                       " datum TEXT NOT NULL, vet TEXT NOT NULL, remark TEXT NOT NULL,") +
            kept,
        QStringLiteral("CREATE INDEX farm_reviews_of_farm ON farm_reviews (farm, datum)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    for (const char* table : {"medicines", "person_events", "farm_reviews"}) {
        if (!query.exec(QStringLiteral("CREATE UNIQUE INDEX %1_of_origin ON %1 (origin,"
                                       " origin_number) WHERE origin <> ''")
                            .arg(QLatin1String(table)))) {
            return false;
        }
    }
    return true;
}

bool SqliteArchive::SettleDailyVersions(QSqlQuery& query) {
    struct Version {
        QString origin;
        int readout = 0;
        bool current = false;
        DailyVersionRank rank;
    };
    std::map<std::pair<QString, QString>, std::vector<Version>> days;
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT v.serial, v.datum, v.origin, v.readout, v.anzahl_known, v.current, r.pc_time"
            " FROM (SELECT serial, datum, origin, readout, anzahl_known, 1 AS current FROM daily"
            " WHERE (serial, datum) IN (SELECT serial, datum FROM daily_replaced) UNION ALL"
            " SELECT serial, datum, origin, readout, anzahl_known, 0 FROM daily_replaced) AS v"
            " LEFT JOIN readouts AS r ON r.serial = v.serial AND r.origin = v.origin AND"
            " r.sequence = v.readout"))) {
        return false;
    }
    while (query.next()) {
        const QString origin = query.value(2).toString();
        days[{query.value(0).toString(), query.value(1).toString()}].push_back(
            {origin,
             query.value(3).toInt(),
             query.value(5).toInt() != 0,
             {query.value(4).toInt() != 0,
              ReadOutPcTimeFromText(query.value(6).toString()),
              {NamedOrigin(origin), query.value(3).toInt()}}});
    }
    query.finish();
    const QString columns = QStringLiteral(
        "serial, datum, origin, readout, nummer, zstand, anzahl, anzahl_known, body");
    for (const auto& entry : days) {
        const auto& day = entry.first;
        const auto& versions = entry.second;
        std::vector<DailyVersionRank> ranks;
        for (const Version& v : versions) {
            ranks.push_back(v.rank);
        }
        const Version& standing = versions[StandingVersion(ranks)];
        if (standing.current) {
            continue;
        }
        // The two rows change tables; their bytes stay as they are.
        const auto bind = [&](const QString& origin, int readout) {
            query.addBindValue(day.first);
            query.addBindValue(day.second);
            query.addBindValue(origin);
            query.addBindValue(readout);
        };
        const bool ok =
            query.prepare(QStringLiteral("INSERT INTO daily_replaced (%1) SELECT %1 FROM daily"
                                         " WHERE serial = ? AND datum = ?")
                              .arg(columns)) &&
            (query.addBindValue(day.first), query.addBindValue(day.second), query.exec()) &&
            query.prepare(QStringLiteral("DELETE FROM daily WHERE serial = ? AND datum = ?")) &&
            (query.addBindValue(day.first), query.addBindValue(day.second), query.exec()) &&
            query.prepare(QStringLiteral("INSERT INTO daily (%1) SELECT %1 FROM daily_replaced"
                                         " WHERE serial = ? AND datum = ? AND origin = ? AND"
                                         " readout = ?")
                              .arg(columns)) &&
            (bind(standing.origin, standing.readout), query.exec()) &&
            query.prepare(QStringLiteral("DELETE FROM daily_replaced WHERE serial = ? AND"
                                         " datum = ? AND origin = ? AND readout = ?")) &&
            (bind(standing.origin, standing.readout), query.exec());
        if (!ok) {
            return false;
        }
    }
    return true;
}

sql::Failure SqliteArchive::StreamEvidence(const QString& serial, EvidenceSink& sink) {
    // A claim sorts beside the record it claims; the held record comes first.
    sql::Statement castrations(
        db_, QStringLiteral("SELECT origin, readout, %1, 1 AS held FROM castrations WHERE"
                            " serial = ? UNION ALL SELECT origin, readout, %1, 0 FROM"
                            " castration_claims WHERE serial = ? ORDER BY datumzeit, nummer, kanal,"
                            " held DESC")
                 .arg(rows::CastrationColumns));
    bool ok = castrations.BindAll(serial, serial).Exec();
    while (ok && castrations.Next()) {
        sink.Castration({NamedOrigin(castrations.Text(0)), castrations.Int(1)},
                        rows::Castration(castrations, 2), castrations.Int(6) != 0);
    }
    castrations.Finish();
    sql::Statement daily(
        db_, QStringLiteral("SELECT origin, readout, %1, current FROM (SELECT origin, readout, %1,"
                            " 1 AS current FROM daily WHERE serial = ? UNION ALL SELECT origin,"
                            " readout, %1, 0 FROM daily_replaced WHERE serial = ?) ORDER BY datum,"
                            " origin, readout")
                 .arg(rows::DailyColumns));
    ok = ok && daily.BindAll(serial, serial).Exec();
    while (ok && daily.Next()) {
        sink.Daily({NamedOrigin(daily.Text(0)), daily.Int(1)}, rows::Daily(daily, 2),
                   daily.Int(8) != 0);
    }
    daily.Finish();
    sql::Statement unreadable(db_, QStringLiteral("SELECT origin, readout, ") +
                                       rows::UnreadableColumns +
                                       QStringLiteral(" FROM unreadable WHERE serial = ? ORDER BY"
                                                      " log_kind, nummer, origin, readout"));
    ok = ok && unreadable.Bind(serial).Exec();
    while (ok && unreadable.Next()) {
        sink.Unreadable({NamedOrigin(unreadable.Text(0)), unreadable.Int(1)},
                        rows::Unreadable(unreadable, 2));
    }
    for (const sql::Statement* read : {&castrations, &daily, &unreadable}) {
        if (read->Failed().Failed()) {
            return read->Failed();
        }
    }
    return {};
}

bool SqliteArchive::ChainEnd(sql::Failure& failure, const QString& serial,
                             const QString& storedOrigin, int& sequence, QByteArray& link) {
    sql::Statement end(db_, QStringLiteral("SELECT sequence, link FROM readouts WHERE serial = ?"
                                           " AND origin = ? ORDER BY sequence DESC LIMIT 1"));
    sequence = 0;
    link = FirstPreviousLink();
    if (end.BindAll(serial, storedOrigin).Exec() && end.Next()) {
        sequence = end.Int(0);
        link = end.Bytes(1);
    }
    return end.Passed(failure);
}

bool SqliteArchive::InsertReadOut(sql::Failure& failure, const QString& serial,
                                  const QString& storedOrigin, int sequence, const ReadOut& r,
                                  const QByteArray& link) {
    sql::Statement insert(db_, QStringLiteral("INSERT INTO readouts (serial, origin, sequence, %1,"
                                              " link) VALUES ")
                                       .arg(rows::ReadOutColumns) +
                                   ValueRows(1, 13));
    insert.BindAll(serial, storedOrigin, sequence);
    rows::BindReadOutFields(insert, r);
    insert.Bind(link).Exec();
    return insert.Passed(failure);
}

bool SqliteArchive::InsertCastrations(sql::Failure& failure, const QString& serial,
                                      const QString& storedOrigin, int sequence,
                                      const std::vector<StoredCastration>& records) {
    for (size_t start = 0; start < records.size(); start += RowsPerStatement) {
        const int rows = int(std::min<size_t>(RowsPerStatement, records.size() - start));
        sql::Statement insert(db_,
                              QStringLiteral("INSERT INTO castrations (serial, datumzeit,"
                                             " nummer, kanal, body, origin, readout) VALUES ") +
                                  ValueRows(rows, 7));
        for (int i = 0; i < rows; ++i) {
            const StoredCastration& c = records[start + size_t(i)];
            insert.Bind(serial).BindText(c.datumZeit);
            insert.BindAll(c.nummer, c.kanal, c.body, storedOrigin, sequence);
        }
        if (!insert.Exec()) {
            return insert.Passed(failure);
        }
    }
    // Per day and channel, for the day counts.
    CastrationTally tally;
    tally.Add(records);
    return AddCastrationDays(failure, serial, tally, RowsPerStatement) &&
           AddToMachine(failure, serial, tally.First(), tally.Last(), tally.Count(), 0);
}

bool SqliteArchive::HeldNumbers(sql::Failure& failure, const QString& serial, ReadOutLog log,
                                const QSet<int64_t>& numbers, QSet<int64_t>& held) {
    const QList<int64_t> all(numbers.begin(), numbers.end());
    const QString records =
        log == ReadOutLog::Daily ? QStringLiteral("daily") : QStringLiteral("castrations");
    for (qsizetype start = 0; start < all.size(); start += RowsPerStatement) {
        const QList<int64_t> some = all.mid(start, RowsPerStatement);
        const QString in = ValueRows(1, int(some.size())).mid(1).chopped(1);
        sql::Statement query(db_, QStringLiteral("SELECT nummer FROM %1 WHERE serial = ? AND"
                                                 " nummer IN (%2) UNION SELECT nummer FROM"
                                                 " unreadable WHERE serial = ? AND log_kind = ?"
                                                 " AND nummer IN (%2)")
                                      .arg(records, in));
        query.Bind(serial);
        for (const int64_t n : some) {
            query.Bind(n);
        }
        query.BindAll(serial, ReadOutLogText(log));
        for (const int64_t n : some) {
            query.Bind(n);
        }
        bool ok = query.Exec();
        while (ok && query.Next()) {
            held.insert(query.Int64(0));
        }
        if (!query.Passed(failure)) {
            return false;
        }
    }
    return true;
}

bool SqliteArchive::InsertUnreadable(sql::Failure& failure, const QString& serial,
                                     const QString& storedOrigin, int sequence,
                                     const std::vector<StoredUnreadable>& records) {
    sql::Statement insert(db_, QStringLiteral("INSERT OR IGNORE INTO unreadable (serial, log_kind,"
                                              " nummer, origin, readout, datum, body) VALUES ") +
                                   ValueRows(1, 7));
    for (const StoredUnreadable& u : records) {
        insert.BindAll(serial, u.log, u.nummer, storedOrigin, sequence).BindText(u.datum);
        if (!insert.Bind(u.body).Exec()) {
            return insert.Passed(failure);
        }
    }
    return true;
}

void SqliteArchive::Checkpoint() {
    // A reader that holds the file (the archive page of another window, the sqlite3 shell) is not
    // waited for: the journal is copied into the file as far as it lets, and emptied when it
    // holds nothing any more. Copying the file alone then copies every merge.
    QSqlQuery query(db_);
    query.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    query.finish();
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeout_.count()));
}

ArchiveOutcome SqliteArchive::MergeCastrations(const QString& serial,
                                               const std::vector<CastrationRecord>& records,
                                               const ReadOut& origin,
                                               const std::vector<UnreadableRecord>& unreadable) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const CastrationMergePlan plan = PlanCastrationMerge(records);
    sql::Transaction transaction(db_, BeginWrite);
    if (!transaction.Begun()) {
        return Fail(transaction.Failed().error);
    }
    sql::Failure failure;
    // Most of a download is held already: those records are found in one read of the span
    // they cover and not written again.
    QSet<QString> held;
    QSet<int64_t> heldNumbers;
    int end = 0;
    QByteArray previous;
    if (!HeldCastrations(failure, serial, plan.earliest, plan.latest, held) ||
        !HeldNumbers(failure, serial, ReadOutLog::Castrations, UnreadableNumbers(unreadable),
                     heldNumbers) ||
        !ChainEnd(failure, serial, QStringLiteral(""), end, previous)) {
        return Fail(failure.error);
    }
    std::vector<StoredCastration> fresh = NewCastrations(plan, held);
    std::vector<StoredUnreadable> kept =
        UnreadableToKeep(ReadOutLog::Castrations, unreadable, heldNumbers);
    ReadOut readOut = origin;
    readOut.added = int(fresh.size() + kept.size());
    readOut.corrected = 0;
    const int sequence = end + 1;
    const ReadOutEvidence evidence = MergedReadOut(serial, origin_, sequence, readOut, previous,
                                                   std::move(fresh), {}, std::move(kept));
    if (!InsertCastrations(failure, serial, QStringLiteral(""), sequence, evidence.castrations) ||
        !InsertUnreadable(failure, serial, QStringLiteral(""), sequence, evidence.unreadable) ||
        !InsertReadOut(failure, serial, QStringLiteral(""), sequence, readOut,
                       evidence.readOut.link)) {
        return Fail(failure.error);
    }
    if (!transaction.Commit()) {
        return Fail(transaction.Failed().error);
    }
    Checkpoint();
    return {true, QString(), readOut.added, 0, sequence};
}

ArchiveOutcome SqliteArchive::MergeDaily(const QString& serial,
                                         const std::vector<DailyRecord>& records,
                                         const ReadOut& origin,
                                         const std::vector<UnreadableRecord>& unreadable) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const DailyMergePlan plan = PlanDailyMerge(records);
    sql::Transaction transaction(db_, BeginWrite);
    if (!transaction.Begun()) {
        return Fail(transaction.Failed().error);
    }
    std::map<QString, HeldDaily> held;
    {
        sql::Statement standing(
            db_, QStringLiteral("SELECT d.datum, d.nummer, d.zstand, d.anzahl, d.anzahl_known,"
                                " d.body, d.origin, d.readout, r.pc_time FROM daily AS d LEFT JOIN"
                                " readouts AS r ON r.serial = d.serial AND r.origin = d.origin AND"
                                " r.sequence = d.readout WHERE d.serial = ? AND d.datum >= ? AND"
                                " d.datum <= ?"));
        if (!standing.Bind(serial).BindText(plan.earliest).BindText(plan.latest).Exec()) {
            return Fail(standing.Failed().error);
        }
        while (standing.Next()) {
            const StoredDaily version = rows::Daily(standing);
            held[version.datum] = {version,
                                   {version.anzahlKnown,
                                    ReadOutPcTimeFromText(standing.Text(8)),
                                    {NamedOrigin(standing.Text(6)), standing.Int(7)}}};
        }
        if (standing.Failed().Failed()) {
            return Fail(standing.Failed().error);
        }
    }
    sql::Failure failure;
    QSet<int64_t> heldNumbers;
    int end = 0;
    QByteArray previous;
    if (!HeldNumbers(failure, serial, ReadOutLog::Daily, UnreadableNumbers(unreadable),
                     heldNumbers) ||
        !ChainEnd(failure, serial, QStringLiteral(""), end, previous)) {
        return Fail(failure.error);
    }
    const int sequence = end + 1;
    // The time as it is stored, which is what the rule weighs later.
    const DailyMerge merge = MergeDailyVersions(
        plan, held,
        {true, ReadOutPcTimeFromText(ReadOutPcTimeText(origin.pcTime)), {origin_, sequence}});
    std::vector<StoredUnreadable> kept =
        UnreadableToKeep(ReadOutLog::Daily, unreadable, heldNumbers);
    ReadOut readOut = origin;
    readOut.added = merge.added + int(kept.size());
    readOut.corrected = merge.corrected;
    std::vector<StoredDaily> daily;
    for (const DailyChange& change : merge.changes) {
        daily.push_back(change.stored);
    }
    const ReadOutEvidence evidence = MergedReadOut(serial, origin_, sequence, readOut, previous, {},
                                                   std::move(daily), std::move(kept));
    std::vector<const StoredDaily*> fresh;
    QString first;
    QString last;
    bool ok = true;
    for (const DailyChange& change : merge.changes) {
        const StoredDaily& d = change.stored;
        if (!change.held) {
            fresh.push_back(&d);
            Widen(first, last, d.datum);
            continue;
        }
        // The version a correction replaces stays, under the read-out that stored it. A version
        // that does not stand (another laptop read the machine later, by its clock) is kept
        // beside it.
        if (change.stands) {
            ok = ok && Run(failure,
                           QStringLiteral("INSERT INTO daily_replaced (serial, datum, origin,"
                                          " readout, nummer, zstand, anzahl, anzahl_known, body)"
                                          " SELECT serial, datum, origin, readout, nummer, zstand,"
                                          " anzahl, anzahl_known, body FROM daily WHERE serial = ?"
                                          " AND datum = ?"),
                           serial, d.datum);
        }
        ok = ok && Run(failure,
                       change.stands
                           ? QStringLiteral("UPDATE daily SET nummer = ?, zstand = ?, anzahl = ?,"
                                            " anzahl_known = ?, body = ?, origin = ?, readout = ?"
                                            " WHERE serial = ? AND datum = ?")
                           : QStringLiteral("INSERT INTO daily_replaced (nummer, zstand, anzahl,"
                                            " anzahl_known, body, origin, readout, serial, datum)"
                                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       d.nummer, d.zstand, d.anzahl, d.anzahlKnown ? 1 : 0, d.body,
                       QStringLiteral(""), sequence, serial, d.datum);
    }
    for (size_t start = 0; ok && start < fresh.size(); start += RowsPerStatement) {
        const int rows = int(std::min<size_t>(RowsPerStatement, fresh.size() - start));
        sql::Statement insert(db_, QStringLiteral("INSERT INTO daily (serial, datum, nummer,"
                                                  " zstand, anzahl, anzahl_known, body, origin,"
                                                  " readout) VALUES ") +
                                       ValueRows(rows, 9));
        for (int i = 0; i < rows; ++i) {
            const StoredDaily& d = *fresh[start + size_t(i)];
            insert.BindAll(serial, d.datum, d.nummer, d.zstand, d.anzahl, d.anzahlKnown ? 1 : 0,
                           d.body, QStringLiteral(""), sequence);
        }
        ok = insert.Exec() || insert.Passed(failure);
    }
    ok = ok && AddToMachine(failure, serial, first, last, 0, int(fresh.size())) &&
         InsertUnreadable(failure, serial, QStringLiteral(""), sequence, evidence.unreadable) &&
         InsertReadOut(failure, serial, QStringLiteral(""), sequence, readOut,
                       evidence.readOut.link);
    if (!ok) {
        return Fail(failure.error);
    }
    if (!transaction.Commit()) {
        return Fail(transaction.Failed().error);
    }
    Checkpoint();
    return {true, QString(), readOut.added, readOut.corrected, sequence};
}

std::vector<ReadOutRef> SqliteArchive::ReadOutsOfPeriod(const QString& serial, QDate from,
                                                        QDate to) {
    std::vector<ReadOutRef> readOuts;
    if (!open_ || !from.isValid() || !to.isValid()) {
        return readOuts;
    }
    sql::Statement query(
        db_, QStringLiteral("SELECT DISTINCT origin, readout FROM castrations WHERE serial = ? AND"
                            " datumzeit >= ? AND datumzeit < ? UNION SELECT DISTINCT origin,"
                            " readout FROM daily WHERE serial = ? AND datum >= ? AND datum <= ?"
                            " ORDER BY 1, 2"));
    query.BindAll(serial, DateKey(from), PeriodEndKey(to), serial, DateKey(from), DateKey(to));
    ReadRows(query, [&](const sql::Statement& row) {
        readOuts.push_back({NamedOrigin(row.Text(0)), row.Int(1)});
    });
    std::sort(readOuts.begin(), readOuts.end());
    return readOuts;
}

ArchiveOutcome SqliteArchive::ReadEvidence(const QString& serial, EvidenceSink& sink) {
    if (!open_) {
        // A read-only archive opens for reading although Open() says it cannot be written.
        if (const ArchiveOutcome opened = Open(); !open_) {
            return opened;
        }
    }
    if (const sql::Failure failure = StreamEvidence(serial, sink); failure.Failed()) {
        return Fail(failure.error);
    }
    return {};
}

ArchiveOutcome SqliteArchive::AddNote(const QString& serial, const DayNote& note) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Statement insert(
        db_, QStringLiteral("INSERT INTO notes (serial, %1) VALUES ").arg(rows::NoteColumns) +
                 ValueRows(1, 6));
    rows::BindNote(insert.Bind(serial), note);
    return insert.Exec() ? ArchiveOutcome{} : Fail(insert.Failed().error);
}

ArchiveOutcome SqliteArchive::AddComplications(const QString& serial,
                                               const DayComplications& complications) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Statement insert(db_, QStringLiteral("INSERT INTO complications (serial, %1) VALUES ")
                                       .arg(rows::ComplicationColumns) +
                                   ValueRows(1, 1 + rows::ComplicationColumnCount));
    rows::BindComplications(insert.Bind(serial), complications);
    return insert.Exec() ? ArchiveOutcome{} : Fail(insert.Failed().error);
}

ArchiveOutcome SqliteArchive::SetFarm(const QString& serial, const QString& farm) {
    return InWriteTransaction([&](sql::Failure& failure) {
        // This archive numbers the entries made in it.
        sql::Statement next(db_, QStringLiteral("SELECT coalesce(max(origin_number), 0) + 1"
                                                " FROM farm_entries WHERE origin = ''"));
        const bool ok = next.Exec() && next.Next();
        const int64_t number = ok ? next.Int64(0) : 0;
        next.Finish();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return next.Passed(failure) && ok &&
               InsertFarmEntry(
                   failure, {serial, farm, now.addMSecs(-now.time().msec()), origin_, number, 0});
    });
}

ArchiveOutcome SqliteArchive::AddHandover(const Handover& h) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Statement insert(
        db_,
        QStringLiteral("INSERT INTO handovers (serial, %1) VALUES ").arg(rows::HandoverColumns) +
            ValueRows(1, 10));
    rows::BindHandover(insert.Bind(h.serial), h,
                       StoredOrigin(h.readOutOrigin.isNull() ? origin_ : h.readOutOrigin));
    return insert.Exec() ? ArchiveOutcome{} : Fail(insert.Failed().error);
}

// --- the service history ----------------------------------------------------------------------

ArchiveOutcome SqliteArchive::AddParamSnapshot(const ParamSnapshot& snapshot) {
    return InWriteTransaction([&](sql::Failure& failure) {
        sql::Statement insert(db_, QStringLiteral("INSERT INTO param_snapshots (serial, pc_time,"
                                                  " computer, user_name) VALUES (?, ?, ?, ?)"));
        insert.Bind(snapshot.serial).BindText(HistoryTimeText(snapshot.taken.pcTime));
        insert.BindText(snapshot.taken.computer).BindText(snapshot.taken.user);
        return (insert.Exec() || insert.Passed(failure)) &&
               InsertParamValues(failure, insert.LastInsertId().toLongLong(), snapshot);
    });
}

ArchiveOutcome SqliteArchive::AddParamWrite(const ParamWrite& write) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Statement insert(
        db_, QStringLiteral("INSERT INTO param_writes (%1) VALUES ").arg(rows::WriteColumns) +
                 ValueRows(1, 9));
    rows::BindWrite(insert, write);
    return insert.Exec() ? ArchiveOutcome{} : Fail(insert.Failed().error);
}

}  // namespace kv4100
