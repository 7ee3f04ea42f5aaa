// The exchange sees two replicas only: the same sync between two laptops' SQLite archives and a
// third SQLite archive in the server's place gives what it gives against the practice's server.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveDays.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"
#include "sync/ArchiveSync.h"

namespace kv4100 {
namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::WorkshopReadOut;

// Day 0 of the data in these tests: run starts, calendar entries and the times from At() count
// from it, so dates stay in step when one is moved.
const QDate FirstDay(2024, 3, 1);

// Takes a complete read-out from WorkshopReadOut and overrides just computer and user, so
// read-outs of different laptops differ in where they came from and by whom. The log defaults to
// castrations; a read-out passed to MergeDaily has to name ReadOutLog::Daily.
ReadOut LaptopReadOut(const QString& computer, const QString& user, QDateTime pcTime,
                      ReadOutLog log = ReadOutLog::Castrations) {
    ReadOut r = WorkshopReadOut(log, pcTime);
    r.computer = computer;
    r.user = user;
    return r;
}

// The fixed offset of 3600 seconds (UTC+1) keeps the times independent of the time zone and
// daylight saving of the computer running the tests. At(100, 9) is 9 June 2024, 09:00 at that
// offset.
QDateTime At(int day, int hour) {
    return QDateTime(FirstDay.addDays(day), QTime(hour, 0), Qt::OffsetFromUTC, 3600);
}

// Checks the number of chains as well as their integrity, because a chain that failed to arrive
// would leave the remaining ones intact. The location in the failure text tells which of the
// archives is meant, as the helper is called for several.
void ExpectIntact(ArchiveStore& store, const QString& serial, size_t chains) {
    const ChainCheck check = CheckChain(store, serial);
    EXPECT_TRUE(check.Intact()) << store.Location().toStdString();
    EXPECT_EQ(check.chains.size(), chains) << store.Location().toStdString();
}

// Two laptops and a hub archive that stands where the server would.
class ArchiveToArchiveSyncTest : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running on an archive that did not open.
    void SetUp() override {
        ASSERT_TRUE(laptopA_.Open().ok);
        ASSERT_TRUE(laptopB_.Open().ok);
        ASSERT_TRUE(hub_.Open().ok);
    }

    // One exchange as the tool runs it against a server, with the hub's origin as the server's id.
    SyncReport Sync(SqliteArchive& laptop, bool allMachines = false) {
        // The exchange is noted twice: with false before the run, and with true once the run has
        // reported ok. A failed run thus leaves just the first note.
        laptop.NoteExchange(hub_.Origin(), hub_.Location(), false);
        // The laptop's archive fills the first two parameters of ArchiveSync, the hub the third.
        // With allMachines false, a laptop receives read-outs for machines it already holds; with
        // true also those of machines it has yet to see.
        SyncReport report = ArchiveSync(laptop, laptop, hub_, hub_.Origin()).Run(allMachines);
        if (report.ok) {
            laptop.NoteExchange(hub_.Origin(), hub_.Location(), true);
        }
        // Counted after the run and after the success note, so that report.pending describes what
        // still waits for the hub once the exchange is over. It is also filled when the run
        // failed.
        laptop.Pending(report.pending, hub_.Location());
        return report;
    }

    // Has to be declared before the archives: their initialisers call dir_.filePath(), and members
    // are destroyed in reverse order, so the archives go before the directory with their files is
    // removed.
    QTemporaryDir dir_;
    SqliteArchive laptopA_{dir_.filePath("laptop-a.sqlite")};
    SqliteArchive laptopB_{dir_.filePath("laptop-b.sqlite")};
    SqliteArchive hub_{dir_.filePath("hub.sqlite")};
};

// Both laptops read machine 41007 before either had the other's records, B also machine 5: after
// both synced the hub holds the union, each record once, both chains verify everywhere, and a
// sync once everything is everywhere moves nothing.
TEST_F(ArchiveToArchiveSyncTest, TwoLaptopsEndUpAsOneArchiveEachRecordOnce) {
    // A holds records 1 to 4000 and B, below, 1201 to 5200. The 2800 records from 1201 to 4000 are
    // in both, so the union is 5200, where plain adding would give 8000.
    laptopA_.MergeCastrations("41007", CastrationRun(1, 4000, FirstDay, 40, 3),
                              LaptopReadOut("laptop-a", "anna", At(100, 9)));
    // Day 2 has count 0 with the flag false here, meaning not yet known; B has the same day with
    // 40 and true. The merge must let the known count win and still keep one entry for the day.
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

    // The order of the three syncs matters: A fills the hub, B adds its own records and takes A's,
    // and A has to come again because B's read-outs were not in the hub the first time.
    const SyncReport a = Sync(laptopA_);
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_EQ(a.readOutsSent, 2);
    EXPECT_EQ(a.pending.readOuts, 0);
    const SyncReport b = Sync(laptopB_);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    // Three are sent: castrations and daily log of 41007, and castrations of machine 5. The two
    // received are A's read-outs of 41007.
    EXPECT_EQ(b.readOutsSent, 3);
    EXPECT_EQ(b.readOutsReceived, 2);
    const SyncReport again = Sync(laptopA_);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    // Two, not three: A does not hold machine 5, and this sync runs without allMachines.
    EXPECT_EQ(again.readOutsReceived, 2);
    EXPECT_TRUE(a.refused.isEmpty() && b.refused.isEmpty() && again.refused.isEmpty());

    const std::vector<ArchivedMachine> machines = hub_.Machines();
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].serial, "41007");
    EXPECT_EQ(machines[0].castrations, 5200);
    // Days 1 and 2 from A and 2 and 3 from B make three, with day 2 counted once.
    EXPECT_EQ(machines[0].daily, 3);
    // One chain for each laptop that read the machine: the hub keeps A's and B's chains side by
    // side instead of joining them into one.
    ExpectIntact(hub_, "41007", 2);
    ExpectIntact(hub_, "5", 1);
    const QDate to = FirstDay.addDays(200);
    const auto hubDays = ArchiveDays(hub_, "41007", FirstDay, to);
    for (SqliteArchive* laptop : {&laptopA_, &laptopB_}) {
        const auto days = ArchiveDays(*laptop, "41007", FirstDay, to);
        // Must stop the test on a difference, since the loop indexes both vectors with the same i.
        ASSERT_EQ(days.size(), hubDays.size());
        for (size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i].castrations, hubDays[i].castrations);
            EXPECT_EQ(days[i].daily, hubDays[i].daily);
        }
        ExpectIntact(*laptop, "41007", 2);
    }
    // The day both read stands with B's later, known count everywhere.
    EXPECT_EQ(laptopA_.Daily("41007", FirstDay.addDays(1))->Anzahl, 40);
    EXPECT_EQ(hub_.Daily("41007", FirstDay.addDays(1))->Anzahl, 40);
    EXPECT_EQ(laptopA_.Machines().size(), 1u);
    // With allMachines set, A now also takes the single read-out of machine 5, which the line
    // above shows it did not have.
    EXPECT_EQ(Sync(laptopA_, true).readOutsReceived, 1);
    ExpectIntact(laptopA_, "5", 1);

    for (SqliteArchive* laptop : {&laptopA_, &laptopB_}) {
        const SyncReport idle = Sync(*laptop, true);
        EXPECT_TRUE(idle.ok);
        EXPECT_EQ(
            idle.readOutsSent + idle.readOutsReceived + idle.entriesSent + idle.entriesReceived, 0);
    }
}

// A copy of laptop A's archive that went on as another laptop: the hub does not mix its
// read-outs into A's chain. A record changed by hand is not taken either, nor what follows it.
TEST_F(ArchiveToArchiveSyncTest, CopiedArchiveAndChangedRecordAreRefused) {
    laptopA_.MergeCastrations("41007", CastrationRun(1, 100, FirstDay, 40),
                              LaptopReadOut("laptop-a", "anna", At(1, 9)));
    const QString copy = dir_.filePath("copied.sqlite");
    ASSERT_TRUE(QFile::copy(laptopA_.Location(), copy));
    // SQLite in write-ahead mode can hold committed data in the -wal file beside the database, so
    // copying the main file alone could lose the first read-out. The result is not asserted
    // because that file need not exist.
    QFile::copy(laptopA_.Location() + "-wal", copy + "-wal");
    SqliteArchive copied(copy);
    ASSERT_TRUE(copied.Open().ok);
    // From here the two archives share their first read-out and differ in the second: A continues
    // with records 101 to 200, the copy with 201 to 300. This has to happen after the copying, or
    // there would be no common start.
    laptopA_.MergeCastrations("41007", CastrationRun(101, 100, FirstDay.addDays(3), 40),
                              LaptopReadOut("laptop-a", "anna", At(5, 9)));
    copied.MergeCastrations("41007", CastrationRun(201, 100, FirstDay.addDays(6), 40),
                            LaptopReadOut("laptop-c", "carl", At(8, 9)));
    // A goes first, so its continuation is the one the hub already holds when the copy arrives
    // with a different one.
    ASSERT_TRUE(Sync(laptopA_).ok);
    const SyncReport refused = Sync(copied);
    // A refusal does not make the exchange fail: ok stays true and the reason, here a German text
    // saying the archive was copied, is listed in refused.
    EXPECT_TRUE(refused.ok);
    ASSERT_EQ(refused.refused.size(), 1);
    EXPECT_TRUE(refused.refused[0].contains("kopiert")) << refused.refused[0].toStdString();
    // 100 shared records plus A's second 100. With the copy's read-out taken in, there would be
    // 300.
    EXPECT_EQ(hub_.Machines().at(0).castrations, 200);
    ExpectIntact(hub_, "41007", 1);

    // Two read-outs: visit 0 brings records 1 to 50, visit 1 brings 51 to 100. Record 60, changed
    // below, therefore belongs to the second, and the first remains valid.
    for (int visit = 0; visit < 2; ++visit) {
        laptopB_.MergeCastrations("5",
                                  CastrationRun(1 + 50 * visit, 50, FirstDay.addDays(visit), 40),
                                  LaptopReadOut("laptop-b", "ben", At(visit, 9)));
    }
    {
        // A separate named connection writes past the archive's own methods. The inner block ends
        // the life of the handle before removeDatabase(), which Qt requires: a connection must not
        // be removed while a QSqlDatabase object still uses it.
        QSqlDatabase hand = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "hand");
        hand.setDatabaseName(laptopB_.Location());
        ASSERT_TRUE(hand.open());
        ASSERT_TRUE(QSqlQuery(hand).exec("UPDATE castrations SET kanal = 3 WHERE nummer = 60"));
        hand.close();
    }
    QSqlDatabase::removeDatabase("hand");
    const SyncReport changed = Sync(laptopB_);
    EXPECT_TRUE(changed.ok);
    // The read-out before the changed record still goes through. The second is refused for not
    // matching its checksum and stays counted as pending, giving 1 sent and 1 waiting.
    EXPECT_EQ(changed.readOutsSent, 1);
    ASSERT_EQ(changed.refused.size(), 1);
    EXPECT_TRUE(changed.refused[0].contains("passen nicht zu ihrer Prüfsumme"))
        << changed.refused[0].toStdString();
    EXPECT_EQ(changed.pending.readOuts, 1);
}

// Notes, farms, handovers, snapshots and writes of one laptop reach the other through the hub,
// each once.
TEST_F(ArchiveToArchiveSyncTest, EntriesTravelEachOnce) {
    laptopA_.MergeCastrations("41007", CastrationRun(1, 40, FirstDay, 40),
                              LaptopReadOut("laptop-a", "anna", At(1, 9)));
    const QDateTime at = At(1, 17);
    ASSERT_TRUE(
        laptopA_.AddNote("41007", {FirstDay, "Ferkel 12 nachbeatmet", "anna", "laptop-a", at}).ok);
    ASSERT_TRUE(
        laptopA_
            .AddComplications(
                "41007",
                {FirstDay, {0, 1, 0, 0, 0}, "Anna Muster", "SK-0815", "anna", "laptop-a", at})
            .ok);
    ASSERT_TRUE(laptopA_.SetFarm("41007", "Hof Lindenau").ok);
    ASSERT_TRUE(laptopA_
                    .AddHandover({"41007", "Hof Lindenau", FirstDay, FirstDay, at, "anna",
                                  "laptop-a", 1, laptopA_.ReadOuts("41007")[0].link, QString()})
                    .ok);
    // Slot 3 alone is filled and marked valid; its raw value 7 is what laptop B has to show later.
    ParamSnapshot snapshot{"41007", {at, "laptop-a", "anna"}, {}, {}};
    snapshot.raw[3] = 7;
    snapshot.valid[3] = true;
    ASSERT_TRUE(laptopA_.AddParamSnapshot(snapshot).ok);
    ASSERT_TRUE(
        laptopA_.AddParamWrite({"41007", {at, "laptop-a", "anna"}, WriteOrigin::Entry, 3, 7, 9, 9})
            .ok);

    ASSERT_TRUE(Sync(laptopA_).ok);
    // B holds no machine yet, so it needs allMachines to receive 41007 and the entries that belong
    // to it.
    const SyncReport b = Sync(laptopB_, true);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_EQ(b.readOutsReceived, 1);
    // Round 0 checks what arrived and syncs B again; round 1 repeats the checks, which would show
    // duplicates from that repeat, and then syncs A.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(laptopB_.Notes("41007", FirstDay, FirstDay).size(), 1u);
        EXPECT_EQ(laptopB_.Notes("41007", FirstDay, FirstDay)[0].text, "Ferkel 12 nachbeatmet");
        const auto entered = laptopB_.Complications("41007", FirstDay, FirstDay);
        ASSERT_EQ(entered.size(), 1u);
        EXPECT_EQ(entered[0].person, "Anna Muster");
        EXPECT_EQ(entered[0].Count(ComplicationKind::Breathing), 1);
        EXPECT_EQ(laptopB_.Farm("41007"), "Hof Lindenau");
        ASSERT_TRUE(laptopB_.LastHandover("41007", "Hof Lindenau"));
        // On B the handover still has to point to the read-out in A's chain, so the origin must be
        // A's and not that of the archive it is now stored in.
        EXPECT_EQ(laptopB_.LastHandover("41007", "Hof Lindenau")->readOutOrigin, laptopA_.Origin());
        ASSERT_EQ(laptopB_.ParamSnapshots("41007").size(), 1u);
        EXPECT_EQ(laptopB_.ParamSnapshots("41007")[0].raw[3], 7);
        ASSERT_EQ(laptopB_.ParamWrites("41007").size(), 1u);
        EXPECT_EQ(laptopB_.ParamWrites("41007")[0].value, 9);
        // Again from both sides: nothing moves twice.
        const SyncReport idle = Sync(round == 0 ? laptopB_ : laptopA_, true);
        EXPECT_EQ(
            idle.entriesSent + idle.entriesReceived + idle.readOutsSent + idle.readOutsReceived, 0);
    }

    // A correction on the other laptop stands on both after their next syncs; nothing waits.
    ASSERT_TRUE(
        laptopB_
            .AddComplications(
                "41007",
                {FirstDay, {}, "Anna Muster", "SK-0815", "ben", "laptop-b", at.addSecs(3600)})
            .ok);
    // The correction is for the same day and person, one hour later and with all counts zero. It
    // replaces the earlier entry in what Complications() returns, so one entry is expected, and an
    // empty one must win over the older count of 1.
    EXPECT_EQ(Sync(laptopB_, true).pending.complications, 0);
    ASSERT_TRUE(Sync(laptopA_).ok);
    const auto corrected = laptopA_.Complications("41007", FirstDay, FirstDay);
    ASSERT_EQ(corrected.size(), 1u);
    EXPECT_TRUE(corrected[0].None());
    // Shows that the surviving entry is B's and not A's own with its counts cleared.
    EXPECT_EQ(corrected[0].computer, "laptop-b");
}

// The farms' medicines and reviews and the persons' entries belong to no machine: every laptop
// of the practice gets them all, whatever machines it knows, and a change made on another
// laptop stands on both.
TEST_F(ArchiveToArchiveSyncTest, FarmsAndPersonsRecordsReachEveryLaptop) {
    const QDateTime at = At(10, 17);
    Medicine iso;
    iso.farm = "Hof Lindenau";
    iso.name = "Isofluran";
    iso.since = FirstDay;
    iso.dose = "0,5 ml";
    iso.written = at;
    ASSERT_TRUE(laptopA_.AddMedicine(iso).ok);
    ASSERT_TRUE(laptopA_
                    .AddPersonEvent({"Anna Muster", PersonEventKind::Certified, QDate(2022, 1, 3),
                                     "SK-0815", "anna", "laptop-a", at})
                    .ok);
    ASSERT_TRUE(
        laptopA_.AddReview({"Hof Lindenau", FirstDay, "Dr. Vogt", "", "anna", "laptop-a", at}).ok);
    PendingCount waiting;
    ASSERT_TRUE(laptopA_.Pending(waiting).ok);
    // One medicine, one person event and one review. All three share the farmRecords counter,
    // although the person event names no farm.
    EXPECT_EQ(waiting.farmRecords, 3);

    const SyncReport a = Sync(laptopA_);
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_EQ(a.entriesSent, 3);
    EXPECT_EQ(a.pending.farmRecords, 0);
    // Runs without allMachines on a laptop that holds no machine at all, so the three entries
    // arriving shows that the machine filter does not apply to them.
    const SyncReport b = Sync(laptopB_);
    ASSERT_TRUE(b.ok) << b.message.toStdString();
    EXPECT_EQ(b.entriesReceived, 3);
    ASSERT_EQ(laptopB_.Medicines("Hof Lindenau").size(), 1u);
    EXPECT_EQ(laptopB_.Medicines("Hof Lindenau")[0].dose, "0,5 ml");
    ASSERT_EQ(laptopB_.PersonEvents().size(), 1u);
    EXPECT_EQ(laptopB_.PersonEvents()[0].certificate, "SK-0815");
    ASSERT_EQ(laptopB_.Reviews().size(), 1u);

    // Reuses the same farm, name and start date with a new dose and a later written time, which
    // makes it a further version of the same medicine.
    iso.dose = "0,6 ml";
    iso.written = at.addSecs(3600);
    ASSERT_TRUE(laptopB_.AddMedicine(iso).ok);
    ASSERT_TRUE(Sync(laptopB_).ok);
    const SyncReport back = Sync(laptopA_);
    ASSERT_TRUE(back.ok);
    // Just the new version travels; the three records A sent itself do not come back to it.
    EXPECT_EQ(back.entriesReceived, 1);
    const std::vector<Medicine> onA = laptopA_.Medicines("Hof Lindenau");
    // Unlike a corrected complication, a changed medicine keeps its earlier version: both are
    // returned, with the 0,6 ml version after the 0,5 ml one.
    ASSERT_EQ(onA.size(), 2u);
    EXPECT_EQ(onA[1].dose, "0,6 ml");
    const SyncReport idle = Sync(laptopB_);
    EXPECT_EQ(idle.entriesSent + idle.entriesReceived, 0);
}

}  // namespace
}  // namespace kv4100
