#include "archive/SqliteArchive.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>

namespace kv4100 {
namespace {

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

QString Code(int primary) {
    return QString::number(primary);
}

// Rows per INSERT: one statement per few hundred records keeps a merge of a full ring that is
// already held far below the time of one statement per record.
constexpr int RowsPerStatement = 400;

const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// The same text as toString(DateTimeFormat), several times faster: a merge makes one per record.
QString DateTimeKey(const QDateTime& dateTime) {
    if (!dateTime.isValid()) {
        return QStringLiteral("");
    }
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second());
    return QString::fromLatin1(text);
}

QString RecordKey(const QString& dateTimeKey, int nummer, int kanal) {
    return dateTimeKey + u'|' + QString::number(nummer) + u'|' + QString::number(kanal);
}

QString DateKey(QDate date) {
    return date.isValid() ? date.toString(DateFormat) : QString(QStringLiteral(""));
}

// The first instant after the period, as a key: every key of the period sorts below it.
QString PeriodEndKey(QDate to) {
    return to.addDays(1).toString(DateFormat);
}

QString ValueRows(int rows, int columns) {
    QString one = QStringLiteral("(");
    for (int c = 0; c < columns; ++c) {
        one += c == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    }
    one += u')';
    QStringList all;
    all.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        all.append(one);
    }
    return all.join(u',');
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

SqliteArchive::SqliteArchive(QString path, std::chrono::milliseconds busyTimeout)
    : path_(std::move(path)), busyTimeout_(busyTimeout), connection_(NextConnectionName()) {}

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
    return {false, text, 0, 0};
}

ArchiveOutcome SqliteArchive::Fail(const QSqlError& error) {
    return Fail(error.nativeErrorCode(), error.text());
}

QSqlError SqliteArchive::BeginWrite() {
    QSqlQuery begin(db_);
    return begin.exec(QStringLiteral("BEGIN IMMEDIATE")) ? QSqlError() : begin.lastError();
}

QSqlError SqliteArchive::Commit() {
    QSqlQuery commit(db_);
    return commit.exec(QStringLiteral("COMMIT")) ? QSqlError() : commit.lastError();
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
    const QFileInfo file(path_);
    if (!file.exists()) {
        QDir().mkpath(file.absolutePath());
    }
    // The owner's write bit too: an administrator may write any file, but a file marked
    // read-only is meant to stay as it is.
    readOnly_ = file.exists() && (!file.isWritable() || !file.permission(QFile::WriteOwner));
    db_.setDatabaseName(path_);
    db_.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
            .arg(busyTimeout_.count())
            .arg(readOnly_ ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    if (!db_.open()) {
        return Fail(db_.lastError().nativeErrorCode(), db_.lastError().text());
    }
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        const QSqlError error = query.lastError();
        db_.close();
        // A file that is no database often opens fine and fails at its first read.
        return Fail(
            error.nativeErrorCode().isEmpty() ? Code(SqliteNotADatabase) : error.nativeErrorCode(),
            error.text());
    }
    const int version = query.value(0).toInt();
    query.finish();
    if (version > SchemaVersion) {
        db_.close();
        return {
            false,
            QCoreApplication::translate(
                "SqliteArchive", "Das Archiv %1 stammt von einer neueren Version des Programms.")
                .arg(QDir::toNativeSeparators(path_)),
            0, 0};
    }
    if (readOnly_) {
        // Still readable for the archive page; merges report the same message.
        open_ = version == SchemaVersion;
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
    open_ = true;
    return {};
}

// Each step brings the schema one version up, in one transaction with its version number. The
// version is read again inside the transaction: another program may have brought the schema up
// since the file was opened.
bool SqliteArchive::Migrate(QString& nativeCode, QString& detail) {
    static const QStringList steps[] = {
        // 0 -> 1. The castration key starts with the date-time so that a machine's period is
        // one range of the table itself; the machines table keeps each machine's span and
        // count so that the machine list needs no pass over the records.
        {QStringLiteral("CREATE TABLE castrations (serial TEXT NOT NULL, datumzeit TEXT NOT NULL,"
                        " nummer INTEGER NOT NULL, kanal INTEGER NOT NULL, body BLOB NOT NULL,"
                        " PRIMARY KEY (serial, datumzeit, nummer, kanal)) WITHOUT ROWID"),
         QStringLiteral(
             "CREATE TABLE daily (serial TEXT NOT NULL, datum TEXT NOT NULL,"
             " nummer INTEGER NOT NULL, zstand INTEGER NOT NULL, anzahl INTEGER NOT NULL,"
             " anzahl_known INTEGER NOT NULL, body BLOB NOT NULL,"
             " PRIMARY KEY (serial, datum)) WITHOUT ROWID"),
         QStringLiteral(
             "CREATE TABLE machines (serial TEXT PRIMARY KEY NOT NULL, first TEXT NOT NULL,"
             " last TEXT NOT NULL, castrations INTEGER NOT NULL) WITHOUT ROWID")},
    };
    for (;;) {
        QSqlError error = BeginWrite();
        QSqlQuery query(db_);
        int version = -1;
        if (!error.isValid() && query.exec(QStringLiteral("PRAGMA user_version")) && query.next()) {
            version = query.value(0).toInt();
        }
        query.finish();
        bool ok = version >= 0;
        const bool upToDate = version >= SchemaVersion;
        if (ok && !upToDate) {
            for (const QString& statement : steps[version]) {
                ok = ok && query.exec(statement);
            }
            ok = ok && query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
        }
        if (ok) {
            error = Commit();
            ok = !error.isValid();
        } else if (!error.isValid()) {
            error = query.lastError();
        }
        if (!ok) {
            nativeCode = error.nativeErrorCode();
            detail = error.text();
            db_.rollback();
            return false;
        }
        if (upToDate) {
            return true;
        }
    }
}

ArchiveOutcome SqliteArchive::MergeCastrations(const QString& serial,
                                               const std::vector<CastrationRecord>& records) {
    if (!open_) {
        if (const ArchiveOutcome opened = Open(); !opened.ok) {
            return opened;
        }
    }
    std::vector<const CastrationRecord*> candidates;
    std::vector<QString> keys;
    candidates.reserve(records.size());
    keys.reserve(records.size());
    QString earliest;
    QString latest;
    for (const CastrationRecord& r : records) {
        if (r.Nummer > 0) {
            candidates.push_back(&r);
            keys.push_back(DateTimeKey(r.DatumZeit));
            const QString& key = keys.back();
            if (!key.isEmpty() && (earliest.isEmpty() || key < earliest)) {
                earliest = key;
            }
            latest = std::max(latest, key);
        }
    }
    if (const QSqlError begun = BeginWrite(); begun.isValid()) {
        return Fail(begun);
    }
    QSqlQuery query(db_);
    // Most of a download is held already: those records are found in one read of the span
    // they cover and not written again.
    QSet<QString> held;
    bool ok = query.prepare(
        QStringLiteral("SELECT datumzeit, nummer, kanal FROM castrations WHERE serial = ? AND"
                       " (datumzeit = '' OR (datumzeit >= ? AND datumzeit <= ?))"));
    if (ok) {
        query.setForwardOnly(true);
        query.addBindValue(serial);
        query.addBindValue(earliest);
        query.addBindValue(latest);
        ok = query.exec();
        while (ok && query.next()) {
            held.insert(RecordKey(query.value(0).toString(), query.value(1).toInt(),
                                  query.value(2).toInt()));
        }
        query.finish();
    }
    std::vector<const CastrationRecord*> archivable;
    std::vector<QString> archivableKeys;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!held.contains(RecordKey(keys[i], candidates[i]->Nummer, candidates[i]->Kanal))) {
            archivable.push_back(candidates[i]);
            archivableKeys.push_back(keys[i]);
        }
    }
    int added = 0;
    for (size_t start = 0; ok && start < archivable.size(); start += RowsPerStatement) {
        const int rows = int(std::min<size_t>(RowsPerStatement, archivable.size() - start));
        ok = query.prepare(QStringLiteral("INSERT OR IGNORE INTO castrations VALUES ") +
                           ValueRows(rows, 5));
        for (int i = 0; ok && i < rows; ++i) {
            const CastrationRecord& r = *archivable[start + size_t(i)];
            query.addBindValue(serial);
            query.addBindValue(archivableKeys[start + size_t(i)]);
            query.addBindValue(r.Nummer);
            query.addBindValue(r.Kanal);
            query.addBindValue(QByteArray(reinterpret_cast<const char*>(r.Body), sizeof r.Body));
        }
        ok = ok && query.exec();
        added += ok ? query.numRowsAffected() : 0;
    }
    if (ok && added > 0) {
        ok = query.prepare(QStringLiteral(
                 "INSERT OR REPLACE INTO machines SELECT serial, min(substr(datumzeit, 1, 10)),"
                 " max(substr(datumzeit, 1, 10)), ? + coalesce((SELECT castrations FROM"
                 " machines WHERE serial = ?), 0) FROM castrations WHERE serial = ? AND"
                 " datumzeit <> ''")) &&
             (query.addBindValue(added), query.addBindValue(serial), query.addBindValue(serial),
              query.exec());
    }
    const QSqlError error = ok ? Commit() : query.lastError();
    if (!ok || error.isValid()) {
        db_.rollback();
        return Fail(error);
    }
    return {true, QString(), added, 0};
}

ArchiveOutcome SqliteArchive::MergeDaily(const QString& serial,
                                         const std::vector<DailyRecord>& records) {
    if (!open_) {
        if (const ArchiveOutcome opened = Open(); !opened.ok) {
            return opened;
        }
    }
    std::vector<const DailyRecord*> archivable;
    for (const DailyRecord& r : records) {
        if (r.Nummer > 0 && r.Datum.isValid()) {
            archivable.push_back(&r);
        }
    }
    if (const QSqlError begun = BeginWrite(); begun.isValid()) {
        return Fail(begun);
    }
    QSqlQuery query(db_);
    const auto heldCount = [&]() {
        query.prepare(QStringLiteral("SELECT count(*) FROM daily WHERE serial = ?"));
        query.addBindValue(serial);
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    };
    const int before = heldCount();
    bool ok = before >= 0;
    int changed = 0;
    for (size_t start = 0; ok && start < archivable.size(); start += RowsPerStatement) {
        const int rows = int(std::min<size_t>(RowsPerStatement, archivable.size() - start));
        // A count becomes known, or a later download corrects it; an unknown count never
        // replaces a known one.
        ok = query.prepare(
            QStringLiteral("INSERT INTO daily VALUES ") + ValueRows(rows, 7) +
            QStringLiteral(
                " ON CONFLICT (serial, datum) DO UPDATE SET nummer = excluded.nummer,"
                " zstand = excluded.zstand, anzahl = excluded.anzahl, anzahl_known = 1,"
                " body = excluded.body WHERE excluded.anzahl_known = 1 AND (daily.anzahl_known = 0"
                " OR daily.anzahl <> excluded.anzahl OR daily.zstand <> excluded.zstand)"));
        for (int i = 0; ok && i < rows; ++i) {
            const DailyRecord& r = *archivable[start + size_t(i)];
            query.addBindValue(serial);
            query.addBindValue(DateKey(r.Datum));
            query.addBindValue(r.Nummer);
            query.addBindValue(r.ZStand);
            query.addBindValue(r.Anzahl);
            query.addBindValue(r.AnzahlKnown ? 1 : 0);
            query.addBindValue(QByteArray(reinterpret_cast<const char*>(r.Body), sizeof r.Body));
        }
        ok = ok && query.exec();
        changed += ok ? query.numRowsAffected() : 0;
    }
    const int after = ok ? heldCount() : -1;
    ok = ok && after >= 0;
    const QSqlError error = ok ? Commit() : query.lastError();
    if (!ok || error.isValid()) {
        db_.rollback();
        return Fail(error);
    }
    return {true, QString(), after - before, changed - (after - before)};
}

std::vector<ArchivedMachine> SqliteArchive::Machines() {
    std::vector<ArchivedMachine> machines;
    if (!open_) {
        return machines;
    }
    QSqlQuery query(db_);
    query.exec(
        QStringLiteral("SELECT serial, first, last, castrations FROM machines ORDER BY serial"));
    while (query.next()) {
        machines.push_back({query.value(0).toString(),
                            QDate::fromString(query.value(1).toString(), DateFormat),
                            QDate::fromString(query.value(2).toString(), DateFormat),
                            query.value(3).toLongLong()});
    }
    return machines;
}

std::vector<ArchivedDay> SqliteArchive::DayCounts(const QString& serial, QDate from, QDate to) {
    std::vector<ArchivedDay> days;
    if (!open_ || !from.isValid() || !to.isValid()) {
        return days;
    }
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT substr(datumzeit, 1, 10), count(*), sum(kanal = 1), sum(kanal = 2)"
                       " FROM castrations WHERE serial = ? AND datumzeit >= ? AND datumzeit < ?"
                       " GROUP BY substr(datumzeit, 1, 10) ORDER BY 1"));
    query.addBindValue(serial);
    query.addBindValue(DateKey(from));
    query.addBindValue(PeriodEndKey(to));
    query.exec();
    while (query.next()) {
        days.push_back({QDate::fromString(query.value(0).toString(), DateFormat),
                        query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt()});
    }
    return days;
}

std::vector<CastrationRecord> SqliteArchive::Castrations(const QString& serial, QDate from,
                                                         QDate to) {
    std::vector<CastrationRecord> records;
    if (!open_ || !from.isValid() || !to.isValid()) {
        return records;
    }
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT body FROM castrations WHERE serial = ? AND datumzeit >= ? AND datumzeit < ?"
        " ORDER BY datumzeit, nummer, kanal"));
    query.addBindValue(serial);
    query.addBindValue(DateKey(from));
    query.addBindValue(PeriodEndKey(to));
    query.exec();
    while (query.next()) {
        const QByteArray body = query.value(0).toByteArray();
        CastrationRecord record;
        std::memcpy(record.Body, body.constData(),
                    std::min<size_t>(sizeof record.Body, size_t(body.size())));
        DecodeAufzKBody(record);
        records.push_back(record);
    }
    return records;
}

std::optional<DailyRecord> SqliteArchive::Daily(const QString& serial, QDate date) {
    if (!open_) {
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
    DailyRecord record;
    record.Datum = date;
    record.Nummer = query.value(0).toInt();
    record.ZStand = query.value(1).toInt();
    record.Anzahl = query.value(2).toInt();
    record.AnzahlKnown = query.value(3).toInt() != 0;
    return record;
}

}  // namespace kv4100
