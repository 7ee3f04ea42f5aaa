#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <utility>

namespace kv4100 {

// How long one statement may wait for the server (a table another connection holds locked, a
// server that does not get on) before the tool gives up on it: KV4100_SERVER_WAIT seconds when
// set, otherwise DefaultServerWait.
inline constexpr std::chrono::seconds DefaultServerWait{60};
std::chrono::seconds ServerWaitFromEnvironment();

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
    // Set as the connection's lock and statement time-out once it is open.
    std::chrono::seconds wait = ServerWaitFromEnvironment();

    // "anna@db.praxis:5432/kv4100", as messages name the server.
    QString Display() const;
    // "db.praxis/kv4100": which archive the address names, whatever the port or the user.
    QString Identity() const;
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
