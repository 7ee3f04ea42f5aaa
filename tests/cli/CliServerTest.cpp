// kv4100-cli against the practice's server the test run starts: archive sync and its exit
// status, and the archive commands reading the server.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "CliProgram.h"
#include "PgTestServer.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::PgTestServer;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

QString Uri(const ServerAddress& a) {
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(a.user, a.host, QString::number(a.port), a.database);
}

// kv4100-cli with the laptop archive `archive` and the server `uri`.
CliResult RunArchive(const QStringList& arguments, const QString& archive, const QString& uri,
                     const QByteArray& password = {}) {
    QProcess p;
    QProcessEnvironment env = CliProcessEnvironment(QStringLiteral("sim"));
    env.insert(QStringLiteral("KV4100_ARCHIVE"), archive);
    env.insert(QStringLiteral("KV4100_ARCHIVE_SERVER"), uri);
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
    PgTestServer& server = PgTestServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure().toStdString();
    const QString uri = Uri(server.Address(server.NewDatabase()));
    QTemporaryDir dir;
    const QString a = dir.filePath("a.sqlite");
    const QString b = dir.filePath("b.sqlite");
    {
        SqliteArchive laptopA(a);
        SqliteArchive laptopB(b);
        ASSERT_TRUE(laptopA.Open().ok && laptopB.Open().ok);
        laptopA.MergeCastrations("41007", CastrationRun(1, 300, FirstDay, 100), WorkshopReadOut());
        laptopB.MergeCastrations("5", CastrationRun(1, 40, FirstDay, 40), WorkshopReadOut());
    }
    CliResult r = RunArchive({"archive", "sync"}, a, uri);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Archiv-Server: verbunden, nichts ausstehend\n")) << r.out.data();
    ASSERT_EQ(RunArchive({"archive", "sync"}, b, uri).exitCode, 0);

    r = RunArchive({"archive", "machines", "--server", "--json"}, a, uri);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\"serial\": \"41007\"") && r.out.contains("\"serial\": \"5\""))
        << r.out.data();
    r = RunArchive({"archive", "machines", "--json"}, a, uri);
    EXPECT_FALSE(r.out.contains("\"serial\": \"5\"")) << r.out.data();
    r = RunArchive({"archive", "verify", "--server"}, a, uri);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.data();

    r = RunArchive({"archive", "sync", "--all-machines"}, a, uri);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("empfangen: 1 Auslesungen")) << r.out.data();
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
        for (int visit = 0; visit < 3; ++visit) {
            laptop.MergeCastrations("41007", CastrationRun(1 + 100 * visit, 100, FirstDay, 100),
                                    WorkshopReadOut());
        }
    }
    ServerAddress down = address;
    down.port = test::UnusedPort();
    CliResult r = RunArchive({"archive", "sync"}, archive, Uri(down));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        r.err.startsWith("Archiv-Server nicht erreichbar: 3 Auslesungen warten (auf "
                         "127.0.0.1, Port"))
        << r.err.toStdString();

    r = RunArchive({"archive", "sync"}, archive, Uri(address), "falsch");
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains("(falsches Kennwort für anna)")) << r.err.toStdString();

    ServerAddress unknown = address;
    unknown.database = "keine_solche";
    r = RunArchive({"archive", "sync"}, archive, Uri(unknown));
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains("die Datenbank keine_solche gibt es auf 127.0.0.1 nicht"))
        << r.err.toStdString();

    r = RunArchive({"archive", "sync"}, archive, QString());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith("Kein Archiv-Server eingestellt")) << r.err.toStdString();
}

}  // namespace
}  // namespace kv4100
