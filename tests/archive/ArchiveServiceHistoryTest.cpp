// The archive's service history: snapshots and writes come back as they were stored, and an
// archive of the version before them gains their tables with nothing else touched.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

// Milliseconds kept too: a write and the read-all before it may share a second.
Provenance At(int day, const char* user) {
    return {QDateTime(FirstDay.addDays(day), QTime(10, 15, 7, 40 + day), Qt::OffsetFromUTC, 3600),
            QStringLiteral("werkstatt"), QString::fromLatin1(user)};
}

ParamSnapshot Snapshot(const char* serial, int day, int32_t setPoint) {
    ParamSnapshot s;
    s.serial = QString::fromLatin1(serial);
    s.taken = At(day, "anna");
    for (int i = 0; i < ParamCount; ++i) {
        s.raw[size_t(i)] = i == 8 ? setPoint : -1000 * i;  // negatives and zero come back too
        s.valid[size_t(i)] = true;
    }
    return s;
}

TEST(ArchiveServiceHistory, SnapshotsAndWritesComeBackAsStored) {
    QTemporaryDir dir;
    SqliteArchive archive(dir.filePath("archive.sqlite"));
    ASSERT_TRUE(archive.Open().ok);

    ParamSnapshot unanswered = Snapshot("41007", 0, 400);
    unanswered.valid[12] = false;
    unanswered.raw[12] = 0;  // what the tool holds for an index without a reply
    const std::vector<ParamSnapshot> snapshots = {unanswered, Snapshot("41007", 5, 855),
                                                  Snapshot("41007", 9, 450)};
    for (const ParamSnapshot& s : {snapshots[0], Snapshot("9000", 1, 300), snapshots[1],
                                   snapshots[2], Snapshot("9000", 3, 310)}) {
        const ArchiveOutcome added = archive.AddParamSnapshot(s);
        ASSERT_TRUE(added.ok) << added.message.toStdString();
    }
    const std::vector<ParamWrite> writes = {
        {"41007", At(2, "ben"), WriteOrigin::Entry, 8, 400, 855, 855},
        {"41007", At(2, "ben"), WriteOrigin::File, 25, std::nullopt, 120000, std::nullopt},
        {"41007", At(3, "ben"), WriteOrigin::ClockSet, 59, 0x235959, 0x101507, 0x101508},
    };
    for (const ParamWrite& w : writes) {
        ASSERT_TRUE(archive.AddParamWrite(w).ok);
    }
    ASSERT_TRUE(archive.AddParamWrite({"9000", At(2, "ben"), WriteOrigin::Entry, 8, 1, 2, 2}).ok);

    SqliteArchive again(dir.filePath("archive.sqlite"));
    ASSERT_TRUE(again.Open().ok);
    EXPECT_EQ(again.ParamSnapshots("41007"), snapshots);
    EXPECT_EQ(again.ParamWrites("41007"), writes);
    EXPECT_TRUE(again.ParamSnapshots("4100").empty());
    const std::vector<ParamSnapshot> newest = again.NewestParamSnapshots();
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0], snapshots[2]);
    EXPECT_EQ(newest[1], Snapshot("9000", 3, 310));
}

// Every row of every table the version before the service history had, in a fixed order.
QStringList TableRows(const QString& path, const QString& connection) {
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* table : {"castrations", "daily", "daily_replaced", "readouts",
                                  "castration_days", "machines", "notes", "farms", "handovers"}) {
            EXPECT_TRUE(
                q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table))))
                << table;
            while (q.next()) {
                QStringList fields{QLatin1String(table)};
                for (int i = 0; i < q.record().count(); ++i) {
                    fields << q.value(i).toString();
                }
                rows << fields.join(u'|');
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

TEST(ArchiveServiceHistory, Version2ArchiveGainsTheServiceHistoryWithNothingLost) {
    QTemporaryDir dir;
    const QString path = dir.filePath("archive.sqlite");
    {
        SqliteArchive archive(path);
        ASSERT_TRUE(archive.Open().ok);
        ASSERT_TRUE(archive
                        .MergeCastrations("41007", CastrationRun(1, 250, FirstDay, 100, 3),
                                          WorkshopReadOut())
                        .ok);
        ASSERT_TRUE(archive
                        .MergeDaily("41007",
                                    {test::ArchivableDay(1, FirstDay, 1000, 100, true),
                                     test::ArchivableDay(2, FirstDay.addDays(1), 1100, 0, false)},
                                    WorkshopReadOut(ReadOutLog::Daily))
                        .ok);
        ASSERT_TRUE(archive
                        .MergeDaily("41007",
                                    {test::ArchivableDay(2, FirstDay.addDays(1), 1100, 100, true)},
                                    WorkshopReadOut(ReadOutLog::Daily))
                        .ok);
        ASSERT_TRUE(archive
                        .AddNote("41007", {FirstDay, "Kanal 2 klemmt", "anna", "werkstatt",
                                           At(0, "anna").pcTime})
                        .ok);
        ASSERT_TRUE(archive.SetFarm("41007", "Hof Berger").ok);
        ASSERT_TRUE(archive
                        .AddHandover({"41007", "Hof Berger", FirstDay, FirstDay.addDays(2),
                                      At(3, "anna").pcTime, "anna", "werkstatt", 1, "link"})
                        .ok);
    }
    // The version before: the same file without the service history's tables, as version 2
    // wrote it.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "to-v2");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* statement : {"DROP TABLE param_values", "DROP TABLE param_snapshots",
                                      "DROP TABLE param_writes", "PRAGMA user_version = 2"}) {
            ASSERT_TRUE(q.exec(QString::fromLatin1(statement)))
                << q.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase("to-v2");
    const QStringList before = TableRows(path, "before");
    ASSERT_GT(before.size(), 250);

    SqliteArchive archive(path);
    const ArchiveOutcome opened = archive.Open();
    ASSERT_TRUE(opened.ok) << opened.message.toStdString();
    EXPECT_EQ(TableRows(path, "after"), before);
    for (const ChainCheck& check : CheckChains(archive)) {
        EXPECT_TRUE(check.Intact()) << check.serial.toStdString();
    }
    EXPECT_TRUE(archive.ParamSnapshots("41007").empty());
    ASSERT_TRUE(archive.AddParamSnapshot(Snapshot("41007", 4, 400)).ok);
    ASSERT_TRUE(
        archive.AddParamWrite({"41007", At(4, "ben"), WriteOrigin::Entry, 8, 400, 450, 450}).ok);
    EXPECT_EQ(archive.ParamSnapshots("41007").size(), 1u);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "version");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA user_version") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 3);
    }
    QSqlDatabase::removeDatabase("version");
}

}  // namespace
}  // namespace kv4100
