#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "PgTestServer.h"
#include "archive/ArchiveDays.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"
#include "archive/server/PgArchive.h"
#include "sync/ArchiveSync.h"

namespace kv4100 {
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

int64_t Count(const PgTestServer& server, const QString& database, const QString& sql) {
    return server.Value(database, sql).toLongLong();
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
        PgArchive server(server_.Address(database_));
        const ArchiveOutcome opened = server.Open();
        if (!opened.ok) {
            SyncReport failed;
            failed.ok = false;
            failed.message = opened.message;
            return failed;
        }
        return ArchiveSync(laptop, laptop, server, server.ServerId()).Run(allMachines, progress);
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

}  // namespace
}  // namespace kv4100
