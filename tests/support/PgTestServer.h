#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlQuery;

#include "server/ServerAddress.h"

namespace kv4100::test {

// A PostgreSQL server of the tests' own: initdb in a folder, on a free port of 127.0.0.1, as the
// user nobody when the tests run as root (PostgreSQL refuses to run as root), no sync to the disk.
// It takes TLS connections with passwords only; its certificate is signed by an authority the
// run makes (CaFile), which the addresses it gives trust with sslmode=verify-full.
// Its superuser "admin" and the practice's technicians "anna" and "ben" (members of the group
// role "kv4100", whose rights they work with) log in with passwords from the folder's pgpass
// file. A watcher stops the server and removes the folder once the process it watches ends, so
// that a test run that dies leaves nothing running.
class PgTestServer {
  public:
    static constexpr const char* Group = "kv4100";

    // The server every test of this program uses: the one CTest started for the run (its folder
    // is KV4100_PG_TEST_DIR), otherwise one of the program's own. Sets PGPASSFILE to its pgpass.
    static PgTestServer& Shared();
    // Starts a server in `folder`, which is emptied first; the watcher watches `watchedPid`.
    static std::unique_ptr<PgTestServer> Start(const QString& folder, qint64 watchedPid,
                                               QString* error);
    // The server a Start left running in `folder`; nothing when there is none that answers.
    static std::unique_ptr<PgTestServer> Attach(const QString& folder);

    bool Running() const { return port_ > 0; }
    // Why the shared server could not be had.
    const QString& Failure() const { return failure_; }
    int Port() const { return port_; }
    const QString& PassFile() const { return passFile_; }
    // The certificate of the authority that signed the server's.
    QString CaFile() const;
    // A certificate authority of the run that signed nothing of the server's.
    QString OtherCaFile() const;

    // A database of its own for one test, set up by the administrator as the README says.
    QString NewDatabase();
    // A database of its own that nobody has set up yet.
    QString NewEmptyDatabase();
    // The administrator's address of a database.
    ServerAddress AdminAddress(const QString& database) const {
        return Address(database, QStringLiteral("admin"));
    }
    // Runs SQL as the superuser with the archive's guard triggers off, as an administrator who
    // mends something (or forges it) does knowingly.
    bool SqlPastGuard(const QString& database, const QString& statement,
                      QString* error = nullptr) const;
    ServerAddress Address(const QString& database,
                          const QString& user = QStringLiteral("anna")) const;
    // Runs SQL as the superuser in `database`; false with *error when it fails.
    bool Sql(const QString& database, const QString& statement, QString* error = nullptr) const;
    // The first value of the first row of a query as the superuser; invalid on failure.
    QVariant Value(const QString& database, const QString& query) const;

    // Ends the server at once, as a crash or a pulled cable looks to its clients.
    bool Kill();
    // Starts it again on the same port with the same data.
    bool Restart();
    // Stops it and removes the folder.
    void Remove();

  private:
    PgTestServer() = default;
    bool StartServer(QString* error);
    bool MakeCertificates(QString* error);
    bool Run(const QStringList& command, QString* output = nullptr) const;
    void AsAdmin(const QString& database, const std::function<void(QSqlQuery&)>& work,
                 QString* error = nullptr) const;
    QStringList AsServerUser(const QStringList& command) const;

    QString folder_;        // the port, the pgpass file and where the server's files are
    QString serverFolder_;  // the server's files, in the temporary folder
    QString binDir_;
    bool asNobody_ = false;
    int port_ = 0;
    QString passFile_;
    QString failure_;
};

// A port of 127.0.0.1 nothing listens on: a server that is down.
int UnusedPort();

// The address as a URI for KV4100_ARCHIVE_SERVER, its TLS options with it.
QString Uri(const ServerAddress& address);

}  // namespace kv4100::test
