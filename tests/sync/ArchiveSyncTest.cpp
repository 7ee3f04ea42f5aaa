#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "PdfText.h"
#include "PgTestServer.h"
#include "archive/ArchiveDays.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"
#include "report/ArchiveReport.h"
#include "report/ReportPages.h"
#include "server/PgArchive.h"
#include "sync/ArchiveSync.h"
#include "sync/ServerSync.h"

namespace kv4100 {

// Failures name a snapshot by when, where and its first value.
void PrintTo(const ParamSnapshot& s, std::ostream* out) {
    *out << s.serial.toStdString() << " "
         << s.taken.pcTime.toString(Qt::ISODateWithMs).toStdString() << " "
         << s.taken.computer.toStdString() << " " << s.raw[0];
}

namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::PgTestServer;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

ReadOut LaptopReadOut(const QString& computer, const QString& user, QDateTime pcTime,
                      ReadOutLog log = ReadOutLog::Castrations) {
    ReadOut r = WorkshopReadOut(log, pcTime);
    r.computer = computer;
    r.user = user;
    return r;
}

QDateTime At(int day, int hour) {
    return QDateTime(FirstDay.addDays(day), QTime(hour, 0), Qt::OffsetFromUTC, 3600);
}

SyncReport SyncWith(const ServerAddress& address, SqliteArchive& laptop, bool allMachines = false,
                    const ArchiveSync::Progress& progress = {}) {
    return SyncWithServer(address, laptop, allMachines, progress);
}

int64_t Count(const PgTestServer& server, const QString& database, const QString& sql) {
    return server.Value(database, sql).toLongLong();
}

// Changes a laptop's archive file by hand, past the tool.
bool ByHand(const SqliteArchive& laptop, const char* sql) {
    bool done = false;
    {
        QSqlDatabase hand = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "hand");
        hand.setDatabaseName(laptop.Location());
        done = hand.open() && QSqlQuery(hand).exec(QString::fromUtf8(sql));
        hand.close();
    }
    QSqlDatabase::removeDatabase("hand");
    return done;
}

// Two laptops of a practice, each with its own archive, and the practice's server.
class ArchiveSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.Failure().toStdString();
        database_ = server_.NewDatabase();
        ASSERT_TRUE(laptopA_.Open().ok);
        ASSERT_TRUE(laptopB_.Open().ok);
    }

    SyncReport Sync(SqliteArchive& laptop, bool allMachines = false,
                    const ArchiveSync::Progress& progress = {}) {
        return SyncWith(server_.Address(database_), laptop, allMachines, progress);
    }

    PgTestServer& server_ = PgTestServer::Shared();
    QString database_;
    QTemporaryDir dir_;
    SqliteArchive laptopA_{dir_.filePath("laptop-a.sqlite")};
    SqliteArchive laptopB_{dir_.filePath("laptop-b.sqlite")};
};

void ExpectIntact(ArchiveStore& store, const QString& serial, size_t chains) {
    const ChainCheck check = CheckChain(store, serial);
    EXPECT_TRUE(check.Intact()) << ChainCheckLines(
                                       check,
                                       [](const QDateTime& t) { return t.toString(Qt::ISODate); })
                                       .join('\n')
                                       .toStdString();
    EXPECT_EQ(check.chains.size(), chains);
}

// Laptop A reads machine 41007's ring on Monday, laptop B on Friday after 1200 more castrations,
// before either has the other's records; B also reads machine 5, which A never saw. After both
// have synced the server holds the union, each record once, and both chains verify there and on
// each laptop.
TEST_F(ArchiveSyncTest, TwoLaptopsEndUpAsOneArchiveEachRecordOnce) {
    laptopA_.MergeCastrations("41007", CastrationRun(1, 4000, FirstDay, 40, 3),
                              LaptopReadOut("laptop-a", "anna", At(100, 9)));
    laptopA_.MergeDaily("41007",
                        {ArchivableDay(1, FirstDay, 100, 40, true),
                         ArchivableDay(2, FirstDay.addDays(1), 140, 0, false)},
                        LaptopReadOut("laptop-a", "anna", At(100, 9), ReadOutLog::Daily));
    laptopB_.MergeCastrations("41007", CastrationRun(1201, 4000, FirstDay.addDays(30), 40, 3),
                              LaptopReadOut("laptop-b", "ben", At(104, 15)));
    laptopB_.MergeDaily("41007",
                        {ArchivableDay(2, FirstDay.addDays(1), 140, 40, true),
                         ArchivableDay(3, FirstDay.addDays(2), 180, 40, true)},
                        LaptopReadOut("laptop-b", "ben", At(104, 15), ReadOutLog::Daily));
    laptopB_.MergeCastrations("5", CastrationRun(1, 30, FirstDay, 30),
                              LaptopReadOut("laptop-b", "ben", At(104, 16)));

    const SyncReport a = Sync(laptopA_);
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_EQ(a.readOutsSent, 2);
    EXPECT_EQ(a.pending.readOuts, 0);
    const SyncReport b = Sync(laptopB_);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_EQ(b.readOutsSent, 3);
    EXPECT_EQ(b.readOutsReceived, 2);  // A's, for 41007
    const SyncReport again = Sync(laptopA_);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.readOutsReceived, 2);  // B's of 41007; machine 5 is not A's
    EXPECT_TRUE(a.refused.isEmpty() && b.refused.isEmpty() && again.refused.isEmpty());

    PgArchive server(server_.Address(database_));
    ASSERT_TRUE(server.Open().ok);
    const std::vector<ArchivedMachine> machines = server.Machines();
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].serial, "41007");
    EXPECT_EQ(machines[0].castrations, 5200);
    EXPECT_EQ(machines[0].daily, 3);
    EXPECT_EQ(machines[1].serial, "5");
    EXPECT_EQ(Count(server_, database_, "SELECT count(*) FROM castrations"), 5230);
    EXPECT_EQ(Count(server_, database_,
                    "SELECT count(*) FROM (SELECT DISTINCT serial, datumzeit, nummer, kanal"
                    " FROM castrations) AS c"),
              5230);
    // B's read-out added 2800 records A had stored first: its claims keep them for its chain.
    EXPECT_EQ(Count(server_, database_, "SELECT count(*) FROM castration_claims"), 2800);
    ExpectIntact(server, "41007", 2);
    ExpectIntact(server, "5", 1);

    // A holds the same days as the server for the machine both read, and B's chain beside its
    // own; machine 5 stays B's until A asks for every machine.
    const QDate from = FirstDay;
    const QDate to = FirstDay.addDays(200);
    const auto serverDays = ArchiveDays(server, "41007", from, to);
    for (SqliteArchive* laptop : {&laptopA_, &laptopB_}) {
        const auto days = ArchiveDays(*laptop, "41007", from, to);
        ASSERT_EQ(days.size(), serverDays.size());
        for (size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i].date, serverDays[i].date);
            EXPECT_EQ(days[i].castrations, serverDays[i].castrations);
            EXPECT_EQ(days[i].daily, serverDays[i].daily) << days[i].date.toString().toStdString();
        }
        ExpectIntact(*laptop, "41007", 2);
    }
    // The day both read stands with B's later, known count everywhere.
    ASSERT_TRUE(laptopA_.Daily("41007", FirstDay.addDays(1)));
    EXPECT_EQ(laptopA_.Daily("41007", FirstDay.addDays(1))->Anzahl, 40);
    EXPECT_EQ(laptopA_.Machines().size(), 1u);
    const SyncReport all = Sync(laptopA_, true);
    EXPECT_EQ(all.readOutsReceived, 1);
    EXPECT_EQ(laptopA_.Machines().size(), 2u);
    ExpectIntact(laptopA_, "5", 1);

    // Once everything is everywhere, a sync moves nothing.
    for (SqliteArchive* laptop : {&laptopA_, &laptopB_}) {
        const SyncReport idle = Sync(*laptop, true);
        EXPECT_TRUE(idle.ok);
        EXPECT_EQ(
            idle.readOutsSent + idle.readOutsReceived + idle.entriesSent + idle.entriesReceived, 0);
    }
    EXPECT_EQ(Count(server_, database_, "SELECT count(*) FROM readouts"), 5);
}

// A laptop in a barn: three downloads while the server cannot be reached. Each is archived,
// the laptop counts what waits, and once the server is there they all go up.
TEST_F(ArchiveSyncTest, OfflineLaptopKeepsWorkingAndCatchesUp) {
    ASSERT_TRUE(Sync(laptopA_).ok);  // the server is known, and empty
    ServerAddress unplugged = server_.Address(database_);
    unplugged.port = test::UnusedPort();
    for (int visit = 0; visit < 3; ++visit) {
        const ArchiveOutcome merged = laptopA_.MergeCastrations(
            "41007", CastrationRun(1 + 100 * visit, 100, FirstDay.addDays(10 * visit), 40),
            LaptopReadOut("laptop-a", "anna", At(10 * visit, 9)));
        ASSERT_TRUE(merged.ok) << merged.message.toStdString();
        const SyncReport offline = SyncWith(unplugged, laptopA_);
        EXPECT_FALSE(offline.ok);
        EXPECT_EQ(offline.problem, ServerProblem::NoServer);
        EXPECT_EQ(offline.pending.readOuts, visit + 1);
    }
    laptopA_.AddNote("41007", {FirstDay, "Ferkel 12 nachbeatmet", "anna", "laptop-a", At(0, 17)});
    PendingCount pending;
    ASSERT_TRUE(laptopA_.Pending(pending).ok);
    EXPECT_EQ(pending.readOuts, 3);
    EXPECT_EQ(pending.notes, 1);

    const SyncReport online = Sync(laptopA_);
    ASSERT_TRUE(online.ok) << online.message.toStdString();
    EXPECT_EQ(online.readOutsSent, 3);
    EXPECT_EQ(online.entriesSent, 1);
    EXPECT_EQ(online.pending.readOuts, 0);
    EXPECT_EQ(online.pending.notes, 0);
    PgArchive server(server_.Address(database_));
    ASSERT_TRUE(server.Open().ok);
    EXPECT_EQ(server.Machines().at(0).castrations, 300);
    EXPECT_EQ(server.Notes("41007", FirstDay, FirstDay).size(), 1u);
    ExpectIntact(server, "41007", 1);
}

// What waits is counted against the archive the laptop last exchanged with: a laptop pointed at
// another server (or at one for the first time) has everything of its archive to send there,
// the read-outs it brought from the first server too, and says so while the new one is down.
TEST_F(ArchiveSyncTest, WhatWaitsIsCountedForTheServerTheLaptopIsPointedAt) {
    laptopA_.MergeCastrations("41007", CastrationRun(1, 100, FirstDay, 40),
                              LaptopReadOut("laptop-a", "anna", At(1, 9)));
    laptopB_.MergeCastrations("41007", CastrationRun(101, 100, FirstDay.addDays(3), 40),
                              LaptopReadOut("laptop-b", "ben", At(4, 9)));
    ASSERT_TRUE(Sync(laptopB_).ok);
    const SyncReport first = Sync(laptopA_);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.readOutsReceived, 1);
    EXPECT_EQ(first.pending.readOuts, 0);
    laptopA_.MergeCastrations("41007", CastrationRun(201, 10, FirstDay.addDays(6), 40),
                              LaptopReadOut("laptop-a", "anna", At(7, 9)));

    // The same server down: one read-out waits.
    ServerAddress down = server_.Address(database_);
    down.port = test::UnusedPort();
    EXPECT_EQ(SyncWith(down, laptopA_).pending.readOuts, 1);
    // Another archive, down: all three wait for it, and all three go there once it is up.
    ServerAddress other = server_.Address(server_.NewDatabase());
    ServerAddress otherDown = other;
    otherDown.port = down.port;
    EXPECT_EQ(SyncWith(otherDown, laptopA_).pending.readOuts, 3);
    const SyncReport moved = SyncWith(other, laptopA_);
    ASSERT_TRUE(moved.ok) << moved.message.toStdString();
    EXPECT_EQ(moved.readOutsSent, 3);
    EXPECT_EQ(moved.pending.readOuts, 0);
}

// A laptop whose archive was copied to another: both go on with the same chain, and the server
// takes only the first that arrives. The other's read-out is refused with a reason; its other
// machines still go up.
TEST_F(ArchiveSyncTest, CopiedArchiveIsRefusedNotMixedIn) {
    laptopA_.MergeCastrations("41007", CastrationRun(1, 100, FirstDay, 40),
                              LaptopReadOut("laptop-a", "anna", At(1, 9)));
    // The file and its journal, as a copy of the user's data folder takes them.
    const QString copy = dir_.filePath("copied.sqlite");
    ASSERT_TRUE(QFile::copy(laptopA_.Location(), copy));
    QFile::copy(laptopA_.Location() + "-wal", copy + "-wal");
    SqliteArchive copied(copy);
    ASSERT_TRUE(copied.Open().ok);
    EXPECT_EQ(copied.Origin(), laptopA_.Origin());
    laptopA_.MergeCastrations("41007", CastrationRun(101, 100, FirstDay.addDays(3), 40),
                              LaptopReadOut("laptop-a", "anna", At(5, 9)));
    copied.MergeCastrations("41007", CastrationRun(201, 100, FirstDay.addDays(6), 40),
                            LaptopReadOut("laptop-c", "carl", At(8, 9)));
    copied.MergeCastrations("5", CastrationRun(1, 10, FirstDay, 40),
                            LaptopReadOut("laptop-c", "carl", At(8, 10)));
    ASSERT_TRUE(Sync(laptopA_).ok);
    const SyncReport refused = Sync(copied);
    EXPECT_TRUE(refused.ok);
    ASSERT_EQ(refused.refused.size(), 1);
    EXPECT_TRUE(refused.refused[0].startsWith("Auslesung Nr. 2 von Gerät 41007 (Rechner laptop-c)"))
        << refused.refused[0].toStdString();
    EXPECT_TRUE(refused.refused[0].contains("kopiert")) << refused.refused[0].toStdString();
    PgArchive server(server_.Address(database_));
    ASSERT_TRUE(server.Open().ok);
    EXPECT_EQ(server.Machines().at(0).castrations, 200);
    ASSERT_EQ(server.Machines().size(), 2u);
    ExpectIntact(server, "41007", 1);
}

// A record changed by hand in the laptop's archive: its read-out no longer matches its link, and
// the server does not take it, nor what follows it in the chain.
TEST_F(ArchiveSyncTest, ReadOutChangedByHandIsNotTaken) {
    for (int visit = 0; visit < 2; ++visit) {
        laptopA_.MergeCastrations("41007",
                                  CastrationRun(1 + 50 * visit, 50, FirstDay.addDays(visit), 40),
                                  LaptopReadOut("laptop-a", "anna", At(visit, 9)));
    }
    ASSERT_TRUE(ByHand(laptopA_, "UPDATE castrations SET kanal = 3 WHERE nummer = 60"));
    const SyncReport report = Sync(laptopA_);
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.readOutsSent, 1);
    ASSERT_EQ(report.refused.size(), 1);
    EXPECT_TRUE(report.refused[0].contains("passen nicht zu ihrer Prüfsumme"))
        << report.refused[0].toStdString();
    EXPECT_EQ(report.pending.readOuts, 1);
}

// The report names the server as the witness of its newest read-out: when the server took it,
// by its own clock, and the role that sent it. A laptop that never synced prints no such line; a
// laptop that took the read-out from the server prints the same; and a laptop without the
// server's word on what it synced before it kept it gets it with its next sync.
TEST_F(ArchiveSyncTest, ReportNamesWhenTheServerTookItsNewestReadOut) {
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << test::NoPdfText;
    }
    for (int visit = 0; visit < 2; ++visit) {
        laptopA_.MergeCastrations("41007",
                                  CastrationRun(1 + 40 * visit, 40, FirstDay.addDays(visit), 40),
                                  LaptopReadOut("laptop-a", "anna", At(visit, 18)));
    }
    const auto reportText = [&](SqliteArchive& laptop) {
        const QString pdf = dir_.filePath("nachweis.pdf");
        QString error;
        const ArchiveReportData data = GatherArchiveReport(
            laptop, laptop.Machines().at(0), QString(), FirstDay, FirstDay.addDays(1), At(3, 12));
        EXPECT_TRUE(WriteArchiveReportPdf(pdf, data, QLocale(QLocale::German), &error))
            << error.toStdString();
        return test::PdfText(pdf).simplified();
    };
    EXPECT_FALSE(reportText(laptopA_).contains("Archiv-Server"));

    ASSERT_TRUE(Sync(laptopA_).ok);
    PgArchive server(server_.Address(database_));
    ASSERT_TRUE(server.Open().ok);
    const ArchivedReadOut newest = server.ReadOuts("41007").at(1);
    ASSERT_TRUE(newest.received.isValid());
    const QString line = "Auslesung Nr. 2: beim Archiv-Server eingegangen am " +
                         ReportTimeText(newest.received.toLocalTime(), QLocale(QLocale::German)) +
                         " (Rolle anna)";
    EXPECT_TRUE(reportText(laptopA_).contains(line)) << reportText(laptopA_).toStdString();

    // Ben's laptop takes the read-outs: the server's word on them is still that anna sent them.
    ASSERT_TRUE(SyncWith(server_.Address(database_, "ben"), laptopB_, true).ok);
    EXPECT_TRUE(reportText(laptopB_).contains(line));

    ASSERT_TRUE(ByHand(laptopA_, "DELETE FROM server_receipts"));
    EXPECT_FALSE(reportText(laptopA_).contains("Archiv-Server"));
    const SyncReport idle = Sync(laptopA_);
    ASSERT_TRUE(idle.ok) << idle.message.toStdString();
    EXPECT_EQ(idle.readOutsSent, 0);
    EXPECT_TRUE(reportText(laptopA_).contains(line));
}

// Notes, farms and handovers of both laptops end up on both: the note written last stands, the
// farm that reached the server last stands, and a handover from one laptop starts the other's
// next report.
TEST_F(ArchiveSyncTest, NotesFarmsAndHandoversTravelAndTheNewestStands) {
    laptopA_.MergeCastrations("41007", CastrationRun(1, 400, FirstDay, 40),
                              LaptopReadOut("laptop-a", "anna", At(10, 9)));
    ASSERT_TRUE(Sync(laptopA_).ok);
    ASSERT_TRUE(Sync(laptopB_, true).ok);
    laptopA_.AddNote("41007", {FirstDay, "Ferkel 12 nachbeatmet", "anna", "laptop-a", At(11, 9)});
    laptopB_.AddNote("41007",
                     {FirstDay, "Ferkel 12 nachbeatmet, erholt", "ben", "laptop-b", At(11, 10)});
    laptopB_.AddNote("41007",
                     {FirstDay.addDays(1), "Gerät gereinigt", "ben", "laptop-b", At(11, 10)});
    // Entered on both before either syncs: B's reaches the server first, A's after it.
    laptopB_.SetFarm("41007", "Hof Lindenau");
    laptopA_.SetFarm("41007", "Hof Sonnenwiese");
    Handover h{"41007",
               "Hof Lindenau",
               FirstDay,
               FirstDay.addDays(4),
               At(11, 12),
               "ben",
               "laptop-b",
               1,
               laptopB_.ReadOuts("41007").at(0).link,
               laptopA_.Origin()};
    ASSERT_TRUE(laptopB_.AddHandover(h).ok);
    // B first, then A: A's note came later to the server but was written earlier.
    for (SqliteArchive* laptop : {&laptopB_, &laptopA_, &laptopB_}) {
        const SyncReport report = Sync(*laptop);
        ASSERT_TRUE(report.ok) << report.message.toStdString();
    }
    PgArchive server(server_.Address(database_));
    ASSERT_TRUE(server.Open().ok);
    for (ArchiveStore* store :
         std::initializer_list<ArchiveStore*>{&laptopA_, &laptopB_, &server}) {
        const std::vector<DayNote> notes = store->Notes("41007", FirstDay, FirstDay.addDays(1));
        ASSERT_EQ(notes.size(), 2u) << store->Location().toStdString();
        EXPECT_EQ(notes[0].text, "Ferkel 12 nachbeatmet, erholt");
        EXPECT_EQ(notes[0].user, "ben");
        EXPECT_EQ(notes[1].text, "Gerät gereinigt");
        EXPECT_EQ(store->Farm("41007"), "Hof Sonnenwiese") << store->Location().toStdString();
        const auto handover = store->LastHandover("41007", "Hof Lindenau");
        ASSERT_TRUE(handover) << store->Location().toStdString();
        EXPECT_EQ(handover->to, FirstDay.addDays(4));
        EXPECT_EQ(handover->link, h.link);
        EXPECT_EQ(
            ReportStart(*store, store->Machines().at(0), "Hof Lindenau", FirstDay.addDays(100)),
            FirstDay.addDays(5));
    }
    EXPECT_EQ(Count(server_, database_, "SELECT count(*) FROM notes"), 3);

    // Entered on both in the same second: every store settles on the one the server took last.
    laptopA_.SetFarm("41007", "Hof Birkenhain");
    laptopB_.SetFarm("41007", "Hof Eichengrund");
    for (SqliteArchive* laptop : {&laptopA_, &laptopB_, &laptopA_}) {
        ASSERT_TRUE(Sync(*laptop).ok);
    }
    EXPECT_EQ(laptopA_.Farm("41007"), "Hof Eichengrund");
    EXPECT_EQ(laptopB_.Farm("41007"), "Hof Eichengrund");
    EXPECT_EQ(server.Farm("41007"), "Hof Eichengrund");
}

// Rows an administrator removed past the guard are found by the next sync, by device and
// read-out, and --repair sends them again; a record the server holds with other bytes is named
// and left as it is.
TEST_F(ArchiveSyncTest, SyncFindsWhatTheServerLostAndRepairMendsIt) {
    for (int visit = 0; visit < 3; ++visit) {
        laptopA_.MergeCastrations(
            "41007", CastrationRun(1 + 100 * visit, 100, FirstDay.addDays(10 * visit), 40, 3),
            LaptopReadOut("laptop-a", "anna", At(10 * visit, 9)));
    }
    laptopA_.MergeDaily("41007",
                        {ArchivableDay(1, FirstDay, 100, 40, true),
                         ArchivableDay(2, FirstDay.addDays(1), 140, 40, true)},
                        LaptopReadOut("laptop-a", "anna", At(30, 9), ReadOutLog::Daily));
    const SyncReport first = Sync(laptopA_);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_TRUE(first.differences.isEmpty()) << first.differences.join('\n').toStdString();

    QString error;
    ASSERT_TRUE(server_.SqlPastGuard(
        database_,
        "DELETE FROM castrations WHERE nummer BETWEEN 201 AND 205; DELETE FROM daily_versions"
        " WHERE datum = '2024-03-02'",
        &error))
        << error.toStdString();
    const SyncReport found = Sync(laptopA_);
    ASSERT_TRUE(found.ok) << found.message.toStdString();
    EXPECT_EQ(found.differences,
              QStringList({"Gerät 41007, Auslesung Nr. 3: 5 Kastrationen fehlen dort",
                           "Gerät 41007, Auslesung Nr. 4: 1 Tagesaufzeichnung fehlt dort"}));
    EXPECT_EQ(SyncStatusText(found, server_.Address(database_)),
              "Archiv-Server weicht ab: Gerät 41007, Auslesung Nr. 3: 5 Kastrationen fehlen dort"
              " (und 1 weitere Auslesung)");

    ASSERT_TRUE(server_.SqlPastGuard(
        database_, "UPDATE castrations SET body = '\\x00' WHERE nummer = 150", &error))
        << error.toStdString();
    const SyncReport repaired =
        SyncWithServer(server_.Address(database_), laptopA_, false, {}, true);
    ASSERT_TRUE(repaired.ok) << repaired.message.toStdString();
    EXPECT_EQ(repaired.differences,
              QStringList({"Gerät 41007, Auslesung Nr. 2: Kastration Nr. 150 hält der Server mit"
                           " anderen Bytes; sie bleibt, wie sie ist"}));
    EXPECT_EQ(Count(server_, database_, "SELECT count(*) FROM castrations"), 300);
    EXPECT_EQ(Count(server_, database_, "SELECT count(*) FROM daily"), 2);
    EXPECT_EQ(Count(server_, database_, "SELECT length(body) FROM castrations WHERE nummer = 150"),
              1);
}

// The server digests every machine's chains at once: a loss is named for the machine and the
// read-out it struck, whatever other machines and other laptops' chains of the same machine hold.
TEST_F(ArchiveSyncTest, LossIsNamedForItsMachineAmongMany) {
    for (const char* serial : {"41007", "41008", "41009"}) {
        laptopA_.MergeCastrations(serial, CastrationRun(1, 50, FirstDay, 40, 3),
                                  LaptopReadOut("laptop-a", "anna", At(1, 9)));
    }
    laptopB_.MergeCastrations("41008", CastrationRun(1001, 50, FirstDay.addDays(20), 40, 3),
                              LaptopReadOut("laptop-b", "bernd", At(21, 9)));
    ASSERT_TRUE(Sync(laptopA_).differences.isEmpty());
    ASSERT_TRUE(Sync(laptopB_).differences.isEmpty());

    QString error;
    ASSERT_TRUE(server_.SqlPastGuard(
        database_, "DELETE FROM castrations WHERE serial = '41008' AND nummer IN (7, 8, 1007)",
        &error))
        << error.toStdString();
    EXPECT_EQ(Sync(laptopA_).differences,
              QStringList({"Gerät 41008, Auslesung Nr. 1: 2 Kastrationen fehlen dort"}));
    // The second laptop holds the first one's read-out too since their first syncs.
    QStringList fromB = Sync(laptopB_).differences;
    fromB.sort();
    EXPECT_EQ(fromB, QStringList({"Gerät 41008, Auslesung Nr. 1: 1 Kastration fehlt dort",
                                  "Gerät 41008, Auslesung Nr. 1: 2 Kastrationen fehlen dort"}));
}

// A server brought back from an older backup lacks the newest read-outs: the next sync sends
// them again, and then nothing differs.
TEST_F(ArchiveSyncTest, ServerRestoredFromAnOlderBackupIsFilledUpAgain) {
    for (int visit = 0; visit < 4; ++visit) {
        laptopA_.MergeCastrations(
            "41007", CastrationRun(1 + 100 * visit, 100, FirstDay.addDays(10 * visit), 40, 3),
            LaptopReadOut("laptop-a", "anna", At(10 * visit, 9)));
    }
    ASSERT_TRUE(Sync(laptopA_).ok);
    // As the backup of the day after the second read-out holds it: the later ones and all they
    // added are gone.
    QString error;
    ASSERT_TRUE(server_.SqlPastGuard(
        database_,
        "DELETE FROM castrations WHERE readout IN (SELECT id FROM readouts WHERE sequence > 2);"
        " DELETE FROM castration_day_counts WHERE datum >= '2024-03-21'; DELETE FROM"
        " machine_counts WHERE last >= '2024-03-21'; DELETE FROM readouts WHERE sequence > 2",
        &error))
        << error.toStdString();
    const SyncReport refilled = Sync(laptopA_);
    ASSERT_TRUE(refilled.ok) << refilled.message.toStdString();
    EXPECT_EQ(refilled.readOutsSent, 2);
    EXPECT_TRUE(refilled.differences.isEmpty()) << refilled.differences.join('\n').toStdString();
    EXPECT_EQ(Count(server_, database_, "SELECT count(*) FROM castrations"), 400);
    PgArchive server(server_.Address(database_));
    ASSERT_TRUE(server.Open().ok);
    ExpectIntact(server, "41007", 1);
}

// A farm dated in the future, put on the server by hand or entered on a laptop whose clock runs
// ahead, replaces nothing: the server does not take such an entry, a laptop does not take one
// from the server, and the sync says so. A farm entered now stands everywhere after the syncs.
TEST_F(ArchiveSyncTest, FarmDatedInTheFutureReplacesNothing) {
    laptopA_.MergeCastrations("41007", CastrationRun(1, 40, FirstDay, 40),
                              LaptopReadOut("laptop-a", "anna", At(1, 9)));
    ASSERT_TRUE(laptopA_.SetFarm("41007", "Hof Lindenau").ok);
    ASSERT_TRUE(Sync(laptopA_).ok);
    ASSERT_TRUE(Sync(laptopB_, true).ok);
    ASSERT_TRUE(server_.Sql(database_,
                            "INSERT INTO farm_entries (serial, farm, entered, origin,"
                            " origin_number) VALUES ('41007', 'Hof Zukunft',"
                            " '9999-12-31T00:00:00Z', 'psql', 1)"));
    ASSERT_TRUE(ByHand(laptopB_,
                       "INSERT INTO farm_entries (serial, farm, entered, origin, origin_number)"
                       " VALUES ('41007', 'Hof Morgen', '2099-01-01T08:00:00Z', '', 1)"));
    EXPECT_EQ(laptopB_.Farm("41007"), "Hof Lindenau");

    SyncReport report = Sync(laptopA_);
    EXPECT_TRUE(report.ok) << report.message.toStdString();
    EXPECT_TRUE(report.refused.isEmpty()) << report.refused.join(u'\n').toStdString();
    report = Sync(laptopB_);
    EXPECT_TRUE(report.ok) << report.message.toStdString();
    ASSERT_EQ(report.refused.size(), 1);
    EXPECT_TRUE(report.refused[0].startsWith(
        "Betrieb \"Hof Morgen\" für Gerät 41007 nicht übernommen: eingetragen am 2099-01-01 "
        "08:00:00 UTC; der Archiv-Server "))
        << report.refused[0].toStdString();
    PgArchive server(server_.Address(database_));
    ASSERT_TRUE(server.Open().ok);
    for (ArchiveStore* store :
         std::initializer_list<ArchiveStore*>{&laptopA_, &laptopB_, &server}) {
        EXPECT_EQ(store->Farm("41007"), "Hof Lindenau") << store->Location().toStdString();
    }

    ASSERT_TRUE(laptopB_.SetFarm("41007", "Hof Sonnenwiese").ok);
    for (SqliteArchive* laptop : {&laptopB_, &laptopA_}) {
        ASSERT_TRUE(Sync(*laptop).ok);
    }
    for (ArchiveStore* store :
         std::initializer_list<ArchiveStore*>{&laptopA_, &laptopB_, &server}) {
        EXPECT_EQ(store->Farm("41007"), "Hof Sonnenwiese") << store->Location().toStdString();
    }
}

// What names a machine is the digits of its parameter 31. A "machine" that anyone with the
// server's password put there under another name is not taken, and the sync says so once.
TEST_F(ArchiveSyncTest, MachineWhoseSerialIsNoSerialNumberIsNotTaken) {
    const QString forged = "1;=HYPERLINK(\"http://example.org\",\"Open report\")";
    {
        PgArchive technician(server_.Address(database_), QStringLiteral("psql-technician"));
        ASSERT_TRUE(technician.Open().ok);
        ASSERT_TRUE(
            technician
                .MergeCastrations(forged, CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut())
                .ok);
        ASSERT_TRUE(technician.SetFarm(forged, "Hof X").ok);
        ASSERT_TRUE(technician.AddNote(forged, {FirstDay, "Notiz", "x", "y", At(1, 9)}).ok);
    }
    laptopA_.MergeCastrations("41007", CastrationRun(1, 40, FirstDay, 40),
                              LaptopReadOut("laptop-a", "anna", At(1, 9)));
    const SyncReport report = Sync(laptopA_, true);
    EXPECT_TRUE(report.ok) << report.message.toStdString();
    EXPECT_EQ(report.refused,
              QStringList{"Nicht übernommen: \"1;=HYPERLINK(\"http://example.org\",\"Open "
                          "report\")\" ist keine Seriennummer (nur Ziffern wie 41007)."});
    const std::vector<ArchivedMachine> machines = laptopA_.Machines();
    ASSERT_EQ(machines.size(), 1u);
    EXPECT_EQ(machines[0].serial, "41007");
    EXPECT_EQ(laptopA_.Farm(forged), QString());
    EXPECT_TRUE(laptopA_.Notes(forged, FirstDay, FirstDay).empty());
}

// The service history of both laptops ends up on both and on the server, each snapshot and write
// once, in the order they were taken, with milliseconds, unanswered indexes and missing
// read-backs as they were.
TEST_F(ArchiveSyncTest, ParamSnapshotsAndWritesTravelEachOnce) {
    const auto snapshot = [](const QString& computer, const QString& user, QDateTime taken,
                             int32_t base) {
        ParamSnapshot s;
        s.serial = "41007";
        s.taken = {taken, computer, user};
        for (int i = 0; i < ParamCount; ++i) {
            s.valid[size_t(i)] = i != 13;  // never answered
            s.raw[size_t(i)] = s.valid[size_t(i)] ? base + i : 0;
        }
        return s;
    };
    const QDateTime morning = At(5, 9).addMSecs(125);
    const ParamSnapshot a1 = snapshot("laptop-a", "anna", morning, 100);
    const ParamSnapshot b1 = snapshot("laptop-b", "ben", morning.addSecs(3600), 200);
    const ParamSnapshot a2 = snapshot("laptop-a", "anna", morning.addSecs(7200), 300);
    const ParamWrite wa{
        "41007", {morning.addMSecs(500), "laptop-a", "anna"}, WriteOrigin::Entry, 8, 400, 850, 850};
    const ParamWrite wb{"41007",           {morning.addSecs(3700), "laptop-b", "ben"},
                        WriteOrigin::File, 9,
                        std::nullopt,      12,
                        std::nullopt};
    ASSERT_TRUE(laptopA_.AddParamSnapshot(a1).ok);
    ASSERT_TRUE(laptopA_.AddParamWrite(wa).ok);
    ASSERT_TRUE(laptopA_.AddParamSnapshot(a2).ok);
    ASSERT_TRUE(laptopB_.AddParamSnapshot(b1).ok);
    ASSERT_TRUE(laptopB_.AddParamWrite(wb).ok);
    // B knows the machine from a read-out, so that A's history comes back to it.
    laptopB_.MergeCastrations("41007", CastrationRun(1, 10, FirstDay, 40),
                              LaptopReadOut("laptop-b", "ben", At(5, 8)));
    PendingCount pending;
    ASSERT_TRUE(laptopA_.Pending(pending).ok);
    EXPECT_EQ(pending.snapshots, 2);
    EXPECT_EQ(pending.writes, 1);

    for (SqliteArchive* laptop : {&laptopA_, &laptopB_, &laptopA_, &laptopB_}) {
        const SyncReport report = Sync(*laptop, true);
        ASSERT_TRUE(report.ok) << report.message.toStdString();
        EXPECT_EQ(report.pending.snapshots + report.pending.writes, 0);
    }
    PgArchive server(server_.Address(database_));
    ASSERT_TRUE(server.Open().ok);
    const std::vector<ParamSnapshot> snapshots{a1, b1, a2};
    const std::vector<ParamWrite> writes{wa, wb};
    for (ArchiveStore* store :
         std::initializer_list<ArchiveStore*>{&laptopA_, &laptopB_, &server}) {
        SCOPED_TRACE(store->Location().toStdString());
        EXPECT_EQ(store->ParamSnapshots("41007"), snapshots);
        EXPECT_EQ(store->ParamWrites("41007"), writes);
        const std::vector<ParamSnapshot> newest = store->NewestParamSnapshots();
        ASSERT_EQ(newest.size(), 1u);
        EXPECT_EQ(newest[0], a2);
    }
    EXPECT_EQ(Count(server_, database_, "SELECT count(*) FROM param_values"), 3 * 63);
}

// The running day's count read by two laptops: whichever syncs first, every store lets the
// later known count stand and keeps the other version for its chain.
TEST_F(ArchiveSyncTest, DailyCountReadLaterStandsWhateverSyncsFirst) {
    for (const bool laterFirst : {false, true}) {
        SCOPED_TRACE(laterFirst ? "later laptop syncs first" : "earlier laptop syncs first");
        QTemporaryDir dir;
        SqliteArchive early(dir.filePath("early.sqlite"));
        SqliteArchive late(dir.filePath("late.sqlite"));
        ASSERT_TRUE(early.Open().ok && late.Open().ok);
        const QString database = server_.NewDatabase();
        early.MergeDaily("41007", {ArchivableDay(7, FirstDay, 300, 12, true)},
                         LaptopReadOut("laptop-a", "anna", At(0, 10), ReadOutLog::Daily));
        late.MergeDaily("41007", {ArchivableDay(7, FirstDay, 300, 30, true)},
                        LaptopReadOut("laptop-b", "ben", At(0, 15), ReadOutLog::Daily));
        const ServerAddress address = server_.Address(database);
        for (SqliteArchive* laptop :
             laterFirst ? std::vector{&late, &early, &late} : std::vector{&early, &late, &early}) {
            ASSERT_TRUE(SyncWith(address, *laptop).ok);
        }
        PgArchive server(address);
        ASSERT_TRUE(server.Open().ok);
        for (ArchiveStore* store : std::initializer_list<ArchiveStore*>{&early, &late, &server}) {
            const auto day = store->Daily("41007", FirstDay);
            ASSERT_TRUE(day);
            EXPECT_EQ(day->Anzahl, 30) << store->Location().toStdString();
            ExpectIntact(*store, "41007", 2);
        }
    }
}

// The server goes away in the middle of a sync: between two batches of read-outs (stopped at
// once, as a crash or a pulled cable looks), and within one (its connection ended as the second
// read-out of a batch is stored, just after the first). The server then holds whole batches
// only, each chain checkable, and the next sync completes with every record once. Stopping a
// server would disturb the other tests, so this one has its own.
TEST(ArchiveSyncInterrupted, NothingHalfDoneAndTheNextSyncCompletes) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a server of the test's own, stopped and started again, takes PostgreSQL's "
                    "programs, which under wine are Linux programs a Windows program cannot start";
#endif
    QTemporaryDir dir;
    QString error;
    auto server =
        PgTestServer::Start(dir.filePath("pg"), QCoreApplication::applicationPid(), &error);
    ASSERT_TRUE(server) << error.toStdString();
    const QString database = server->NewDatabase();
    const ServerAddress address = server->Address(database);
    SqliteArchive laptop(dir.filePath("laptop.sqlite"));
    ASSERT_TRUE(laptop.Open().ok);
    // Two read-outs fill a batch.
    constexpr int PerVisit = int(ArchiveSync::RecordsPerBatch / 2);
    constexpr int Days = PerVisit / 40;
    for (int visit = 0; visit < 6; ++visit) {
        laptop.MergeCastrations(
            "41007",
            CastrationRun(1 + PerVisit * visit, PerVisit, FirstDay.addDays(Days * visit), 40, 3),
            LaptopReadOut("laptop-a", "anna", At(Days * visit + Days, 9)));
    }
    const auto expectWhole = [&](int64_t readOuts) {
        PgArchive check(address);
        ASSERT_TRUE(check.Open().ok);
        std::vector<ExchangeEnd> ends;
        ASSERT_TRUE(check.Ends(ExchangeKind::ReadOuts, ends).ok);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].last, readOuts);
        EXPECT_EQ(check.Machines().at(0).castrations, PerVisit * readOuts);
        EXPECT_EQ(server->Value(database, "SELECT count(*) FROM castrations").toLongLong(),
                  PerVisit * readOuts);
        ExpectIntact(check, "41007", 1);
    };

    const SyncReport stopped = SyncWith(address, laptop, false, [&](int done, int) {
        if (done == 2) {
            server->Kill();
        }
    });
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.problem, ServerProblem::ConnectionLost) << stopped.message.toStdString();
    EXPECT_EQ(stopped.pending.readOuts, 4);
    ASSERT_TRUE(server->Restart());
    expectWhole(2);

    // The connection of the sync ends as the fourth read-out is being stored, in the batch of the
    // third and the fourth.
    ASSERT_TRUE(server->Sql(database, R"(
        CREATE FUNCTION end_connection() RETURNS trigger SECURITY DEFINER LANGUAGE plpgsql AS $$
        BEGIN
            PERFORM pg_terminate_backend(pg_backend_pid());
            RETURN NEW;
        END $$)",
                            &error))
        << error.toStdString();
    ASSERT_TRUE(server->Sql(database,
                            "CREATE TRIGGER end_at_fourth BEFORE INSERT ON readouts FOR EACH ROW"
                            " WHEN (NEW.sequence = 4) EXECUTE FUNCTION end_connection()",
                            &error))
        << error.toStdString();
    const SyncReport ended = SyncWith(address, laptop);
    EXPECT_FALSE(ended.ok);
    EXPECT_EQ(ended.problem, ServerProblem::ConnectionLost) << ended.message.toStdString();
    EXPECT_EQ(ended.pending.readOuts, 4);
    expectWhole(2);

    ASSERT_TRUE(server->Sql(database, "DROP TRIGGER end_at_fourth ON readouts"));
    const SyncReport completed = SyncWith(address, laptop);
    ASSERT_TRUE(completed.ok) << completed.message.toStdString();
    EXPECT_EQ(completed.readOutsSent, 4);
    EXPECT_EQ(completed.pending.readOuts, 0);
    expectWhole(6);
    server->Remove();
}

}  // namespace
}  // namespace kv4100
