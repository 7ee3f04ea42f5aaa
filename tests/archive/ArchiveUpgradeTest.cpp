#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveDays.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::WorkshopReadOut;

const QDate FirstDay(2023, 5, 2);

// An archive as the tool wrote it before read-outs were kept: its tables, rows and version
// number exactly as that version stored them.
void WriteVersion1Archive(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "v1");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        for (const char* ddl :
             {"CREATE TABLE castrations (serial TEXT NOT NULL, datumzeit TEXT NOT NULL,"
              " nummer INTEGER NOT NULL, kanal INTEGER NOT NULL, body BLOB NOT NULL,"
              " PRIMARY KEY (serial, datumzeit, nummer, kanal)) WITHOUT ROWID",
              "CREATE TABLE daily (serial TEXT NOT NULL, datum TEXT NOT NULL,"
              " nummer INTEGER NOT NULL, zstand INTEGER NOT NULL, anzahl INTEGER NOT NULL,"
              " anzahl_known INTEGER NOT NULL, body BLOB NOT NULL,"
              " PRIMARY KEY (serial, datum)) WITHOUT ROWID",
              "CREATE TABLE machines (serial TEXT PRIMARY KEY NOT NULL, first TEXT NOT NULL,"
              " last TEXT NOT NULL, castrations INTEGER NOT NULL) WITHOUT ROWID",
              "PRAGMA journal_mode=WAL"}) {
            ASSERT_TRUE(q.exec(QString::fromLatin1(ddl))) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.transaction());
        const struct {
            QString serial;
            int count;
        } machines[] = {{"41007", 300}, {"5", 40}};
        for (const auto& m : machines) {
            for (const CastrationRecord& r : CastrationRun(1, m.count, FirstDay, 100, 3)) {
                q.prepare("INSERT INTO castrations VALUES (?, ?, ?, ?, ?)");
                q.addBindValue(m.serial);
                q.addBindValue(r.DatumZeit.toString("yyyy-MM-dd HH:mm:ss"));
                q.addBindValue(r.Nummer);
                q.addBindValue(r.Kanal);
                q.addBindValue(QByteArray(reinterpret_cast<const char*>(r.Body), sizeof r.Body));
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            q.prepare("INSERT INTO machines VALUES (?, ?, ?, ?)");
            q.addBindValue(m.serial);
            q.addBindValue(FirstDay.toString("yyyy-MM-dd"));
            q.addBindValue(FirstDay.addDays((m.count - 1) / 100).toString("yyyy-MM-dd"));
            q.addBindValue(m.count);
            ASSERT_TRUE(q.exec());
        }
        // The daily log reaches back before the castration ring; one day's count is unknown.
        for (int i = 0; i < 30; ++i) {
            const DailyRecord d = ArchivableDay(i + 1, FirstDay.addDays(i - 27), 1000 + i * 10,
                                                i == 29 ? 0 : 10, i != 29);
            q.prepare("INSERT INTO daily VALUES (?, ?, ?, ?, ?, ?, ?)");
            q.addBindValue("41007");
            q.addBindValue(d.Datum.toString("yyyy-MM-dd"));
            q.addBindValue(d.Nummer);
            q.addBindValue(d.ZStand);
            q.addBindValue(d.Anzahl);
            q.addBindValue(d.AnzahlKnown ? 1 : 0);
            q.addBindValue(QByteArray(16, char(i)));
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(db.commit());
        ASSERT_TRUE(q.exec("PRAGMA user_version = 1"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("v1");
}

TEST(ArchiveUpgrade, EveryRecordOfAVersion1ArchiveIsKeptAndItsChainStartsAtTheUpgrade) {
    QTemporaryDir dir;
    const QString path = dir.filePath("archive.sqlite");
    WriteVersion1Archive(path);

    SqliteArchive archive(path);
    const ArchiveOutcome opened = archive.Open();
    ASSERT_TRUE(opened.ok) << opened.message.toStdString();
    const std::vector<ArchivedMachine> machines = archive.Machines();
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].serial, "41007");
    EXPECT_EQ(machines[0].castrations, 300);
    EXPECT_EQ(machines[0].daily, 30);
    EXPECT_EQ(machines[0].first, FirstDay.addDays(-27));  // the daily log's first day
    EXPECT_EQ(machines[0].last, FirstDay.addDays(2));
    EXPECT_EQ(machines[1].serial, "5");
    EXPECT_EQ(machines[1].castrations, 40);
    EXPECT_EQ(archive.Castrations("41007", FirstDay, FirstDay.addDays(5)).size(), 300u);
    EXPECT_EQ(archive.Castrations("41007", FirstDay, FirstDay).back().Nummer, 100);

    // Every day from both logs: the daily records before the ring, and the days in it.
    const std::vector<ArchivedDay> days =
        ArchiveDays(archive, "41007", FirstDay.addDays(-30), FirstDay.addDays(5));
    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(days.front().source, DaySource::Daily);
    EXPECT_EQ(days.front().Counted(), 10);
    EXPECT_EQ(days[27].date, FirstDay);
    EXPECT_EQ(days[27].source, DaySource::Both);  // 100 records against a count of 10
    EXPECT_EQ(days[27].Counted(), 100);
    EXPECT_EQ(days[27].middle, 33);
    EXPECT_FALSE(days[29].daily);  // the unknown count
    EXPECT_EQ(days[29].source, DaySource::Records);
    EXPECT_EQ(SumDays(days).counted, 27 * 10 + 300);

    // One read-out per machine at the upgrade holds all it had; the chain goes on from there.
    const std::vector<ArchivedReadOut> readOuts = archive.ReadOuts("41007");
    ASSERT_EQ(readOuts.size(), 1u);
    EXPECT_EQ(readOuts[0].readOut.log, ReadOutLog::Upgrade);
    EXPECT_EQ(readOuts[0].readOut.held, 330);
    EXPECT_EQ(readOuts[0].readOut.added, 330);
    EXPECT_TRUE(readOuts[0].readOut.pcTime.isValid());
    EXPECT_EQ(
        archive
            .MergeCastrations("41007", CastrationRun(1, 310, FirstDay, 100, 3), WorkshopReadOut())
            .added,
        10);
    EXPECT_EQ(archive.ReadOuts("41007").size(), 2u);
    for (const ChainCheck& check : CheckChains(archive)) {
        EXPECT_TRUE(check.Intact()) << check.serial.toStdString();
    }

    // The service history's tables came with the later steps: a snapshot and a write are kept.
    ParamSnapshot snapshot;
    snapshot.serial = "41007";
    snapshot.taken = {QDateTime(FirstDay, QTime(10, 15, 7, 40), Qt::OffsetFromUTC, 3600),
                      "werkstatt", "anna"};
    snapshot.raw[8] = 400;
    snapshot.valid[8] = true;
    ASSERT_TRUE(archive.AddParamSnapshot(snapshot).ok);
    ASSERT_TRUE(
        archive.AddParamWrite({"41007", snapshot.taken, WriteOrigin::Entry, 8, 400, 450, 450}).ok);
    EXPECT_EQ(archive.ParamSnapshots("41007"), std::vector<ParamSnapshot>{snapshot});
    EXPECT_EQ(archive.ParamWrites("41007").size(), 1u);

    // Opened again, nothing is upgraded twice.
    SqliteArchive again(path);
    ASSERT_TRUE(again.Open().ok);
    EXPECT_EQ(again.ReadOuts("41007").size(), 2u);
    EXPECT_EQ(again.Machines()[0].castrations, 310);
}

TEST(ArchiveUpgrade, ArchiveOfANewerVersionIsRefusedAndLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("archive.sqlite");
    {
        SqliteArchive archive(path);
        ASSERT_TRUE(archive.Open().ok);
        archive.MergeCastrations("41007", CastrationRun(1, 10, FirstDay, 100), WorkshopReadOut());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(
            QStringLiteral("PRAGMA user_version = %1").arg(SqliteArchive::SchemaVersion + 1));
        db.close();
    }
    QSqlDatabase::removeDatabase("newer");
    SqliteArchive archive(path);
    const ArchiveOutcome opened = archive.Open();
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(
        opened.message,
        QStringLiteral("Das Archiv %1 stammt von einer neueren Version des Programms.").arg(path));
    EXPECT_FALSE(
        archive.MergeCastrations("41007", CastrationRun(11, 5, FirstDay, 100), WorkshopReadOut())
            .ok);
}

}  // namespace
}  // namespace kv4100
