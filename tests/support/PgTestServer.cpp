/*
 * Runs a throwaway PostgreSQL server for tests. Start builds the data directory, certificates,
 * server, roles and a detached watcher in that order, and leaves files in its folder from which
 * Attach can find the running server again. Shared gives a test program one server, attached to or
 * started by itself, and the database methods then create databases in it. Sql and Value go
 * through AsAdmin, which opens a fresh connection for each call and relies on PGPASSFILE, set by
 * Start and Attach, for the password.
 */
#include "PgTestServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QVersionNumber>

#include "server/PgArchive.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kv4100::test {
namespace {

const QString Admin = QStringLiteral("admin");
const QStringList Technicians = {QStringLiteral("anna"), QStringLiteral("ben")};

// Start uses this rule for initdb's password file, the pgpass lines and CREATE ROLE, which have to
// agree or the logins fail.
QString PasswordOf(const QString& role) {
    return role + QStringLiteral("-pw");
}

// PostgreSQL's programs: KV4100_PG_BINDIR, Debian's newest /usr/lib/postgresql/N/bin, or PATH.
QString FindBinDir() {
    // A folder given here is taken without a look inside, so a wrong one shows up later as a
    // failed initdb run.
    const QString given = qEnvironmentVariable("KV4100_PG_BINDIR");
    if (!given.isEmpty()) {
        return given;
    }
    QVersionNumber best;
    QString found;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& version : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        const QVersionNumber number = QVersionNumber::fromString(version);
        // Versions are compared as numbers, since as text 9 would come after 16. The null version
        // `best` starts with is below any parsed one, and a folder without initdb, as a
        // client-only installation leaves, is passed over.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && number > best) {
            best = number;
            found = bin;
        }
    }
    if (found.isEmpty()) {
        const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        // This is the folder that holds initdb, because pg_ctl is started from the same place.
        found = initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
    }
    return found;
}

// PostgreSQL's server programs refuse to run as root, so this decides whether AsServerUser
// switches to another user.
bool RunningAsRoot() {
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

}  // namespace

// Returns 0 if no port could be had. The probe lets go of the port on return, so another program
// may take it before the server does; Start therefore tries more than once.
int UnusedPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Option values are percent-encoded because a certificate path holds slashes: /t/ca.crt becomes
// sslrootcert=%2Ft%2Fca.crt. The query is joined on after arg() has run, so such escapes are not
// mistaken for place markers. User, host and database go in as they are and must need no encoding.
QString Uri(const ServerAddress& a) {
    QStringList query;
    for (const auto& option : a.options) {
        query << option.first + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(option.second));
    }
    return QStringLiteral("postgresql://%1@%2:%3/%4")
               .arg(a.user, a.host, QString::number(a.port), a.database) +
           (query.isEmpty() ? QString() : u'?' + query.join(u'&'));
}

// The double dash ends runuser's own options, so that those of the command, such as -D, reach the
// program it starts.
QStringList PgTestServer::AsServerUser(const QStringList& command) const {
    return asNobody_ ? QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                                   QStringLiteral("nobody"), QStringLiteral("--")} +
                           command
                     : command;
}

// Succeeds if the program starts, ends normally within two minutes and returns 0; one still
// running then is killed as `process` is destroyed. Error text is merged into `output`, where
// callers look for the cause. With the null device as input, a program that asks a question sees
// end of file instead of waiting. The command must not be empty.
bool PgTestServer::Run(const QStringList& command, QString* output) const {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(command.front(), command.mid(1));
    const bool ok = process.waitForFinished(120000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output) {
        *output = QString::fromLocal8Bit(process.readAll());
    }
    return ok;
}

// Returns null with the cause in `error`, which must not be null. The steps depend on each other:
// initdb makes the data directory that MakeCertificates writes into, the server reads those files
// when it starts, the password file needs the port, and the roles need a running server and that
// password file.
std::unique_ptr<PgTestServer> PgTestServer::Start(const QString& folder, qint64 watchedPid,
                                                  QString* error) {
#ifdef Q_OS_WIN
    // initdb, pg_ctl and the watcher's shell are Linux programs where the Windows build's tests
    // run (under wine), and a Windows program cannot start them.
    Q_UNUSED(folder)
    Q_UNUSED(watchedPid)
    *error = QStringLiteral(
        "on Windows the tests start no PostgreSQL of their own; CTest starts the run's with the "
        "Linux build's kv4100-test-pgserver (KV4100_PG_TEST_SERVER)");
    return nullptr;
#endif
    std::unique_ptr<PgTestServer> server(new PgTestServer);
    server->folder_ = QDir(folder).absolutePath();
    server->binDir_ = FindBinDir();
    server->asNobody_ = RunningAsRoot();
    if (server->binDir_.isEmpty()) {
        *error = QStringLiteral("PostgreSQL's initdb not found (apt-get install postgresql)");
        return nullptr;
    }
    // A server still answering from an earlier run is stopped before the folder is cleared, since
    // the files that Attach finds it by lie there.
    if (auto old = Attach(folder)) {
        old->Remove();
    }
    // Whatever the folder held is lost, so callers must give one that is used for nothing else.
    QDir(folder).removeRecursively();
    QDir().mkpath(server->folder_);
    // The server's files lie in the temporary folder, which every user may pass through, in a
    // folder of their own that belongs to the user the server runs as; the folder given may lie
    // where only root can go.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/kv4100-pg-XXXXXX"));
    // The server needs the folder after this method returns, so deleting it is left to Remove or
    // the watcher.
    temporary.setAutoRemove(false);
    server->serverFolder_ = temporary.path();
    const QString serverFolder = server->serverFolder_ + QStringLiteral("/server");
    QDir().mkpath(serverFolder);
    // Mode 0711: a temporary folder is open to its owner alone, and the user nobody could not
    // reach the server folder inside it. Others may pass through but not list it.
    QFile::setPermissions(server->serverFolder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                     QFileDevice::ExeOther);
    {
        // Attach reads the path from here, and the watcher compares it with its own before it
        // deletes the folder.
        QFile where(server->folder_ + QStringLiteral("/server-folder"));
        where.open(QIODevice::WriteOnly);
        where.write(server->serverFolder_.toLocal8Bit());
    }
    const QString pwFile = serverFolder + QStringLiteral("/admin-password");
    {
        // The block closes the file and so writes it out before initdb reads it.
        QFile pw(pwFile);
        pw.open(QIODevice::WriteOnly);
        pw.write(PasswordOf(Admin).toUtf8() + '\n');
    }
    // This comes after the password file is written and before initdb runs, because nobody has to
    // read that file and create the data directory beside it.
    if (server->asNobody_ && !server->Run({QStringLiteral("chown"), QStringLiteral("-R"),
                                           QStringLiteral("nobody"), serverFolder})) {
        *error = QStringLiteral("chown of %1 failed").arg(serverFolder);
        return nullptr;
    }
    QString output;
    // The fixed encoding and locale keep sort order and messages independent of the machine's
    // language. Password login is set from the start, which is why initdb needs the password file.
    if (!server->Run(
            server->AsServerUser({server->binDir_ + QStringLiteral("/initdb"), QStringLiteral("-D"),
                                  serverFolder + QStringLiteral("/data"), QStringLiteral("-U"),
                                  Admin, QStringLiteral("--auth=scram-sha-256"),
                                  QStringLiteral("--pwfile=") + pwFile, QStringLiteral("--no-sync"),
                                  QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C")}),
            &output)) {
        *error = QStringLiteral("initdb failed: ") + output;
        return nullptr;
    }
    if (!server->MakeCertificates(error)) {
        return nullptr;
    }
    server->passFile_ = server->folder_ + QStringLiteral("/pgpass");
    // Another program may grab the port between the probe and the server's start, so each of up to
    // five attempts asks for a new one. Port 0 marks a failed attempt and keeps the loop going;
    // still 0 afterwards means that all of them failed.
    for (int attempt = 0; attempt < 5 && server->port_ == 0; ++attempt) {
        server->port_ = UnusedPort();
        if (!server->StartServer(error)) {
            server->port_ = 0;
        }
    }
    if (server->port_ == 0) {
        return nullptr;
    }
    {
        QFile pass(server->passFile_);
        pass.open(QIODevice::WriteOnly);
        for (const QString& role : QStringList{Admin} + Technicians) {
            pass.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                           .arg(QString::number(server->port_), role, PasswordOf(role))
                           .toUtf8());
        }
        // On Unix, libpq ignores a password file that group or others can read.
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Written after the server is up: until this file exists, Attach finds nothing here.
        QFile port(server->folder_ + QStringLiteral("/port"));
        port.open(QIODevice::WriteOnly);
        port.write(QByteArray::number(server->port_));
    }
    // This holds for the whole process, and libpq looks it up when it connects, so it has to be
    // set before the first Sql call below.
    qputenv("PGPASSFILE", server->passFile_.toLocal8Bit());
    QString failed;
    // The group comes first, since each technician is created as its member. It cannot log in
    // itself and just carries the rights.
    QStringList roles = {QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(QLatin1String(Group))};
    for (const QString& technician : Technicians) {
        // Each technician logs in as himself and works with the group's rights, so that the
        // tables any of them creates belong to the group.
        roles << QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE %3")
                     .arg(technician, PasswordOf(technician), QLatin1String(Group))
              << QStringLiteral("ALTER ROLE %1 SET role = '%2'")
                     .arg(technician, QLatin1String(Group));
    }
    for (const QString& statement : roles) {
        // Roles belong to the whole server, so creating them from the postgres database makes them
        // known in databases created later.
        if (!server->Sql(QStringLiteral("postgres"), statement, &failed)) {
            *error = failed;
            // No watcher runs yet, so the server has to be stopped here or it would stay behind.
            server->Remove();
            return nullptr;
        }
    }
    // The watcher: once the watched process is gone, the server is stopped and its folders go.
    // The folder given goes only while it still names this server: the next CTest run may have
    // started a server of its own there within the watcher's two seconds.
    QProcess watcher;
    watcher.setProgram(QStringLiteral("/bin/sh"));
    // kill -0 sends no signal and just asks whether the process exists. If Remove has already
    // deleted the data directory, the stop is skipped and the deletions find nothing. The paths
    // stand in single quotes, so they must not contain one themselves.
    watcher.setArguments(
        {QStringLiteral("-c"),
         QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 2; done; "
                        "[ -d '%2/data' ] && %3 '%4/pg_ctl' -D '%2/data' stop -m immediate; "
                        "[ \"$(cat '%6/server-folder' 2>/dev/null)\" = '%5' ] && rm -rf '%6'; "
                        "rm -rf '%5'")
             .arg(QString::number(watchedPid), serverFolder,
                  server->asNobody_ ? QStringLiteral("runuser -u nobody --") : QString(),
                  server->binDir_, server->serverFolder_, server->folder_)});
    // The watcher outlives this program. If it kept the program's output open, whoever reads that
    // output to its end would go on waiting.
    watcher.setStandardInputFile(QProcess::nullDevice());
    watcher.setStandardOutputFile(QProcess::nullDevice());
    watcher.setStandardErrorFile(QProcess::nullDevice());
    watcher.startDetached();
    return server;
}

// A certificate authority of the run's own signs the server's certificate for 127.0.0.1; the
// clients trust that authority alone (sslmode=verify-full). The server takes encrypted
// connections with a password only: hostssl lines with scram-sha-256, nothing else.
bool PgTestServer::MakeCertificates(QString* error) {
    const QString data = serverFolder_ + QStringLiteral("/server/data");
    const QString ca = folder_ + QStringLiteral("/ca");
    const QString key = data + QStringLiteral("/server.key");
    const QString request = folder_ + QStringLiteral("/server.csr");
    const QString extensions = folder_ + QStringLiteral("/server.ext");
    {
        // With verify-full a client compares the address it connects to with the names in the
        // certificate. The names go into a file because the signing step below reads them from
        // there.
        QFile ext(extensions);
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName = IP:127.0.0.1, DNS:localhost\n");
    }
    const QString openssl = QStringLiteral("openssl");
    // The order counts: the authority, then the server's key and request, then the signature over
    // that request. With -nodes the keys have no passphrase, which openssl and later the server
    // would otherwise ask for. The certificates last two days, so a server kept longer is refused
    // by its clients.
    const QList<QStringList> steps = {
        {openssl, QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=kv4100 test CA"),
         QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
         ca + QStringLiteral(".crt")},
        {openssl, QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
         QStringLiteral("-keyout"), key, QStringLiteral("-out"), request},
        {openssl, QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
         QStringLiteral("-CA"), ca + QStringLiteral(".crt"), QStringLiteral("-CAkey"),
         ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-extfile"), extensions, QStringLiteral("-out"),
         data + QStringLiteral("/server.crt")},
        // An authority that signed nothing of the server's, for the tests of a certificate
        // the address does not trust; made here, where the openssl command is, also for the
        // test programs that run under wine.
        {openssl, QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=other CA"),
         QStringLiteral("-keyout"), folder_ + QStringLiteral("/other-ca.key"),
         QStringLiteral("-out"), OtherCaFile()},
    };
    for (const QStringList& step : steps) {
        QString output;
        if (!Run(step, &output)) {
            *error = QStringLiteral("openssl failed: ") + output;
            return false;
        }
    }
    // PostgreSQL does not start with a key that other users can read.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // Truncating drops the access lines initdb wrote, while postgresql.conf is appended to and
        // keeps its other settings; where one is given twice, the last counts. The certificate
        // names are relative to the data directory.
        QFile hba(data + QStringLiteral("/pg_hba.conf"));
        hba.open(QIODevice::WriteOnly | QIODevice::Truncate);
        hba.write("hostssl all all 127.0.0.1/32 scram-sha-256\n");
        QFile conf(data + QStringLiteral("/postgresql.conf"));
        conf.open(QIODevice::Append);
        conf.write("ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n");
    }
    // openssl ran as root here, so the new files are root's, and nobody could not read a key with
    // mode 0600 without this second chown.
    if (asNobody_ &&
        !Run({QStringLiteral("chown"), QStringLiteral("-R"), QStringLiteral("nobody"), data})) {
        *error = QStringLiteral("chown of %1 failed").arg(data);
        return false;
    }
    return true;
}

// Has to match the path MakeCertificates builds from `ca`, as clients are pointed here.
QString PgTestServer::CaFile() const {
    return folder_ + QStringLiteral("/ca.crt");
}

QString PgTestServer::OtherCaFile() const {
    return folder_ + QStringLiteral("/other-ca.crt");
}

// Needs port_ to be set. With -w, pg_ctl returns once the server accepts connections or 60 seconds
// have passed, so callers can connect straight after a success. With fsync off, data outlasts a
// killed server process, which Kill and Restart need, but not a crash of the whole machine.
bool PgTestServer::StartServer(QString* error) {
    const QString serverFolder = serverFolder_ + QStringLiteral("/server");
    QString output;
    const bool ok =
        Run(AsServerUser({binDir_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                          serverFolder + QStringLiteral("/data"), QStringLiteral("-l"),
                          serverFolder + QStringLiteral("/log"), QStringLiteral("-w"),
                          QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                          QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -k '' -c fsync=off "
                                         "-c full_page_writes=off "
                                         "-c max_connections=60")
                              .arg(port_),
                          QStringLiteral("start")}),
            &output);
    if (!ok && error) {
        // pg_ctl itself says little more than that the start failed; the cause, such as a port in
        // use, stands in the server's log.
        QFile log(serverFolder + QStringLiteral("/log"));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("pg_ctl start failed: ") + output +
                 QString::fromLocal8Bit(log.readAll());
    }
    return ok;
}

// Returns null when either file is missing or the server does not answer. The folders and the port
// come from what Start wrote, while the programs and the user are worked out again for this
// process.
std::unique_ptr<PgTestServer> PgTestServer::Attach(const QString& folder) {
    QFile port(folder + QStringLiteral("/port"));
    if (!port.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    QFile where(folder + QStringLiteral("/server-folder"));
    if (!where.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    std::unique_ptr<PgTestServer> server(new PgTestServer);
    server->folder_ = QDir(folder).absolutePath();
    server->serverFolder_ = QString::fromLocal8Bit(where.readAll());
    server->binDir_ = FindBinDir();
    server->asNobody_ = RunningAsRoot();
    // Text that is no number gives 0, which the check below turns down before it tries to connect.
    server->port_ = port.readAll().trimmed().toInt();
    server->passFile_ = server->folder_ + QStringLiteral("/pgpass");
    qputenv("PGPASSFILE", server->passFile_.toLocal8Bit());
    // The files can outlast their server, so a query has to show that it really answers.
    if (server->port_ <= 0 ||
        !server->Sql(QStringLiteral("postgres"), QStringLiteral("SELECT 1"))) {
        return nullptr;
    }
    return server;
}

// The static's initialiser runs once, on the first call, and later calls get the same server. The
// object is not deleted, so references to it hold until the program ends.
PgTestServer& PgTestServer::Shared() {
    static PgTestServer* shared = [] {
        QString error;
#ifdef KV4100_PG_TEST_DIR
        // This server was started elsewhere, so no watcher is set up for this program and its end
        // does not stop the server.
        if (auto attached = Attach(QStringLiteral(KV4100_PG_TEST_DIR))) {
            return attached.release();
        }
#endif
        // Removed by the watcher once this program has ended.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kv4100-pg-XXXXXX"));
        folder.setAutoRemove(false);
        auto own = Start(folder.path(), QCoreApplication::applicationPid(), &error);
        if (!own) {
            // A reference cannot be null, so a failed start gives an object that carries the cause
            // in failure_. The start is not tried again in this program.
            auto* failed = new PgTestServer;
            failed->failure_ = error;
            return failed;
        }
        return own.release();
    }();
    return *shared;
}

// A name looks like t_4711_0_9f3c21ab: process id, a count from 0, and eight random hex digits.
// The count tells the calls of one program apart, and the random part covers process ids that come
// again on a shared server. Lower-case letters, digits and underscores need no quoting in SQL.
QString PgTestServer::NewEmptyDatabase() {
    static QAtomicInt counter;
    const QString name = QStringLiteral("t_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1))
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    Sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
    return name;
}

QString PgTestServer::NewDatabase() {
    const QString name = NewEmptyDatabase();
    PgArchive admin(AdminAddress(name));
    // A failed setup is logged and the name still returned, so look for this warning when a test
    // fails on its new database.
    if (const ArchiveOutcome setUp = admin.SetUp(QLatin1String(Group)); !setUp.ok) {
        qWarning("setup of %s failed: %s", qPrintable(name), qPrintable(setUp.message));
    }
    return name;
}

// In the replica role ordinary triggers do not fire, foreign key checks among them, so the
// statement can make changes they would refuse. Setting it takes a superuser, which Admin is as
// initdb's first user. It cannot leak into other calls even if the statement fails and RESET is
// not reached, because AsAdmin closes the connection.
bool PgTestServer::SqlPastGuard(const QString& database, const QString& statement,
                                QString* error) const {
    return Sql(database,
               QStringLiteral("SET session_replication_role = replica; ") + statement +
                   QStringLiteral("; RESET session_replication_role"),
               error);
}

// Carries no password: libpq takes it from PGPASSFILE, which has lines for Admin and the
// technicians.
ServerAddress PgTestServer::Address(const QString& database, const QString& user) const {
    ServerAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = port_;
    address.database = database;
    address.user = user;
    address.options = {{QStringLiteral("sslmode"), QStringLiteral("verify-full")},
                       {QStringLiteral("sslrootcert"), CaFile()}};
    return address;
}

bool PgTestServer::Sql(const QString& database, const QString& statement, QString* error) const {
    // Stays false if the connection fails, as AsAdmin then does not call the function and fills
    // `error` itself.
    bool ok = false;
    AsAdmin(
        database,
        [&](QSqlQuery& query) {
            ok = query.exec(statement);
            if (!ok && error) {
                *error = query.lastError().text();
            }
        },
        error);
    return ok;
}

// Reads the first column of the first row. No connection, a failed query and an empty result all
// give an invalid QVariant.
QVariant PgTestServer::Value(const QString& database, const QString& sql) const {
    QVariant value;
    AsAdmin(database, [&](QSqlQuery& query) {
        if (query.exec(sql) && query.next()) {
            value = query.value(0);
        }
    });
    return value;
}

void PgTestServer::AsAdmin(const QString& database, const std::function<void(QSqlQuery&)>& work,
                           QString* error) const {
    // Qt keeps connections by name for the whole process, and adding a name again replaces the
    // earlier connection. A new number for each call keeps nested calls apart.
    static QAtomicInt counter;
    const QString connection =
        QStringLiteral("pg-test-admin-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        // The inner block ends the life of `db` and the query before removeDatabase, since Qt
        // warns about a connection still in use and breaks its queries. For the same reason `work`
        // must not keep the query.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port_);
        db.setDatabaseName(database);
        db.setUserName(Admin);
        db.setConnectOptions(QStringLiteral("connect_timeout=5;sslmode=verify-full;sslrootcert=") +
                             CaFile());
        if (db.open()) {
            QSqlQuery query(db);
            work(query);
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// An immediate stop skips the orderly shutdown, as in a crash: clients lose their connections and
// the next start recovers from the log. Data directory and port are kept for Restart.
bool PgTestServer::Kill() {
    return Run(AsServerUser({binDir_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                             serverFolder_ + QStringLiteral("/server/data"), QStringLiteral("stop"),
                             QStringLiteral("-m"), QStringLiteral("immediate")}));
}

// Starts on the same port and data, so addresses handed out before stay valid.
bool PgTestServer::Restart() {
    return StartServer(nullptr);
}

// A fast stop rolls back open transactions and disconnects clients instead of waiting for them.
// Its result is not checked, so this also works on a server that Kill has already stopped. The
// stop comes before the deletion, while pg_ctl can still find the data directory.
void PgTestServer::Remove() {
    Run(AsServerUser({binDir_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                      serverFolder_ + QStringLiteral("/server/data"), QStringLiteral("stop"),
                      QStringLiteral("-m"), QStringLiteral("fast")}));
    if (!serverFolder_.isEmpty()) {
        QDir(serverFolder_).removeRecursively();
    }
    QDir(folder_).removeRecursively();
    port_ = 0;
}

}  // namespace kv4100::test
