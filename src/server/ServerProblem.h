#pragma once

#include <QString>

#include "server/ServerAddress.h"

namespace kv4100 {

// Why the archive server could not be used, as far as the tool can tell.
enum class ServerProblem {
    None,
    DriverMissing,    // Qt's PostgreSQL driver (qsqlpsql) is not installed
    HostUnknown,      // the name resolves to no address
    NoServer,         // the host answers, but nothing listens on the port
    NoAnswer,         // no answer at all: no network, or a firewall drops the packets
    ConnectionLost,   // the connection broke off during the work
    NoAnswerInTime,   // a statement waited longer than the address's wait: a table held locked
    NoPassword,       // the server asks for a password and neither ~/.pgpass nor PGPASSWORD has one
    WrongPassword,    // the server refused the password
    UnknownUser,      // the server has no such role
    UnknownDatabase,  // the server has no such database
    NotAllowed,       // pg_hba.conf lets the user not in
    NoRights,         // the role lacks a right the tool needs (to read, to add)
    // The server's certificate is not signed by the authority the address trusts, or names
    // another host.
    CertificateUntrusted,
    TlsRequired,  // the server takes encrypted connections only, the address asks for none
    SchemaNewer,  // the archive on the server comes from a newer version of the tool
    NotSetUp,     // the database holds no archive: the administrator has not set it up
    SchemaOlder,  // set up by an older version of the tool: to be set up again
    Other,        // anything else; the driver's text says what
};

// The problems of the network: the server may well be there at the next try. The others need
// someone to change something (a password, the server's setup, the tool).
bool IsUnreachable(ServerProblem problem);

// Whether the problem is the administrator's to mend with `archive server setup`; its text is a
// sentence of its own.
bool NeedsSetUp(ServerProblem problem);

// The problem in plain words of the installed language, naming the server; `detail` is the
// driver's text for Other.
QString ServerProblemText(ServerProblem problem, const ServerAddress& address,
                          const QString& detail);

// What a failed connect means, from libpq's text (German or English, as the server and libpq
// speak) once the server's port is known to answer.
ServerProblem ConnectProblem(const QString& driverText);
// What a failed statement means, from its SQLSTATE; `connected` is whether the connection still
// stands afterwards.
ServerProblem StatementProblem(const QString& sqlState, bool connected);

// Tries a TCP connection to the server's port to tell a server that is down from a wrong
// password: None when the port answers.
ServerProblem ProbeServer(const ServerAddress& address);

}  // namespace kv4100
