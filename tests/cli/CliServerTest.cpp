// kv4100-cli against the practice's server the test run starts: archive sync and its exit
// status, and the archive commands reading the server.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "CliProgram.h"
#include "PgTestServer.h"
#include "archive/SqliteArchive.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::PgTestServer;
using test::WorkshopReadOut;

// A fixed day, so the archived records do not depend on when the tests run.
const QDate FirstDay(2024, 3, 1);

using test::Uri;

// kv4100-cli with the laptop archive `archive` and the server `uri`.
CliResult RunArchive(const QStringList& arguments, const QString& archive, const QString& uri,
                     const QByteArray& password = {}) {
    // The archive and the server address reach the program through its environment, not its
    // arguments, so a test can run the same command against another server by changing `uri`
    // alone.
    QProcess p;
    QProcessEnvironment env = CliProcessEnvironment(QStringLiteral("sim"));
    env.insert(QStringLiteral("KV4100_ARCHIVE"), archive);
    env.insert(QStringLiteral("KV4100_ARCHIVE_SERVER"), uri);
    // An empty password leaves the environment as CliProcessEnvironment built it. A given one goes
    // in as PGPASSWORD, and PGPASSFILE is pointed at a path without a file, so that libpq cannot
    // find a stored password for the role and log in with that instead.
    if (!password.isEmpty()) {
        env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(password));
        env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/nonexistent"));
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KV4100_CLI_PROGRAM), arguments);
    return Finish(p, 60000);
}

// Two laptops sync; the server's machine list shows both laptops' machines, a laptop's own
// list only its own; verify works against the server. A second sync sends nothing.
TEST(CliServer, SyncThenTheServersMachinesAndVerify) {
    // The server process is shared between tests, so each test takes a database of its own from
    // it. Counts such as "1 Auslesung" hold because no other test writes to that database.
    PgTestServer& server = PgTestServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure().toStdString();
    const QString uri = Uri(server.Address(server.NewDatabase()));
    QTemporaryDir dir;
    const QString a = dir.filePath("a.sqlite");
    const QString b = dir.filePath("b.sqlite");
    {
        // The inner block ends the life of both SqliteArchive objects before the program opens the
        // same files from its own process.
        SqliteArchive laptopA(a);
        SqliteArchive laptopB(b);
        ASSERT_TRUE(laptopA.Open().ok && laptopB.Open().ok);
        // The run covers castrations 1 to 300 of machine 41007; laptop B gets 1 to 40 of machine
        // 5. The serials differ so that the machine lists further down can tell whose records they
        // show.
        laptopA.MergeCastrations("41007", CastrationRun(1, 300, FirstDay, 100), WorkshopReadOut());
        laptopB.MergeCastrations("5", CastrationRun(1, 40, FirstDay, 40), WorkshopReadOut());
    }
    CliResult r = RunArchive({"archive", "sync"}, a, uri);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The state printed first is the one after the sync: the read-out that was waiting has gone,
    // so nothing is pending.
    EXPECT_TRUE(r.out.startsWith("Archiv-Server: verbunden, nichts ausstehend\n")) << r.out.data();
    ASSERT_EQ(RunArchive({"archive", "sync"}, b, uri).exitCode, 0);

    // Laptop A never held machine 5, so finding both serials here shows that the list comes from
    // the server and not from the local file.
    r = RunArchive({"archive", "machines", "--server", "--json"}, a, uri);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\"serial\": \"41007\"") && r.out.contains("\"serial\": \"5\""))
        << r.out.data();
    // This has to run before the sync with --all-machines below. That one brings machine 5 into
    // laptop A's archive, after which the expectation would no longer hold.
    r = RunArchive({"archive", "machines", "--json"}, a, uri);
    EXPECT_FALSE(r.out.contains("\"serial\": \"5\"")) << r.out.data();
    r = RunArchive({"archive", "verify", "--server"}, a, uri);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.data();

    // A's own read-out went up in the first sync, so 0 are sent. The one received is laptop B's
    // read-out of machine 5, which the plain sync had left on the server.
    r = RunArchive({"archive", "sync", "--all-machines"}, a, uri);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.endsWith("Gesendet: 0 Auslesungen, 0 Einträge; empfangen: 1 Auslesung, "
                       "0 Einträge.\n"))
        << r.out.data();
}

// A laptop's archive in `dir` with one read-out of machine 41007, synced with the server `uri`.
QString SyncedLaptop(const QTemporaryDir& dir, const QString& uri) {
    // The file lies in the caller's temporary directory, so `dir` must live as long as the
    // returned path is used.
    const QString archive = dir.filePath("a.sqlite");
    {
        SqliteArchive laptop(archive);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns a QString. A failure here is recorded and the
        // caller carries on.
        EXPECT_TRUE(laptop.Open().ok);
        laptop.MergeCastrations("41007", CastrationRun(1, 50, FirstDay, 50), WorkshopReadOut());
    }
    EXPECT_EQ(RunArchive({"archive", "sync"}, archive, uri).exitCode, 0);
    return archive;
}

// A statement the server does not answer (a table another connection holds locked): after a
// few seconds the sync says what it waits for, and after the wait it gives up with 1; once the
// table is free it goes through.
TEST(CliServer, SyncThatTheServerHoldsUpSaysSoAndGivesUp) {
    PgTestServer& server = PgTestServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure().toStdString();
    const QString database = server.NewDatabase();
    const ServerAddress address = server.Address(database);
    const QString uri = Uri(address);
    QTemporaryDir dir;
    const QString archive = SyncedLaptop(dir, uri);
    {
        // A second read-out, castrations 51 to 100 on the following day, gives the sync something
        // to send. Exactly one read-out is then pending, which is the number both the failure
        // message and the final "Gesendet" line are checked for.
        SqliteArchive laptop(archive);
        ASSERT_TRUE(laptop.Open().ok);
        laptop.MergeCastrations("41007", CastrationRun(51, 50, FirstDay.addDays(1), 50),
                                WorkshopReadOut());
    }

    // The lock must belong to a connection other than the program's, since PostgreSQL never blocks
    // a session on its own locks. The connection is named, so Qt's default connection stays
    // untouched.
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "holder");
    holder.setHostName(address.host);
    holder.setPort(address.port);
    holder.setDatabaseName(database);
    holder.setUserName(QStringLiteral("admin"));
    ASSERT_TRUE(holder.open()) << holder.lastError().text().toStdString();
    QSqlQuery lock(holder);
    // LOCK TABLE is allowed only inside a transaction and holds until that transaction ends, so it
    // stays open for the whole run of the program. Without a mode it takes ACCESS EXCLUSIVE, which
    // makes even a plain SELECT on the table wait.
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE castrations")))
        << lock.lastError().text().toStdString();
    // RunArchive has no parameter for the wait, so it is set in the environment of the test
    // process itself. Eight seconds is longer than the 5 s after which the program reports that it
    // is waiting, so both the notice and the giving up can be seen in one run.
    qputenv("KV4100_SERVER_WAIT", "8");
    QElapsedTimer took;
    took.start();
    CliResult r = RunArchive({"archive", "sync"}, archive, uri);
    // Whole seconds, rounded down: 7999 ms count as 7 and fail the lower bound of 8, while 8000 ms
    // pass. The upper bound leaves room for starting the program and for a slow computer.
    const qint64 seconds = took.elapsed() / 1000;
    // Removed straight after the run, so that the sync further down and later tests do not inherit
    // the short wait.
    qunsetenv("KV4100_SERVER_WAIT");
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_GE(seconds, 8);
    EXPECT_LT(seconds, 30);
    // startsWith also checks the order: the notice that the server has not answered for 5 s comes
    // before the final message, which is looked for with contains.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Archiv-Server %1: seit 5 s keine Antwort beim "
                                                "Abgleich; vielleicht hält eine andere "
                                                "Verbindung eine Tabelle des Archivs gesperrt. "
                                                "Aufgegeben wird nach 8 s.\n")
                                     .arg(address.Display())))
        << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("Archiv-Server nicht erreichbar: 1 Auslesung "
                                      "wartet (127.0.0.1 hat 8 s lang nicht geantwortet: "
                                      "eine andere Verbindung hält eine Tabelle des "
                                      "Archivs gesperrt, oder der Server ist "
                                      "überlastet)")))
        << r.err.toStdString();

    // Ending the transaction releases the table. The sync that follows would otherwise be held up
    // again.
    lock.exec(QStringLiteral("ROLLBACK"));
    holder.close();
    // Qt warns that a connection is still in use if it is removed while a QSqlDatabase refers to
    // it, so the handle is emptied before removeDatabase.
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
    r = RunArchive({"archive", "sync"}, archive, uri);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The read-out that could not be sent is still pending after the failed attempt and goes up
    // now, once. The first read-out is not sent again.
    EXPECT_TRUE(r.out.contains("Gesendet: 1 Auslesung,")) << r.out.data();
}

// A server whose tables cannot be read as expected proves nothing either way: verify says so and
// ends with 4, not with a chain it calls broken.
TEST(CliServer, VerifyOfAServerThatCannotBeReadIsNoBrokenChain) {
    PgTestServer& server = PgTestServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure().toStdString();
    const QString database = server.NewDatabase();
    const QString uri = Uri(server.Address(database));
    QTemporaryDir dir;
    // The sync comes before the column is dropped, so the server holds a read-out of 41007 that
    // verify has to look at.
    const QString archive = SyncedLaptop(dir, uri);
    QString error;
    // Dropping a column leaves the records in place but makes the table differ from what the
    // program expects. The failure therefore lies in reading, not in the chain of records.
    ASSERT_TRUE(server.Sql(database,
                           QStringLiteral("ALTER TABLE readouts DROP COLUMN tool_version"), &error))
        << error.toStdString();
    const CliResult r = RunArchive({"archive", "verify", "--server"}, archive, uri);
    EXPECT_EQ(r.exitCode, 4) << r.out.data();
    // The finding is reported per machine on standard output, even though the exit status is 4.
    EXPECT_TRUE(r.out.startsWith("Gerät 41007: Archiv-Server ")) << r.out.data();
    EXPECT_FALSE(r.out.contains("gebrochen")) << r.out.data();
}

// Exit 1 for a server that cannot be reached, 4 for one that refuses; the reason in plain words
// and what waits.
TEST(CliServer, SyncSaysWhyAndExitsByWhetherToTryAgain) {
    PgTestServer& server = PgTestServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure().toStdString();
    ServerAddress address = server.Address(server.NewDatabase());
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.sqlite");
    {
        SqliteArchive laptop(archive);
        ASSERT_TRUE(laptop.Open().ok);
        // The three runs join without a gap: castrations 1 to 100, 101 to 200 and 201 to 300.
        // Every merge counts as a read-out of its own, hence the "3 Auslesungen" in the messages
        // below.
        for (int visit = 0; visit < 3; ++visit) {
            laptop.MergeCastrations("41007", CastrationRun(1 + 100 * visit, 100, FirstDay, 100),
                                    WorkshopReadOut());
        }
    }
    // A copy with only the port changed, so `address` stays usable for the cases after it.
    ServerAddress down = address;
    down.port = test::UnusedPort();
    CliResult r = RunArchive({"archive", "sync"}, archive, Uri(down));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        r.err.startsWith("Archiv-Server nicht erreichbar: 3 Auslesungen warten (auf "
                         "127.0.0.1, Port"))
        << r.err.toStdString();

    // The server is up and answers, but refuses the login. Trying again later would not help,
    // which is what separates 4 from 1. Still 3 read-outs wait, so the failed attempt before it
    // lost nothing.
    r = RunArchive({"archive", "sync"}, archive, Uri(address), "falsch");
    EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.startsWith("Archiv-Server nicht abgeglichen: 3 Auslesungen warten "
                         "(falsches Kennwort für anna ("))
        << r.err.toStdString();

    ServerAddress unknown = address;
    unknown.database = "keine_solche";
    r = RunArchive({"archive", "sync"}, archive, Uri(unknown));
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains("die Datenbank keine_solche gibt es auf 127.0.0.1 nicht"))
        << r.err.toStdString();

    // Without a server address there is nothing to reach or to be refused by, so the status is 2,
    // apart from both 1 and 4.
    r = RunArchive({"archive", "sync"}, archive, QString());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith("Kein Archiv-Server eingestellt")) << r.err.toStdString();
}

// The administrator sets the server up once; before that a technician's sync says whose step it
// is and ends with 4, and a technician cannot set it up in the administrator's place.
TEST(CliServer, ServerSetupIsTheAdministratorsStep) {
    PgTestServer& server = PgTestServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure().toStdString();
    // Unlike NewDatabase in the other tests, this one comes without the archive's tables, so the
    // first sync meets a server that has not been set up.
    const QString database = server.NewEmptyDatabase();
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.sqlite");
    {
        SqliteArchive laptop(archive);
        ASSERT_TRUE(laptop.Open().ok);
        laptop.MergeCastrations("41007", CastrationRun(1, 50, FirstDay, 50), WorkshopReadOut());
    }
    CliResult r = RunArchive({"archive", "sync"}, archive, Uri(server.Address(database)));
    EXPECT_EQ(r.exitCode, 4);
    // Compared as a whole and not by its beginning, so any further line on standard error would
    // fail the test.
    EXPECT_EQ(r.err,
              "Der Archiv-Server ist nicht eingerichtet: der Administrator führt einmal "
              "`kv4100-cli archive server setup` aus.\n");

    // The same command as the one that succeeds below, but with the technician's address. Only the
    // role makes the difference.
    r = RunArchive({"archive", "server", "setup"}, archive, Uri(server.Address(database)));
    EXPECT_EQ(r.exitCode, 4) << r.out.data();
    // Run as administrator, so the missing group is the one reason to fail. The plain setup after
    // it works on the same database, so the refused attempts must not leave anything behind that
    // stands in its way.
    r = RunArchive({"archive", "server", "setup", "--group", "keine_gruppe"}, archive,
                   Uri(server.AdminAddress(database)));
    EXPECT_EQ(r.exitCode, 4) << r.out.data();
    EXPECT_TRUE(r.err.contains("die Gruppe keine_gruppe gibt es auf dem Server nicht"))
        << r.err.toStdString();
    r = RunArchive({"archive", "server", "setup"}, archive, Uri(server.AdminAddress(database)));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The version is taken from PgArchive::SchemaVersion, so raising it there does not break the
    // expectation.
    EXPECT_TRUE(r.out.contains(QStringLiteral("eingerichtet (Version %1): die Gruppe kv4100 liest"
                                              " und fügt hinzu")
                                   .arg(PgArchive::SchemaVersion)
                                   .toUtf8()))
        << r.out.data();

    // The read-out merged at the start is still waiting in the laptop's archive and now reaches
    // the server, where the next command reads it back.
    r = RunArchive({"archive", "sync"}, archive, Uri(server.Address(database)));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = RunArchive({"archive", "readouts", "41007", "--server", "--json"}, archive,
                   Uri(server.Address(database)));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\"by\": \"anna\"")) << r.out.data();
    // The time itself cannot be known beforehand, so only its form is checked: date, time to the
    // second, and either Z or an offset, as in 2024-03-01T10:15:00+01:00.
    EXPECT_TRUE(QRegularExpression("\"received\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"
                                   "(Z|[+-]\\d\\d:\\d\\d)\"")
                    .match(QString::fromUtf8(r.out))
                    .hasMatch())
        << r.out.data();
}

// Records an administrator removed past the guard: the next sync names them and ends with 5,
// --repair sends them again and ends with 0.
TEST(CliServer, SyncEndsWithFiveWhereTheServerLostRecordsAndRepairMendsIt) {
    PgTestServer& server = PgTestServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure().toStdString();
    const QString database = server.NewDatabase();
    const QString uri = Uri(server.Address(database));
    QTemporaryDir dir;
    const QString archive = SyncedLaptop(dir, uri);
    // The laptop sent castrations 1 to 50. Deleting numbers up to 5 leaves 45 on the server, while
    // the laptop's archive still has all 50.
    ASSERT_TRUE(server.SqlPastGuard(database, "DELETE FROM castrations WHERE nummer <= 5"));

    // Nothing is pending on the laptop, so the loss can only show because a sync also compares
    // what the server holds with what was sent.
    CliResult r = RunArchive({"archive", "sync"}, archive, uri);
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    EXPECT_EQ(
        r.err,
        "Archiv-Server weicht ab: Gerät 41007, Auslesung Nr. 1: 5 Kastrationen fehlen dort\n");
    r = RunArchive({"archive", "sync", "--repair"}, archive, uri);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The 45 that were left and the 5 sent again make 50. A repair that sent the whole read-out
    // and stored it twice would show up here as a higher count.
    EXPECT_EQ(server.Value(database, "SELECT count(*) FROM castrations").toInt(), 50);
    EXPECT_EQ(RunArchive({"archive", "verify", "--server"}, archive, uri).exitCode, 0);
}

// Each refusal of the connection in its own words, libpq's reason in brackets, exit 4: a
// certificate signed by an authority the address does not trust, an address that asks for no
// encryption where the server takes only TLS, a role without rights on the archive.
TEST(CliServer, RefusedConnectionsSayWhy) {
    PgTestServer& server = PgTestServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure().toStdString();
    const QString database = server.NewDatabase();
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.sqlite");
    {
        // Opened but left without records, so that the message in each case below begins with
        // "nichts ausstehend".
        SqliteArchive laptop(archive);
        ASSERT_TRUE(laptop.Open().ok);
    }
    ServerAddress untrusted = server.Address(database);
    // verify-full makes libpq check the certificate against the given root file as well as the
    // host name. The root file is another authority's, so the check fails on the client's side.
    untrusted.options = {{"sslmode", "verify-full"}, {"sslrootcert", server.OtherCaFile()}};
    ServerAddress plain = server.Address(database);
    plain.options = {{"sslmode", "disable"}};
    // Roles belong to the whole PostgreSQL server and not to one database, so carl may already
    // exist when the shared server is used again. The block swallows exactly that error. He gets
    // LOGIN and a password but no membership in a group, so he can connect and then lacks rights
    // on the archive.
    ASSERT_TRUE(server.Sql("postgres",
                           "DO $$ BEGIN CREATE ROLE carl LOGIN PASSWORD 'carl-pw';"
                           " EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
    // A case without a password keeps the login details of the environment; only carl needs his
    // own.
    const struct {
        ServerAddress address;
        QByteArray password;
        const char* says;
    } cases[] = {
        {untrusted, {}, "(das Zertifikat des Archiv-Servers ist nicht vertrauenswürdig ("},
        {plain,
         {},
         "(der Server nimmt nur verschlüsselte Verbindungen an, die Adresse verlangt "
         "keine (sslmode=verify-full) ("},
        {server.Address(database, "carl"), "carl-pw",
         "(der Rolle carl fehlen Rechte an der Datenbank "},
    };
    for (const auto& c : cases) {
        // Names the case in the output of a failing check, as the expectations are the same lines
        // for all three.
        SCOPED_TRACE(c.says);
        const CliResult r = RunArchive({"archive", "sync"}, archive, Uri(c.address), c.password);
        EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("Archiv-Server nicht abgeglichen: nichts ausstehend "))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

}  // namespace
}  // namespace kv4100
