// Forgeries of the kind a user with the sqlite3 shell or psql could make, each applied by plain
// SQL to the laptop's archive and to the server's, and what the chain check finds. Each leaves
// every read-out's link as it was: only the places and counts of the records give them away.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "PgTestServer.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::PgTestServer;
using test::WorkshopReadOut;

// Other dates in the store are offsets from this day, and they may be negative: 2024 is a leap
// year, so Day(-1) is 2024-02-29.
const QDate FirstDay(2024, 3, 1);

// Gives the ISO text that the forgeries splice into their SQL, in the same form as the first ten
// characters of datumzeit, which they match against datum.
QString Day(int offset) {
    return FirstDay.addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// What the check must report of a forgery.
enum class Finding { BrokenLink, ClaimWithoutRecord, MisplacedDaily, DayMiscounted, MachineList };

// Tells whether the check found the kind of damage a forgery is listed under. Other findings may
// stand beside it and do not matter here.
bool Reports(const ChainCheck& check, Finding finding) {
    switch (finding) {
        case Finding::BrokenLink:
            return std::any_of(check.chains.begin(), check.chains.end(),
                               [](const ChainOfOrigin& c) { return c.firstBroken.has_value(); });
        case Finding::ClaimWithoutRecord:
            return check.claimsWithoutRecord > 0;
        case Finding::MisplacedDaily:
            return !check.misplacedDailyDays.empty();
        case Finding::DayMiscounted:
            return !check.miscountedDays.empty();
        case Finding::MachineList:
            return check.machineSpanWrong || check.machineMiscounted;
    }
    return false;
}

// One forgery written twice, because the same tampering needs different SQL: the laptop keeps
// totals to update, the server rows to add to. The sqlite statements run one after another in the
// order given.
struct Forgery {
    const char* what;
    QStringList sqlite;
    QStringList postgres;  // run as one string: the server takes several statements at once
    Finding finding;
};

// Castration 50 copied among the claims under its own read-out, taken out of the day's count and
// the machine's, and deleted: its read-out's link still finds its bytes.
const QString HideCastration = QStringLiteral(
    "UPDATE castration_days SET castrations = castrations - 1, kanal1 = kanal1 - (SELECT %1"
    " FROM castrations WHERE serial = '41007' AND nummer = 50), kanal2 = kanal2 - (SELECT %2 FROM"
    " castrations WHERE serial = '41007' AND nummer = 50), kanal3 = kanal3 - (SELECT %3 FROM"
    " castrations WHERE serial = '41007' AND nummer = 50) WHERE serial = '41007' AND datum ="
    " (SELECT substr(datumzeit, 1, 10) FROM castrations WHERE serial = '41007' AND nummer = 50)");

// The server's counts are sums of rows: a forger adds a row that takes away or adds.
QString AddToMachineOnServer(int castrations, int daily) {
    // The first argument changes the total of castrations, the second that of daily records. (0,
    // -2) lowers the machine's sum by two daily records, as the laptop's UPDATE with daily - 2
    // does, and touches no existing row.
    return QStringLiteral("INSERT INTO machine_counts VALUES ('41007', '', '', %1, %2)")
        .arg(castrations)
        .arg(daily);
}

// Order matters within an entry. Whatever reads a record, copying it or subtracting its channel
// from the day, comes before the DELETE, or it would find nothing. The swap parks the correction
// in a temporary table because both versions change places; the server's variant parks both before
// it deletes. Where records are moved away, the totals follow: two daily records go, so daily - 2.
// The counts then agree with the rows left, and the check has to notice where the records now lie.
const std::vector<Forgery>& Forgeries() {
    static const std::vector<Forgery> forgeries = {
        {"castration moved among the claims of its own read-out",
         {"INSERT INTO castration_claims (serial, origin, readout, datumzeit, nummer, kanal, body)"
          " SELECT serial, origin, readout, datumzeit, nummer, kanal, body FROM castrations"
          " WHERE serial = '41007' AND nummer = 50",
          HideCastration.arg("kanal = 1", "kanal = 2", "kanal = 3"),
          "UPDATE machines SET castrations = castrations - 1 WHERE serial = '41007'",
          "DELETE FROM castrations WHERE serial = '41007' AND nummer = 50"},
         {"INSERT INTO castration_claims (readout, serial, datumzeit, nummer, kanal, body)"
          " SELECT readout, serial, datumzeit, nummer, kanal, body FROM castrations"
          " WHERE serial = '41007' AND nummer = 50",
          "INSERT INTO castration_day_counts SELECT serial, substr(datumzeit, 1, 10), -1,"
          " -(kanal = 1)::int, -(kanal = 2)::int, -(kanal = 3)::int FROM castrations WHERE"
          " serial = '41007' AND nummer = 50",
          AddToMachineOnServer(-1, 0),
          "DELETE FROM castrations WHERE serial = '41007' AND nummer = 50"},
         Finding::ClaimWithoutRecord},
        {"two days' daily records moved among the replaced versions",
         {QStringLiteral("INSERT INTO daily_replaced (serial, datum, origin, readout, nummer,"
                         " zstand, anzahl, anzahl_known, body) SELECT serial, datum, origin,"
                         " readout, nummer, zstand, anzahl, anzahl_known, body FROM daily WHERE"
                         " serial = '41007' AND datum IN ('%1', '%2')")
              .arg(Day(1), Day(2)),
          QStringLiteral("DELETE FROM daily WHERE serial = '41007' AND datum IN ('%1', '%2')")
              .arg(Day(1), Day(2)),
          "UPDATE machines SET daily = daily - 2 WHERE serial = '41007'"},
         {QStringLiteral("INSERT INTO daily_beside (serial, datum, readout, nummer, zstand,"
                         " anzahl, anzahl_known, body) SELECT serial, datum, readout, nummer,"
                         " zstand, anzahl, anzahl_known, body FROM daily WHERE serial = '41007'"
                         " AND datum IN ('%1', '%2')")
              .arg(Day(1), Day(2)),
          QStringLiteral("DELETE FROM daily_versions WHERE serial = '41007' AND datum IN ('%1',"
                         " '%2')")
              .arg(Day(1), Day(2)),
          AddToMachineOnServer(0, -2)},
         Finding::MisplacedDaily},
        {"correction swapped with the version it replaced",
         {QStringLiteral("CREATE TEMP TABLE swap AS SELECT * FROM daily WHERE serial = '41007' AND"
                         " datum = '%1'")
              .arg(Day(-1)),
          QStringLiteral("DELETE FROM daily WHERE serial = '41007' AND datum = '%1'").arg(Day(-1)),
          QStringLiteral("INSERT INTO daily (serial, datum, origin, readout, nummer, zstand,"
                         " anzahl, anzahl_known, body) SELECT serial, datum, origin, readout,"
                         " nummer, zstand, anzahl, anzahl_known, body FROM daily_replaced WHERE"
                         " serial = '41007' AND datum = '%1'")
              .arg(Day(-1)),
          QStringLiteral("DELETE FROM daily_replaced WHERE serial = '41007' AND datum = '%1'")
              .arg(Day(-1)),
          "INSERT INTO daily_replaced (serial, datum, origin, readout, nummer, zstand, anzahl,"
          " anzahl_known, body) SELECT serial, datum, origin, readout, nummer, zstand, anzahl,"
          " anzahl_known, body FROM swap"},
         {QStringLiteral("CREATE TEMP TABLE standing AS SELECT serial, datum, readout, nummer,"
                         " zstand, anzahl, anzahl_known, body FROM daily WHERE serial = '41007'"
                         " AND datum = '%1'")
              .arg(Day(-1)),
          QStringLiteral("CREATE TEMP TABLE replaced AS SELECT * FROM daily_replaced WHERE serial"
                         " = '41007' AND datum = '%1'")
              .arg(Day(-1)),
          QStringLiteral("DELETE FROM daily_versions WHERE serial = '41007' AND datum = '%1'")
              .arg(Day(-1)),
          QStringLiteral("DELETE FROM daily_beside WHERE serial = '41007' AND datum = '%1'")
              .arg(Day(-1)),
          "INSERT INTO daily_versions (serial, datum, readout, nummer, zstand, anzahl,"
          " anzahl_known, body) SELECT * FROM replaced",
          "INSERT INTO daily_beside SELECT * FROM standing"},
         Finding::MisplacedDaily},
        {"40 added to one day and to the machine",
         {QStringLiteral("UPDATE castration_days SET castrations = castrations + 40, kanal1 ="
                         " kanal1 + 40 WHERE serial = '41007' AND datum = '%1'")
              .arg(Day(1)),
          "UPDATE machines SET castrations = castrations + 40 WHERE serial = '41007'"},
         {QStringLiteral("INSERT INTO castration_day_counts VALUES ('41007', '%1', 40, 40, 0, 0)")
              .arg(Day(1)),
          AddToMachineOnServer(40, 0)},
         Finding::DayMiscounted},
        {"machine's first day moved, which shortens a first report",
         {QStringLiteral("UPDATE machines SET first = '%1' WHERE serial = '41007'").arg(Day(2))},
         {QStringLiteral("UPDATE machine_counts SET first = '%1' WHERE serial = '41007' AND first"
                         " <> ''")
              .arg(Day(2))},
         Finding::MachineList},
        {"machine's last day moved",
         {QStringLiteral("UPDATE machines SET last = '%1' WHERE serial = '41007'").arg(Day(9))},
         {QStringLiteral("UPDATE machine_counts SET last = '%1' WHERE serial = '41007'")
              .arg(Day(9))},
         Finding::MachineList},
        {"machine's count of daily records changed",
         {"UPDATE machines SET daily = daily + 1 WHERE serial = '41007'"},
         {AddToMachineOnServer(0, 1)},
         Finding::MachineList},
        {"unreadable record removed",
         {"DELETE FROM unreadable WHERE serial = '41007'"},
         {"DELETE FROM unreadable WHERE serial = '41007'"},
         Finding::BrokenLink},
        {"unreadable record put under another day",
         {QStringLiteral("UPDATE unreadable SET datum = '%1' WHERE serial = '41007'").arg(Day(9))},
         {QStringLiteral("UPDATE unreadable SET datum = '%1' WHERE serial = '41007'").arg(Day(9))},
         Finding::BrokenLink},
    };
    return forgeries;
}

// One machine as a practice's store holds it: two castration rings of this archive, a
// read-out of another laptop whose records partly overlap (its claims), the daily log with a
// corrected day, and a ring with a record the device could not read.
void FillStore(ArchiveStore& store, ArchiveReplica& replica, SqliteArchive& otherLaptop) {
    // Index i holds number i + 1, so the slices below read as numbers: [0, 100) is 1 to 100, [60,
    // 160) is 61 to 160 and [150, 160) is 151 to 160. Number 50, which the first forgery takes,
    // lies in the first slice alone. The ASSERTs need a void function and leave only this one when
    // they fail.
    const std::vector<CastrationRecord> ring = CastrationRun(1, 170, FirstDay, 40, 3);
    ASSERT_TRUE(
        store.MergeCastrations("41007", {ring.begin(), ring.begin() + 100}, WorkshopReadOut()).ok);
    ReadOutEvidence other;
    // Takes the other laptop's first read-out, numbers 90 to 119. Of these, 90 to 100 are held
    // already and 101 to 119 are new. The next slice, 61 to 160, then finds 61 to 119 present and
    // adds 120 to 160.
    ASSERT_TRUE(otherLaptop.Evidence("41007", {otherLaptop.Origin(), 1}, other).ok);
    const ArchiveOutcome received = replica.Receive(other);
    ASSERT_TRUE(received.ok) << received.message.toStdString();
    ASSERT_TRUE(
        store.MergeCastrations("41007", {ring.begin() + 60, ring.begin() + 160}, WorkshopReadOut())
            .ok);
    std::vector<DailyRecord> days;
    // Seven days from 2024-02-27 to 2024-03-04 with numbers 1 to 7. The third argument rises from
    // 70 to 130, in step with the daily count of 10; only the last day, d = 3, has its count
    // marked unknown.
    for (int d = -3; d <= 3; ++d) {
        days.push_back(ArchivableDay(d + 4, FirstDay.addDays(d), 100 + 10 * d, 10, d != 3));
    }
    ASSERT_TRUE(store.MergeDaily("41007", days, WorkshopReadOut(ReadOutLog::Daily)).ok);
    // Corrects the day d = -1: the same number 3 and the same 90, but a count of 12 in place of
    // 10. The swap forgery depends on it, as it needs a day with both a standing and a replaced
    // version.
    ASSERT_TRUE(store
                    .MergeDaily("41007", {ArchivableDay(3, FirstDay.addDays(-1), 90, 12, true)},
                                WorkshopReadOut(ReadOutLog::Daily))
                    .ok);
    // Number 161 follows directly on the slice it comes with, 151 to 160. Those ten are held
    // already, so this merge brings only the unreadable record and a read-out of its own, the
    // sixth.
    const UnreadableRecord unreadable{161, QByteArray(24, '\x5A'), FirstDay.addDays(4), 161, true};
    ASSERT_TRUE(store
                    .MergeCastrations("41007", {ring.begin() + 150, ring.begin() + 160},
                                      WorkshopReadOut(), {unreadable})
                    .ok);
}

class ForgeryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.Failure().toStdString();
        ASSERT_TRUE(otherLaptop_.Open().ok);
        // The same arguments as in FillStore, so that the overlapping records are the same ones in
        // both laptops.
        const std::vector<CastrationRecord> ring = CastrationRun(1, 170, FirstDay, 40, 3);
        ReadOut other = WorkshopReadOut();
        other.computer = QStringLiteral("stall-laptop");
        // It found a record it could not read; the stores take it with the read-out.
        const UnreadableRecord unreadable{165, QByteArray(24, '\x3C'), FirstDay.addDays(4), 165,
                                          false};
        // Indexes 89 to 118 are numbers 90 to 119. This must stay the laptop's first read-out,
        // because FillStore asks for the evidence of number 1.
        ASSERT_TRUE(otherLaptop_
                        .MergeCastrations("41007", {ring.begin() + 89, ring.begin() + 119}, other,
                                          {unreadable})
                        .ok);
    }

    PgTestServer& server_ = PgTestServer::Shared();
    QTemporaryDir dir_;
    // Declared after dir_ because its path lies there; it is destroyed first, so the file is
    // closed before the directory is removed.
    SqliteArchive otherLaptop_{dir_.filePath("stall-laptop.sqlite")};
};

TEST_F(ForgeryTest, VerifyFindsEachForgeryOnBothStores) {
    // Runs one round more than there are forgeries: nine forgeries make ten rounds, and round 3
    // takes Forgeries()[2], the swapped correction. Each round fills new stores, so no forgery
    // builds on another.
    for (size_t f = 0; f <= Forgeries().size(); ++f) {
        // The first run forges nothing: the store as filled verifies.
        const Forgery* forgery = f == 0 ? nullptr : &Forgeries()[f - 1];
        SCOPED_TRACE(forgery ? forgery->what : "untouched");

        const QString path = dir_.filePath(QStringLiteral("laptop-%1.sqlite").arg(f));
        {
            // The block ends the archive's own connection before the file is changed from outside.
            SqliteArchive laptop(path);
            ASSERT_TRUE(laptop.Open().ok);
            FillStore(laptop, laptop, otherLaptop_);
            // Castrations merged three times, daily records merged twice and one read-out received
            // make six. A fill that stopped at a failed ASSERT returns here like a finished one,
            // so this count catches it.
            ASSERT_EQ(laptop.ReadOuts("41007").size(), 6u);
        }
        if (forgery) {
            // One named connection serves all statements of the forgery: the swap's temporary
            // table exists only on the connection that made it.
            QSqlDatabase hand = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "hand");
            hand.setDatabaseName(path);
            ASSERT_TRUE(hand.open());
            QSqlQuery query(hand);
            for (const QString& statement : forgery->sqlite) {
                ASSERT_TRUE(query.exec(statement))
                    << statement.toStdString() << ": " << query.lastError().text().toStdString();
            }
            query.finish();
            hand.close();
        }
        // Stands outside the block because Qt wants no QSqlDatabase or QSqlQuery of the connection
        // alive when it is removed. In the untouched round there is no such connection and the
        // call does nothing.
        QSqlDatabase::removeDatabase("hand");

        const QString database = server_.NewDatabase();
        {
            PgArchive server(server_.Address(database), QStringLiteral("werkstatt-archiv"));
            ASSERT_TRUE(server.Open().ok);
            FillStore(server, server, otherLaptop_);
        }
        if (forgery) {
            QString error;
            ASSERT_TRUE(server_.SqlPastGuard(database, forgery->postgres.join(QStringLiteral("; ")),
                                             &error))
                << error.toStdString();
        }

        // Both stores are opened afresh, so the check reads what the forgery left and nothing kept
        // from filling. They must still open: a forgery has to show in the check, not as a failure
        // to open.
        SqliteArchive laptop(path);
        ASSERT_TRUE(laptop.Open().ok);
        PgArchive server(server_.Address(database));
        ASSERT_TRUE(server.Open().ok);
        for (ArchiveStore* store : std::initializer_list<ArchiveStore*>{&laptop, &server}) {
            SCOPED_TRACE(store->Location().toStdString());
            const ChainCheck check = CheckChain(*store, "41007");
            // Tells a check that could not run apart from one that found something.
            ASSERT_TRUE(check.failure.isEmpty()) << check.failure.toStdString();
            ASSERT_EQ(check.chains.size(), 2u);
            if (!forgery) {
                // 161 came with the last merge and 165 inside the received evidence, so this also
                // shows that a replica takes over unreadable records.
                EXPECT_EQ(store->Unreadable("41007", FirstDay, FirstDay.addDays(9)),
                          (std::vector<ArchivedUnreadable>{
                              {ReadOutLog::Castrations, 161, FirstDay.addDays(4)},
                              {ReadOutLog::Castrations, 165, FirstDay.addDays(4)}}));
                EXPECT_TRUE(check.Intact())
                    << ChainCheckLines(check, [](const QDateTime& t) { return t.toString(); })
                           .join(u'\n')
                           .toStdString();
                continue;
            }
            EXPECT_FALSE(check.Intact());
            // That something is wrong is not enough: the check has to report the kind expected,
            // not just a side effect of the forgery.
            EXPECT_TRUE(Reports(check, forgery->finding))
                << ChainCheckLines(check, [](const QDateTime& t) { return t.toString(); })
                       .join(u'\n')
                       .toStdString();
        }
    }
}

}  // namespace
}  // namespace kv4100
