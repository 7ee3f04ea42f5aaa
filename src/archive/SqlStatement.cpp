/*
 * Runs prepared statements and transactions over Qt SQL and keeps the error of a failed step
 * together with its SQL. A Statement is prepared in its constructor, then bound, executed and read
 * row by row; if the preparation failed, Exec returns false without running the query. Next
 * returns false at the end of the rows as well as on a failed fetch, so a reading loop needs a
 * look at Passed or Failed afterwards.
 */
#include "archive/SqlStatement.h"

#include "archive/StoreKeys.h"

namespace kv4100::sql {

QString Failure::Describe() const {
    QString text = error.text();
    if (!error.nativeErrorCode().isEmpty()) {
        text += QStringLiteral(" [") + error.nativeErrorCode() + u']';
    }
    return statement.isEmpty() ? text : text + QStringLiteral(" <- ") + statement;
}

Statement::Statement(const QSqlDatabase& db, const QString& sql) : db_(db), query_(db), sql_(sql) {
    // Has to be set before the query runs; the driver then need not cache rows, and reading can
    // only move ahead.
    query_.setForwardOnly(true);
    // Fail() returns false, so this records the error and leaves prepared_ false in one step.
    prepared_ = query_.prepare(sql_) || Fail();
}

Statement& Statement::BindValue(const QVariant& value) {
    query_.addBindValue(value);
    return *this;
}

Statement& Statement::BindText(const QString& text) {
    return BindValue(text.isNull() ? QStringLiteral("") : text);
}

bool Statement::Fail() {
    // A statement the driver never started (a lost connection) leaves its error with the
    // connection.
    failure_ = {query_.lastError().isValid() ? query_.lastError() : db_.lastError(), sql_};
    // Failure::Failed() goes by the error being valid: without a substitute here, a statement
    // whose driver gave no error would count as passed.
    if (!failure_.error.isValid()) {
        failure_.error =
            QSqlError(QStringLiteral("statement failed"), QString(), QSqlError::StatementError);
    }
    return false;
}

bool Statement::Exec() {
    return prepared_ && (query_.exec() || Fail());
}

bool Statement::Next() {
    if (query_.next()) {
        return true;
    }
    // A row that could not be fetched is a failure, not the end of the rows.
    if (query_.lastError().isValid()) {
        Fail();
    }
    return false;
}

// Leaves `failure` untouched on success, so one Failure can be handed through a row of calls. A
// recorded failure stays with the statement; a later Exec that succeeds does not clear it.
bool Statement::Passed(Failure& failure) const {
    if (failure_.Failed()) {
        failure = failure_;
        return false;
    }
    return true;
}

void Statement::Finish() {
    query_.finish();
}

QString Statement::Text(int column) const {
    return query_.value(column).toString();
}

int Statement::Int(int column) const {
    return query_.value(column).toInt();
}

int64_t Statement::Int64(int column) const {
    return query_.value(column).toLongLong();
}

bool Statement::Bool(int column) const {
    return query_.value(column).toBool();
}

QByteArray Statement::Bytes(int column) const {
    return query_.value(column).toByteArray();
}

QDate Statement::Date(int column) const {
    return QDate::fromString(Text(column), store::DateFormat);
}

bool Statement::IsNull(int column) const {
    return query_.value(column).isNull();
}

std::optional<int32_t> Statement::OptionalInt(int column) const {
    const QVariant value = query_.value(column);
    return value.isNull() ? std::nullopt : std::optional<int32_t>(value.toInt());
}

Transaction::Transaction(const QSqlDatabase& db, const QString& begin)
    : db_(db), ownStatements_(!begin.isEmpty()) {
    if (ownStatements_) {
        QSqlQuery query(db_);
        active_ = query.exec(begin);
        if (!active_) {
            failure_ = {query.lastError(), begin};
        }
    } else {
        active_ = db_.transaction();
        if (!active_) {
            failure_ = {db_.lastError(), QStringLiteral("BEGIN")};
        }
    }
}

Transaction::~Transaction() {
    Rollback();
}

bool Transaction::Commit() {
    // Nothing to commit: the begin failed, and failure_ still says why, or the transaction has
    // already ended.
    if (!active_) {
        return false;
    }
    bool ok = false;
    if (ownStatements_) {
        // QSqlDatabase::commit() drops the result code of a failed COMMIT.
        QSqlQuery query(db_);
        ok = query.exec(QStringLiteral("COMMIT"));
        if (!ok) {
            failure_ = {query.lastError(), QStringLiteral("COMMIT")};
        }
    } else {
        ok = db_.commit();
        if (!ok) {
            failure_ = {db_.lastError(), QStringLiteral("COMMIT")};
        }
    }
    // After a failed COMMIT active_ stays set, so the destructor still rolls back; after a good
    // one the destructor has nothing left to do.
    if (ok) {
        active_ = false;
    }
    return ok;
}

void Transaction::Rollback() {
    if (active_) {
        // Cleared first, so that the destructor does not roll back a second time after an explicit
        // Rollback().
        active_ = false;
        if (db_.isOpen()) {
            db_.rollback();
        }
    }
}

}  // namespace kv4100::sql
