/*
 * Sorts the failures of work with the PostgreSQL archive server into ServerProblem values and
 * gives each value a sentence for the user. ProbeServer judges the network by a bare TCP
 * connection, ConnectProblem reads the text of a failed connect, and StatementProblem reads the
 * SQLSTATE of a failed statement. ServerProblemText then words the result, with the driver's text
 * added where it says more. ConnectProblem has no answer for a host that cannot be reached, so the
 * probe has to rule that out first. The functions share no state.
 */
#include "server/ServerProblem.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace kv4100 {
namespace {

// Bounds how long ProbeServer blocks its caller: a host that drops the packets costs 3 s, a
// refused port is usually known at once.
constexpr int ProbeTimeoutMs = 3000;

// Lends the free functions below a tr() with the translation context "ServerProblem"; under
// another context name the existing translations would not be found.
struct ProblemText {
    Q_DECLARE_TR_FUNCTIONS(ServerProblem)
};

// True as soon as one phrase occurs anywhere in the text, whatever its case. The phrases are
// decoded as UTF-8, which the German ones with » need to match.
bool Says(const QString& text, std::initializer_list<const char*> phrases) {
    for (const char* phrase : phrases) {
        if (text.contains(QString::fromUtf8(phrase), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// libpq's own words, in brackets after the sentence, where they say more than it does.
QString WithReason(const QString& sentence, const QString& reason) {
    // simplified() turns line breaks and runs of blanks into single spaces, so a message of
    // several lines fits into the brackets; a reason of nothing but white space counts as none.
    const QString said = reason.simplified();
    return said.isEmpty() ? sentence : sentence + QStringLiteral(" (") + said + u')';
}

}  // namespace

// A value added to the enum counts as not unreachable until it is listed here.
bool IsUnreachable(ServerProblem problem) {
    switch (problem) {
        case ServerProblem::HostUnknown:
        case ServerProblem::NoServer:
        case ServerProblem::NoAnswer:
        case ServerProblem::ConnectionLost:
        case ServerProblem::NoAnswerInTime:
            return true;
        default:
            return false;
    }
}

bool NeedsSetUp(ServerProblem problem) {
    return problem == ServerProblem::NotSetUp || problem == ServerProblem::SchemaOlder;
}

// Apart from the two set-up texts and Other, the results are clauses without capital or full stop,
// to be built into a longer message. WrongPassword, NoRights, CertificateUntrusted and TlsRequired
// append `detail` in brackets, Other consists of it, and the remaining problems ignore it.
QString ServerProblemText(ServerProblem problem, const ServerAddress& a, const QString& detail) {
    const QString user = a.user.isEmpty() ? ProblemText::tr("den Anmeldenamen") : a.user;
    switch (problem) {
        case ServerProblem::None:
            return QString();
        case ServerProblem::DriverMissing:
            return ProblemText::tr("der PostgreSQL-Treiber von Qt (qsqlpsql) fehlt");
        case ServerProblem::HostUnknown:
            return ProblemText::tr("den Rechner %1 gibt es im Netz nicht").arg(a.host);
        case ServerProblem::NoServer:
            // Both values go into one arg() call, which fills the places in a single pass; with
            // chained calls a "%2" inside the host would be taken for a place.
            return ProblemText::tr("auf %1, Port %2 läuft kein Datenbankserver")
                .arg(a.host, QString::number(a.port));
        case ServerProblem::NoAnswer:
            return ProblemText::tr("%1 antwortet nicht (kein Netz?)").arg(a.host);
        case ServerProblem::ConnectionLost:
            return ProblemText::tr("die Verbindung zu %1 ist abgebrochen").arg(a.host);
        case ServerProblem::NoAnswerInTime:
            return ProblemText::tr(
                       "%1 hat %2 s lang nicht geantwortet: eine andere Verbindung hält eine "
                       "Tabelle des Archivs gesperrt, oder der Server ist überlastet")
                .arg(a.host, QString::number(a.wait.count()));
        case ServerProblem::NoPassword:
            return ProblemText::tr("kein Kennwort für %1 in ~/.pgpass oder PGPASSWORD").arg(user);
        case ServerProblem::WrongPassword:
            return WithReason(ProblemText::tr("falsches Kennwort für %1").arg(user), detail);
        case ServerProblem::UnknownUser:
            return ProblemText::tr("den Benutzer %1 gibt es auf dem Server nicht").arg(user);
        case ServerProblem::UnknownDatabase:
            return ProblemText::tr("die Datenbank %1 gibt es auf %2 nicht").arg(a.database, a.host);
        case ServerProblem::NotAllowed:
            return ProblemText::tr(
                       "der Server lässt %1 nicht an die Datenbank %2 (pg_hba.conf "
                       "oder fehlende Rechte)")
                .arg(user, a.database);
        case ServerProblem::SchemaNewer:
            return ProblemText::tr(
                "das Archiv auf dem Server stammt von einer neueren Version des Programms");
        case ServerProblem::NoRights:
            return WithReason(ProblemText::tr("der Rolle %1 fehlen Rechte an der Datenbank %2")
                                  .arg(user, a.database),
                              detail);
        case ServerProblem::CertificateUntrusted:
            return WithReason(
                ProblemText::tr("das Zertifikat des Archiv-Servers ist nicht vertrauenswürdig"),
                detail);
        case ServerProblem::TlsRequired:
            return WithReason(
                ProblemText::tr("der Server nimmt nur verschlüsselte Verbindungen an, "
                                "die Adresse verlangt keine (sslmode=verify-full)"),
                detail);
        case ServerProblem::NotSetUp:
            return ProblemText::tr(
                "Der Archiv-Server ist nicht eingerichtet: der Administrator führt einmal "
                "`kv4100-cli archive server setup` aus.");
        case ServerProblem::SchemaOlder:
            return ProblemText::tr(
                "Das Archiv auf dem Archiv-Server ist für eine ältere Version des Programms "
                "eingerichtet: der Administrator führt einmal `kv4100-cli archive server setup` "
                "aus.");
        case ServerProblem::Other:
            return detail.trimmed();
    }
    // Reached by no named value. The switch has no default, so that a compiler can warn when a new
    // problem has no text.
    return detail;
}

// The first match decides. Texts are compared in English and German, and one that matches nothing
// becomes Other, so that the user still sees the driver's words.
ServerProblem ConnectProblem(const QString& text) {
    if (Says(text, {"no password supplied"})) {
        return ServerProblem::NoPassword;
    }
    // PostgreSQL gives this same answer for a role that does not exist when the login is by
    // password, so WrongPassword can also stand for a mistyped user.
    if (Says(text, {"password authentication failed", "Passwort-Authentifizierung"})) {
        return ServerProblem::WrongPassword;
    }
    if (Says(text, {"certificate verify failed", "does not match host name",
                    "root certificate file", "Zertifikat"})) {
        return ServerProblem::CertificateUntrusted;
    }
    if (Says(text, {"no pg_hba.conf entry", "pg_hba.conf-Eintrag"})) {
        // A hostssl line only: the server names the missing encryption.
        return Says(text, {"no encryption", "SSL off", "Verschl"}) ? ServerProblem::TlsRequired
                                                                   : ServerProblem::NotAllowed;
    }
    // Both phrases are required, because the name of the database also appears in other refusals:
    // `permission denied for database "kv4100"` has the first but not the second, and falls
    // through to NotAllowed.
    if (Says(text, {"database \"", "Datenbank »"}) && Says(text, {"does not exist", "existiert"})) {
        return ServerProblem::UnknownDatabase;
    }
    if (Says(text, {"role \"", "Rolle »"}) && Says(text, {"does not exist", "existiert"})) {
        return ServerProblem::UnknownUser;
    }
    // A right missing at connect is NotAllowed; NoRights comes from StatementProblem, once the
    // connection stands.
    if (Says(text, {"permission denied", "Berechtigung"})) {
        return ServerProblem::NotAllowed;
    }
    return ServerProblem::Other;
}

// A lost connection outranks the SQLSTATE, which may then be empty or tell of a consequence. 57014
// is of class 57 too but lacks the prefix 57P0, so it gets as far as the time-out test.
ServerProblem StatementProblem(const QString& sqlState, bool connected) {
    // Class 08 is a connection exception; 57P01 to 57P03 a server that shuts down or starts.
    if (!connected || sqlState.startsWith(QStringLiteral("08")) ||
        sqlState.startsWith(QStringLiteral("57P0"))) {
        return ServerProblem::ConnectionLost;
    }
    if (sqlState == u"42501") {
        return ServerProblem::NoRights;
    }
    // The connection's lock or statement time-out ended the wait.
    if (sqlState == u"55P03" || sqlState == u"57014") {
        return ServerProblem::NoAnswerInTime;
    }
    return ServerProblem::Other;
}

// Blocks until the port answers, refuses or the time is up. No PostgreSQL message is exchanged, so
// None says nothing about login or database.
ServerProblem ProbeServer(const ServerAddress& address) {
    QTcpSocket socket;
    // The cast keeps the low 16 bits, so the port must lie within 65535: 70968 would probe 5432.
    socket.connectToHost(address.host, quint16(address.port));
    if (socket.waitForConnected(ProbeTimeoutMs)) {
        socket.abort();
        return ServerProblem::None;
    }
    switch (socket.error()) {
        case QAbstractSocket::HostNotFoundError:
            return ServerProblem::HostUnknown;
        case QAbstractSocket::ConnectionRefusedError:
            return ServerProblem::NoServer;
        // A time-out and an unreachable network both end here.
        default:
            return ServerProblem::NoAnswer;
    }
}

}  // namespace kv4100
