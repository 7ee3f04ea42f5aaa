#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace kv4100 {

// Where the practice's archive server is: a PostgreSQL database named by a connection URI as
// PostgreSQL's own tools take it, postgresql://anna@db.praxis:5432/kv4100?sslmode=require. The
// password is never part of it: libpq takes it from ~/.pgpass (PGPASSFILE) or PGPASSWORD.
struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString user;  // empty: libpq's default, the login name
    // libpq's connection options from the URI's query, in their order.
    QList<std::pair<QString, QString>> options;

    // "anna@db.praxis:5432/kv4100", as messages name the server.
    QString Display() const;
    // The options as Qt's PostgreSQL driver hands them to libpq: key='value' pairs separated by
    // ';', with a connect timeout and keepalives unless the URI sets its own, so that a network
    // that is gone is noticed within seconds.
    QString DriverOptions() const;
};

// The URI read as outside input: only what maps onto libpq's own connection parameters is
// taken. Nothing and *error (one sentence in the installed language) for a URI that is not
// postgresql://, names no host or database, holds a password, or sets an option this tool does
// not pass on.
std::optional<ServerAddress> ParseServerAddress(const QString& uri, QString* error);

}  // namespace kv4100
