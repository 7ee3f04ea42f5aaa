/*
 * Runs the server's archive against a live PostgreSQL server, each test in a database of its own,
 * and holds it to the behaviour of the laptop's SQLite archive. Some tests merge records and
 * compare counts, links and the chain check, and one writes from two threads at once. The others
 * follow the life of a server: refused until an administrator has set it up, upgraded from older
 * schemas, refused when the schema is newer, and the reasons given when a connection fails.
 * Technicians and the administrator connect through separate addresses.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include "ArchiveTestSupport.h"
#include "PgTestServer.h"
#include "archive/ArchiveDays.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

using test::ArchivableCastration;
using test::ArchivableDay;
using test::CastrationRun;
using test::PgTestServer;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

class PgArchiveTest : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running, so no test has to ask again whether
    // the server is up. The database is new for each test, so totals such as 4151 or 50/50 start
    // from nothing.
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.Failure().toStdString();
        database_ = server_.NewDatabase();
    }

    PgTestServer& server_ = PgTestServer::Shared();
    QString database_;
};

// The same downloads merged into the laptop's SQLite archive and straight into the server give
// the same records, counts, read-outs and links: one set of identity rules for both stores.
TEST_F(PgArchiveTest, SameRecordsCountsAndLinksAsTheLaptopsArchive) {
    QTemporaryDir dir;
    SqliteArchive laptop(dir.filePath("laptop.sqlite"));
    ASSERT_TRUE(laptop.Open().ok);
    // The server writes under the laptop's own origin, because origins and links are compared
    // below and both stores have to build the same chain.
    PgArchive server(server_.Address(database_), laptop.Origin());
    const ArchiveOutcome opened = server.Open();
    ASSERT_TRUE(opened.ok) << opened.message.toStdString();

    const auto ring = CastrationRun(1, 4000, FirstDay, 40, 3);
    // Builds the ring as it looks after 150 more castrations: numbers 151 to 4000 are 3850
    // records, 4001 to 4150 another 150, so it is 4000 long again. Merging it must add only the
    // 150.
    std::vector<CastrationRecord> wrapped(ring.begin() + 150, ring.end());
    const auto fresh = CastrationRun(4001, 150, FirstDay.addDays(100), 40, 3);
    wrapped.insert(wrapped.end(), fresh.begin(), fresh.end());
    CastrationRecord failed =
        ArchivableCastration(9000, QDateTime(FirstDay, QTime(9, 0), Qt::UTC), 1);
    failed.Nummer = -1;
    // Like the first record of the ring in all but the channel. It must count as a record of its
    // own, which makes up the last 1 in the total of 4151.
    CastrationRecord otherChannel = ring.front();
    otherChannel.Kanal = 2;
    // A second read-out of the same records, with a clock two hours east of UTC and no device
    // time, so the comparisons below also cover a stored offset and a missing time.
    ReadOut later =
        WorkshopReadOut(ReadOutLog::Castrations,
                        QDateTime(QDate(2024, 7, 1), QTime(14, 0), Qt::OffsetFromUTC, 7200));
    later.deviceTime = QDateTime();
    // Each step is a function on the common interface, so one definition drives both stores. The
    // steps build on one another: the second must find all 4000 records of the first, and the last
    // corrects what the one before it stored.
    const struct {
        const char* what;
        std::function<ArchiveOutcome(ArchiveStore&)> merge;
        int added;
        int corrected;
    } steps[] = {
        {"ring",
         [&](ArchiveStore& s) { return s.MergeCastrations("4711", ring, WorkshopReadOut()); }, 4000,
         0},
        {"ring again", [&](ArchiveStore& s) { return s.MergeCastrations("4711", ring, later); }, 0,
         0},
        {"wrapped ring",
         [&](ArchiveStore& s) { return s.MergeCastrations("4711", wrapped, WorkshopReadOut()); },
         150, 0},
        {"failed record and another channel",
         [&](ArchiveStore& s) {
             return s.MergeCastrations("4711", {failed, otherChannel}, WorkshopReadOut());
         },
         1, 0},
        {"other machine",
         [&](ArchiveStore& s) { return s.MergeCastrations("4712", ring, WorkshopReadOut()); }, 4000,
         0},
        {"daily, one count unknown",
         [&](ArchiveStore& s) {
             return s.MergeDaily("4711",
                                 {ArchivableDay(5, FirstDay, 100, 0, false),
                                  ArchivableDay(6, FirstDay.addDays(1), 140, 40, true)},
                                 WorkshopReadOut(ReadOutLog::Daily));
         },
         2, 0},
        {"daily corrected, unknown count does not replace",
         [&](ArchiveStore& s) {
             // The two records test opposite directions. The first day had an unknown count and
             // gets 42, the one correction expected; the second had a known 40 and is offered an
             // unknown count, which must leave the 40 standing.
             return s.MergeDaily("4711",
                                 {ArchivableDay(5, FirstDay, 100, 42, true),
                                  ArchivableDay(6, FirstDay.addDays(1), 140, 0, false)},
                                 WorkshopReadOut(ReadOutLog::Daily));
         },
         0, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Both stores take a step before the next one starts, so a difference shows at the step
        // that caused it.
        for (ArchiveStore* store : std::initializer_list<ArchiveStore*>{&laptop, &server}) {
            const ArchiveOutcome merged = step.merge(*store);
            ASSERT_TRUE(merged.ok) << merged.message.toStdString();
            EXPECT_EQ(merged.added, step.added) << store->Location().toStdString();
            EXPECT_EQ(merged.corrected, step.corrected) << store->Location().toStdString();
        }
    }

    const std::vector<ArchivedMachine> machines = server.Machines();
    const std::vector<ArchivedMachine> expected = laptop.Machines();
    ASSERT_EQ(machines.size(), expected.size());
    for (size_t i = 0; i < machines.size(); ++i) {
        EXPECT_EQ(machines[i].serial, expected[i].serial);
        EXPECT_EQ(machines[i].first, expected[i].first);
        EXPECT_EQ(machines[i].last, expected[i].last);
        EXPECT_EQ(machines[i].castrations, expected[i].castrations);
        EXPECT_EQ(machines[i].daily, expected[i].daily);
    }
    // Two stores that agree could both be wrong, so one total is given outright: 4000 from the
    // ring, 150 from the wrapped ring and 1 on the other channel.
    EXPECT_EQ(machines[0].castrations, 4151);
    const QDate to = FirstDay.addDays(200);
    for (const QString serial : {"4711", "4712"}) {
        const auto days = ArchiveDays(server, serial, FirstDay, to);
        const auto laptopDays = ArchiveDays(laptop, serial, FirstDay, to);
        ASSERT_EQ(days.size(), laptopDays.size());
        for (size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i].date, laptopDays[i].date);
            EXPECT_EQ(days[i].castrations, laptopDays[i].castrations);
            EXPECT_EQ(days[i].left, laptopDays[i].left);
            EXPECT_EQ(days[i].right, laptopDays[i].right);
            EXPECT_EQ(days[i].middle, laptopDays[i].middle);
            EXPECT_EQ(days[i].daily, laptopDays[i].daily);
        }
        const auto records = server.Castrations(serial, FirstDay, to);
        const auto laptopRecords = laptop.Castrations(serial, FirstDay, to);
        ASSERT_EQ(records.size(), laptopRecords.size());
        // Every 97th body stands for the rest; of 4151 records that makes 43, from index 0 to
        // 4074.
        for (size_t i = 0; i < records.size(); i += 97) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(records[i].Body), 24),
                      QByteArray(reinterpret_cast<const char*>(laptopRecords[i].Body), 24));
        }
        const auto readOuts = server.ReadOuts(serial);
        const auto laptopReadOuts = laptop.ReadOuts(serial);
        ASSERT_EQ(readOuts.size(), laptopReadOuts.size());
        for (size_t i = 0; i < readOuts.size(); ++i) {
            const ReadOut& r = readOuts[i].readOut;
            const ReadOut& l = laptopReadOuts[i].readOut;
            // A changed record breaks its read-out's link, so equal links also speak for the
            // records that the sample above passes over.
            EXPECT_EQ(readOuts[i].link, laptopReadOuts[i].link) << i;
            EXPECT_EQ(readOuts[i].origin, laptopReadOuts[i].origin);
            EXPECT_EQ(r.pcTime, l.pcTime);
            // QDateTime compares the instant alone: 14:00 at +02:00 equals 12:00 UTC. The offset
            // needs a comparison of its own to show that it was stored.
            EXPECT_EQ(r.pcTime.offsetFromUtc(), l.pcTime.offsetFromUtc());
            EXPECT_EQ(r.deviceTime, l.deviceTime);
            EXPECT_EQ(r.held, l.held);
        }
        EXPECT_EQ(server.ReadOutsOfPeriod(serial, FirstDay, FirstDay),
                  laptop.ReadOutsOfPeriod(serial, FirstDay, FirstDay));
        const ChainCheck check = CheckChain(server, serial);
        EXPECT_TRUE(check.Intact());
    }
    ASSERT_TRUE(server.Daily("4711", FirstDay));
    EXPECT_EQ(server.Daily("4711", FirstDay)->Anzahl, 42);
    EXPECT_EQ(server.Daily("4711", FirstDay.addDays(1))->Anzahl, 40);
}

// Two programs writing straight to the server under one origin at once: each note, handover,
// snapshot and write gets a number of its own and none is lost.
TEST_F(PgArchiveTest, TwoProgramsWritingUnderOneOriginLoseNothing) {
    {
        PgArchive setup(server_.Address(database_), "werkstatt-archiv");
        ASSERT_TRUE(setup.Open().ok);
        ASSERT_TRUE(
            setup.MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut())
                .ok);
    }
    constexpr int PerProgram = 25;
    const QDateTime at(QDate(2024, 3, 8), QTime(17, 0), Qt::OffsetFromUTC, 3600);
    // Runs once in each thread. The archive is made inside it, because a Qt database connection
    // may be used only by the thread that created it. Failures go into a list of the thread's own,
    // so no lock is needed and they are reported after the join.
    const auto writeMany = [&](const QString& user, QStringList& failures) {
        PgArchive archive(server_.Address(database_, user), "werkstatt-archiv");
        if (const ArchiveOutcome opened = archive.Open(); !opened.ok) {
            failures << opened.message;
            return;
        }
        for (int i = 0; i < PerProgram; ++i) {
            const Provenance when{at.addSecs(i), "werkstatt", user};
            ParamSnapshot snapshot{"4711", when, {}, {}};
            // Makes each snapshot of a program differ from the one before, whereas its handovers
            // repeat unchanged; both kinds must get a new number each time.
            snapshot.raw[3] = i;
            snapshot.valid[3] = true;
            const Handover handover{"4711", "Hof Lindenau", FirstDay, FirstDay, at,
                                    user,   "werkstatt",    0,        {},       {}};
            // All four writes are made before the loop looks at their outcomes, so a failed note
            // does not stop the handover after it.
            for (const ArchiveOutcome& outcome :
                 {archive.AddNote("4711", {FirstDay.addDays(i), user, user, "werkstatt", at}),
                  archive.AddHandover(handover), archive.AddParamSnapshot(snapshot),
                  archive.AddParamWrite({"4711", when, WriteOrigin::Entry, 3, 0, i, i})}) {
                if (!outcome.ok) {
                    failures << outcome.message;
                }
            }
        }
    };
    QStringList annaFailures;
    QStringList benFailures;
    std::thread ben([&] { writeMany("ben", benFailures); });
    writeMany("anna", annaFailures);
    // Until here benFailures belongs to the other thread; reading it earlier would be a data race.
    ben.join();
    EXPECT_TRUE(annaFailures.isEmpty()) << annaFailures.join('\n').toStdString();
    EXPECT_TRUE(benFailures.isEmpty()) << benFailures.join('\n').toStdString();

    for (const auto& [table, originColumn] :
         {std::pair{"notes", "origin"}, std::pair{"handovers", "origin"},
          std::pair{"param_snapshots", "archive_origin"},
          std::pair{"param_writes", "archive_origin"}}) {
        SCOPED_TRACE(table);
        // Compares two numbers as one text. Two programs with 25 writes each must give 50/50: 50
        // different numbers, the highest being 50. A number handed out twice lowers the first
        // part, and a skipped number raises the second above it.
        EXPECT_EQ(server_
                      .Value(database_, QStringLiteral("SELECT count(DISTINCT origin_number) || '/'"
                                                       " || max(origin_number) FROM %1 WHERE %2 ="
                                                       " 'werkstatt-archiv'")
                                            .arg(table, originColumn))
                      .toString(),
                  QStringLiteral("%1/%1").arg(2 * PerProgram));
    }
}

// A record changed on the server by hand breaks its read-out's link there too.
TEST_F(PgArchiveTest, ChainCheckFindsARecordChangedOnTheServer) {
    PgArchive server(server_.Address(database_), "werkstatt-archiv");
    ASSERT_TRUE(server.Open().ok);
    server.MergeCastrations("41007", CastrationRun(1, 100, FirstDay, 40, 3), WorkshopReadOut());
    // The second run holds numbers 61 to 160 and the first 1 to 100, so number 121, changed below,
    // belongs to the second read-out alone.
    server.MergeCastrations("41007", CastrationRun(61, 100, FirstDay.addDays(1), 40, 3),
                            WorkshopReadOut());
    ASSERT_TRUE(CheckChain(server, "41007").Intact());
    ASSERT_TRUE(server_.SqlPastGuard(database_,
                                     "UPDATE castrations SET kanal = 2 WHERE serial = '41007' AND"
                                     " nummer = 121"));
    const ChainCheck check = CheckChain(server, "41007");
    ASSERT_EQ(check.chains.size(), 1u);
    ASSERT_TRUE(check.chains[0].firstBroken);
    EXPECT_EQ(check.chains[0].firstBroken->sequence, 2);
    // The number of castrations that day is unchanged; what no longer agrees is the split by
    // channel, as the record now counts for channel 2.
    EXPECT_FALSE(check.miscountedDays.empty());
}

// A technician's tool builds nothing: a database nobody set up, or one set up by an older
// version of the tool, is refused with the administrator's step named, and nothing is written.
// The administrator's setup builds the schema once, even when run twice at once, owned by a
// role nobody logs in as; a schema of a newer version of the tool is refused and left as it is.
TEST_F(PgArchiveTest, OnlyTheAdministratorSetsTheServerUp) {
    const QString empty = server_.NewEmptyDatabase();
    PgArchive technician(server_.Address(empty), "werkstatt-archiv");
    const ArchiveOutcome refused = technician.Open();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(technician.Problem(), ServerProblem::NotSetUp);
    EXPECT_EQ(refused.message,
              "Der Archiv-Server ist nicht eingerichtet: der Administrator führt einmal "
              "`kv4100-cli archive server setup` aus.");
    // A refused archive takes no records either; the table count that follows shows that neither
    // call created anything.
    EXPECT_FALSE(
        technician.MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut())
            .ok);
    EXPECT_EQ(
        server_.Value(empty, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'").toInt(),
        0);
    // Nor may the technicians' group build it by hand.
    PgArchive technicianAsAdmin(server_.Address(empty, "anna"));
    EXPECT_FALSE(technicianAsAdmin.SetUp(test::PgTestServer::Group).ok);

    ArchiveOutcome first;
    ArchiveOutcome second;
    // Two setups race on the same empty database. Both must report success though only one version
    // row may result, and second is read only after the join.
    std::thread other([&] { second = PgArchive(server_.AdminAddress(empty)).SetUp("kv4100"); });
    first = PgArchive(server_.AdminAddress(empty)).SetUp("kv4100");
    other.join();
    EXPECT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_TRUE(second.ok) << second.message.toStdString();
    EXPECT_EQ(server_.Value(empty, "SELECT count(*) || '/' || max(version) FROM kv4100_schema")
                  .toString(),
              QStringLiteral("1/%1").arg(PgArchive::SchemaVersion));
    // DISTINCT folds the owners of all tables into one text, so a single table with another owner
    // would add a second name after a comma.
    EXPECT_EQ(server_
                  .Value(empty,
                         "SELECT string_agg(DISTINCT tableowner, ',') FROM pg_tables WHERE"
                         " schemaname = 'public'")
                  .toString(),
              "kv4100_owner");
    EXPECT_FALSE(server_
                     .Value(empty,
                            "SELECT rolcanlogin FROM pg_roles WHERE rolname ="
                            " 'kv4100_owner'")
                     .toBool());
    // The same object that was refused above opens now: a refusal is not final and needs no new
    // archive object.
    ASSERT_TRUE(technician.Open().ok);
    ASSERT_TRUE(
        technician.MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut())
            .ok);

    // Imitates a database set up by a later version of the tool by raising the stored number
    // alone; the tables stay as they are.
    ASSERT_TRUE(server_.Sql(empty, "UPDATE kv4100_schema SET version = version + 1"));
    PgArchive archive(server_.Address(empty), "werkstatt-archiv");
    const ArchiveOutcome newer = archive.Open();
    EXPECT_FALSE(newer.ok);
    EXPECT_EQ(archive.Problem(), ServerProblem::SchemaNewer);
    EXPECT_TRUE(newer.message.contains("neueren Version des Programms"))
        << newer.message.toStdString();
    // The administrator's setup is no way back either: it must refuse the newer schema, and the
    // one read-out merged above must still be there.
    EXPECT_FALSE(PgArchive(server_.AdminAddress(empty)).SetUp("kv4100").ok);
    EXPECT_EQ(server_.Value(empty, "SELECT count(*) FROM readouts").toInt(), 1);
}

// A server of an earlier schema is refused by the technicians' tools until the administrator
// runs the setup again: the farms of version 2 become entries of the server's own, the counts
// and daily versions of version 3 stay what they were, read through the new tables.
TEST_F(PgArchiveTest, ServerOfAnEarlierSchemaIsUpgradedByTheSetup) {
    const QString database = server_.NewEmptyDatabase();
    // The second argument stops the setup at an earlier schema, here 2, so that rows can be
    // planted in its tables and the later setups have something to carry over.
    ASSERT_TRUE(PgArchive(server_.AdminAddress(database)).SetUp("kv4100", 2).ok);
    QString error;
    ASSERT_TRUE(server_.Sql(database,
                            "INSERT INTO farms VALUES ('4711', 'Hof Lindenau',"
                            " '2024-03-08T10:00:00Z'), ('4712', 'Hof Sonnenwiese',"
                            " '2024-03-01T10:00:00Z')",
                            &error))
        << error.toStdString();
    PgArchive technician(server_.Address(database), "werkstatt-archiv");
    const ArchiveOutcome refused = technician.Open();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(technician.Problem(), ServerProblem::SchemaOlder);
    EXPECT_TRUE(refused.message.contains("archive server setup")) << refused.message.toStdString();

    // Goes by way of version 3, because the rows that follow belong in that version's tables. The
    // farms planted in version 2 pass through both upgrades.
    ASSERT_TRUE(PgArchive(server_.AdminAddress(database)).SetUp("kv4100", 3).ok);
    // The planted figures agree with each other: 4 and 3 castrations make the machine's 7, the
    // channels 1 + 2 + 1 and 3 + 0 + 0 make the days' 4 and 3, and two daily records match its 2.
    // The bodies a, b and c mark each version so that it can be recognised afterwards.
    ASSERT_TRUE(server_.Sql(
        database,
        "INSERT INTO machines VALUES ('4711', '2024-03-01', '2024-03-02', 7, 2);"
        " INSERT INTO castration_days VALUES ('4711', '2024-03-01', 4, 1, 2, 1), ('4711',"
        " '2024-03-02', 3, 3, 0, 0); INSERT INTO daily VALUES ('4711', '2024-03-01', 1, 10, 4,"
        " true, 'a', 1), ('4711', '2024-03-02', 2, 13, 3, true, 'b', 1); INSERT INTO"
        " daily_replaced VALUES ('4711', '2024-03-01', 2, 1, 10, 5, true, 'c')",
        &error))
        << error.toStdString();
    const ArchiveOutcome upgraded = PgArchive(server_.AdminAddress(database)).SetUp("kv4100");
    ASSERT_TRUE(upgraded.ok) << upgraded.message.toStdString();

    ASSERT_TRUE(technician.Open().ok);
    EXPECT_EQ(technician.Farm("4711"), "Hof Lindenau");
    EXPECT_EQ(technician.Farm("4712"), "Hof Sonnenwiese");
    // One machine though two farms are named: 4712 has a farm but no records, and a farm alone
    // makes no machine.
    ASSERT_EQ(technician.Machines().size(), 1u);
    EXPECT_EQ(technician.Machines()[0].castrations, 7);
    EXPECT_EQ(technician.Machines()[0].last, QDate(2024, 3, 2));
    EXPECT_EQ(server_
                  .Value(database,
                         "SELECT string_agg(datum || ':' || castrations, ' ' ORDER"
                         " BY datum) FROM castration_days")
                  .toString(),
              "2024-03-01:4 2024-03-02:3");
    // The standing versions must still be a and b, with c only among the replaced ones. For plain
    // letters the escape encoding gives back the letter.
    EXPECT_EQ(server_
                  .Value(database,
                         "SELECT string_agg(datum || ':' || encode(body, 'escape'),"
                         " ' ' ORDER BY datum) FROM daily")
                  .toString(),
              "2024-03-01:a 2024-03-02:b");
    EXPECT_EQ(server_
                  .Value(database,
                         "SELECT string_agg(encode(body, 'escape'), ' ') FROM"
                         " daily_replaced")
                  .toString(),
              "c");
    // From here on the upgraded schema is written to: a new farm name must win over the one
    // carried over.
    ASSERT_TRUE(technician.SetFarm("4711", "Hof Birkenhain").ok);
    EXPECT_EQ(technician.Farm("4711"), "Hof Birkenhain");
    ASSERT_TRUE(technician
                    .AddComplications("4711", {FirstDay,
                                               {},
                                               "Anna Muster",
                                               "SK-0815",
                                               "anna",
                                               "werkstatt",
                                               QDateTime(FirstDay, QTime(18, 0))})
                    .ok);
    EXPECT_EQ(technician.Complications("4711", FirstDay, FirstDay).size(), 1u);
    const UnreadableRecord unreadable{51, QByteArray(24, '\x11'), FirstDay.addDays(1), 51, false};
    // Uses a machine of its own, because the rows planted for 4711 came without read-outs. Here
    // the chain starts in the upgraded schema and can be checked from its first link.
    ASSERT_TRUE(technician
                    .MergeCastrations("4713", CastrationRun(1, 50, FirstDay, 40), WorkshopReadOut(),
                                      {unreadable})
                    .ok);
    EXPECT_EQ(
        technician.Unreadable("4713", FirstDay, FirstDay.addDays(5)),
        (std::vector<ArchivedUnreadable>{{ReadOutLog::Castrations, 51, FirstDay.addDays(1)}}));
    EXPECT_TRUE(CheckChain(technician, "4713").Intact());
}

// Why a connection cannot be had, in plain words: the server down, the name unknown, the wrong
// or no password, the database unknown, the user not let in.
TEST_F(PgArchiveTest, ConnectFailuresSayWhy) {
    // Sent apart from the REVOKE, because PostgreSQL does not run CREATE DATABASE inside a
    // transaction, and several statements sent as one string count as one.
    ASSERT_TRUE(
        server_.Sql("postgres", QStringLiteral("CREATE DATABASE %1_closed").arg(database_)));
    // PostgreSQL lets PUBLIC connect to a new database by default, so this is what shuts anna out.
    ASSERT_TRUE(server_.Sql("postgres", QStringLiteral("REVOKE CONNECT ON DATABASE %1_closed FROM"
                                                       " PUBLIC")
                                            .arg(database_)));
    const QByteArray passFile = qgetenv("PGPASSFILE");
    QTemporaryDir dir;
    // address is a function so that each address is made when its case runs; the unused port in
    // particular is looked for just before it is tried.
    const struct {
        const char* what;
        std::function<ServerAddress()> address;
        const char* password;  // PGPASSWORD; nullptr: none
        const char* passFile;  // PGPASSFILE; nullptr: the server's
        ServerProblem problem;
        const char* says;
    } cases[] = {
        {"server down",
         [&] {
             ServerAddress a = server_.Address(database_);
             a.port = test::UnusedPort();
             return a;
         },
         nullptr, nullptr, ServerProblem::NoServer, "läuft kein Datenbankserver"},
        {"host unknown",
         [&] {
             ServerAddress a = server_.Address(database_);
             // The top-level domain invalid is reserved and resolves nowhere, so no real host can
             // answer to this name.
             a.host = "kv4100-archiv.invalid";
             return a;
         },
         nullptr, nullptr, ServerProblem::HostUnknown, "den Rechner kv4100-archiv.invalid gibt es"},
        {"wrong password", [&] { return server_.Address(database_); }, "falsch", nullptr,
         ServerProblem::WrongPassword, "falsches Kennwort für anna"},
        {"no password", [&] { return server_.Address(database_); }, nullptr, "/nonexistent",
         ServerProblem::NoPassword, "kein Kennwort für anna in ~/.pgpass oder PGPASSWORD"},
        {"unknown database", [&] { return server_.Address("praxis_gibt_es_nicht"); }, nullptr,
         nullptr, ServerProblem::UnknownDatabase,
         "die Datenbank praxis_gibt_es_nicht gibt es auf 127.0.0.1 nicht"},
        {"not let in", [&] { return server_.Address(database_ + "_closed"); }, nullptr, nullptr,
         ServerProblem::NotAllowed, "der Server lässt anna nicht an die Datenbank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.password) {
            // libpq prefers PGPASSWORD to the password file, so the wrong password is used
            // whatever the file holds.
            qputenv("PGPASSWORD", c.password);
        }
        if (c.passFile) {
            // With no password file to read and no PGPASSWORD there is nothing to send, which must
            // be reported differently from a wrong password.
            qputenv("PGPASSFILE", c.passFile);
        }
        PgArchive archive(c.address(), "werkstatt-archiv");
        const ArchiveOutcome opened = archive.Open();
        // Both variables are put back before anything is checked, so the next case starts from the
        // same environment.
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", passFile);
        EXPECT_FALSE(opened.ok);
        // The problem code and the wording are checked separately, and of the message only the
        // telling part, so the text around it may change.
        EXPECT_EQ(archive.Problem(), c.problem) << opened.message.toStdString();
        EXPECT_TRUE(opened.message.contains(QString::fromUtf8(c.says)))
            << opened.message.toStdString();
        EXPECT_FALSE(archive.IsOpen());
    }
}

}  // namespace
}  // namespace kv4100
