#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <type_traits>

// The little both stores need of Qt SQL, written once: a statement whose values are bound in
// order and whose failure names the statement, and a transaction that rolls back unless it was
// committed.
namespace kv4100::sql {

// Why a statement failed: the driver's error and the statement it failed on. The error decides
// what the user reads; the statement is for whoever looks into the failure.
struct Failure {
    QSqlError error;
    QString statement;

    bool Failed() const { return error.isValid(); }
    // "<the driver's words> [<native code>] <- <statement>"
    QString Describe() const;
};

// A prepared statement, read forward row by row. Values are bound in the order of the
// statement's placeholders; each Exec() takes those bound since the one before.
class Statement {
  public:
    Statement(const QSqlDatabase& db, const QString& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Integers of 64 bits are bound as such on every platform (a `long` would reach the driver
    // as a type it binds as text).
    template <typename T>
    Statement& Bind(const T& value) {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) == 8) {
            return BindValue(QVariant(qlonglong(value)));
        } else {
            return BindValue(QVariant(value));
        }
    }
    template <typename... Values>
    Statement& BindAll(const Values&... values) {
        (Bind(values), ...);
        return *this;
    }
    // A text bound as a text: a null QString would be stored as NULL, which a text column of
    // the archive does not take.
    Statement& BindText(const QString& text);

    // False on failure (of the statement's preparation too), which Failed() then tells.
    bool Exec();
    bool Next();
    // Ends the reading, so that the store can go on with another statement on the connection.
    void Finish();

    QString Text(int column) const;
    int Int(int column) const;
    int64_t Int64(int column) const;
    bool Bool(int column) const;
    QByteArray Bytes(int column) const;
    // A day as the stores key it ("2024-03-07"); invalid for "".
    QDate Date(int column) const;
    bool IsNull(int column) const;
    std::optional<int32_t> OptionalInt(int column) const;

    int RowsAffected() const { return query_.numRowsAffected(); }
    QVariant LastInsertId() const { return query_.lastInsertId(); }
    const QString& Sql() const { return sql_; }
    const Failure& Failed() const { return failure_; }
    // True where nothing failed; otherwise false with the failure handed to `failure`.
    bool Passed(Failure& failure) const;

  private:
    Statement& BindValue(const QVariant& value);
    bool Fail();

    QSqlDatabase db_;
    QSqlQuery query_;
    QString sql_;
    bool prepared_ = false;
    Failure failure_;
};

// A transaction that rolls back unless it was committed: a store returns from anywhere inside
// and leaves the database as it was.
class Transaction {
  public:
    // Begins with the driver's own BEGIN, or with `begin` (SQLite's "BEGIN IMMEDIATE"), which is
    // then committed by a COMMIT statement of its own so that its error keeps the result code.
    explicit Transaction(const QSqlDatabase& db, const QString& begin = QString());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Begun() const { return active_; }
    bool Commit();
    void Rollback();
    // Why Begin or Commit failed.
    const Failure& Failed() const { return failure_; }

  private:
    QSqlDatabase db_;
    bool ownStatements_ = false;
    bool active_ = false;
    Failure failure_;
};

}  // namespace kv4100::sql
