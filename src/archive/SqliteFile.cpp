/*
 * Opens one SQLite file through a Qt connection registered under a name of its own and runs
 * statements that concern the whole file. A failed open is kept in error_; the methods then report
 * failure without running anything, so callers may go on and ask afterwards. ProblemOf sorts such
 * an error into the few cases a caller can act on.
 */
#include "archive/SqliteFile.h"

#include <QAtomicInt>
#include <QSqlQuery>

namespace kv4100 {
namespace {

// SQLite's primary result codes, the low byte of the extended codes the driver reports.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteIoError = 10;
constexpr int SqliteFull = 13;
constexpr int SqliteCantOpen = 14;
constexpr int SqliteNotADatabase = 26;
// A write refused for room where the disk is not full proper (a size limit, a quota).
constexpr int SqliteWriteFailed = 778;

// Qt registers connections by name for the whole process, and a second one under the same name
// replaces the first. The atomic counter keeps the names apart across threads too.
QString NextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("kv4100-file-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

SqliteProblem ProblemOf(const QSqlError& error) {
    bool known = false;
    const int extended = error.nativeErrorCode().toInt(&known);
    if (!known) {
        return SqliteProblem::Other;
    }
    // The low byte gives the kind of error: 778 & 0xFF is 10, so a write refused for room arrives
    // as SqliteIoError and is told apart there by its full code.
    switch (extended & 0xFF) {
        case SqliteFull:
            return SqliteProblem::Full;
        case SqliteCantOpen:
            return SqliteProblem::CannotOpen;
        case SqliteBusy:
        case SqliteLocked:
            return SqliteProblem::Busy;
        case SqliteNotADatabase:
            return SqliteProblem::NotADatabase;
        case SqliteReadOnly:
            return SqliteProblem::ReadOnly;
        case SqliteIoError:
            return extended == SqliteWriteFailed ? SqliteProblem::Full : SqliteProblem::Other;
        default:
            return SqliteProblem::Other;
    }
}

SqliteFile::SqliteFile(const QString& path, Access access, std::chrono::milliseconds busyTimeout)
    : connection_(NextConnectionName()) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(path);
    // Options count only at open(), so they come first. Without the read-only option the driver
    // creates a missing file.
    db_.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
            .arg(busyTimeout.count())
            .arg(access == Access::Read ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    if (!db_.open()) {
        error_ = db_.lastError();
    }
}

SqliteFile::~SqliteFile() {
    if (db_.isValid()) {
        db_.close();
    }
    // The member must let go of the connection before removeDatabase, which otherwise finds it
    // still in use.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

bool SqliteFile::Exec(const QString& sql, const QVariant& bind) {
    if (!db_.isOpen()) {
        return false;
    }
    QSqlQuery query(db_);
    // addBindValue returns nothing; the comma lends it a true so that it fits the condition.
    const bool ok = query.prepare(sql) &&
                    (bind.isValid() ? (query.addBindValue(bind), true) : true) && query.exec();
    if (!ok) {
        error_ = query.lastError();
    }
    return ok;
}

std::optional<int> SqliteFile::SchemaVersion() {
    if (!db_.isOpen()) {
        return std::nullopt;
    }
    // A file that is no database often opens fine and fails at its first read.
    QSqlQuery query(db_);
    // A file that never set user_version yields 0, which is not the same as nothing.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) ||
        !query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        error_ = query.lastError();
        return std::nullopt;
    }
    return query.value(0).toInt();
}

bool SqliteFile::CopyInto(const QString& target) {
    // The name is bound, not written into the statement: a path may hold any character.
    return Exec(QStringLiteral("VACUUM INTO ?"), target);
}

QString SqliteFile::IntegrityProblem() {
    if (!db_.isOpen()) {
        return error_.text();
    }
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("PRAGMA integrity_check(1)")) || !query.next()) {
        error_ = query.lastError();
        return error_.text();
    }
    const QString result = query.value(0).toString();
    return result == QLatin1String("ok") ? QString() : result;
}

bool SqliteFile::KeepJournalOnlyWhileWriting() {
    QSqlQuery query(db_);
    if (!db_.isOpen() || !query.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) ||
        !query.next()) {
        error_ = query.lastError().isValid() ? query.lastError() : db_.lastError();
        return false;
    }
    return query.value(0).toString() == QLatin1String("delete");
}

}  // namespace kv4100
