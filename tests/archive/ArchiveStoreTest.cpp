#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::ArchivableCastration;
using test::ArchivableDay;
using test::CastrationRun;

const QDate FirstDay(2024, 3, 1);

class ArchiveStoreTest : public ::testing::Test {
  protected:
    QString Path() const { return dir_.filePath(QStringLiteral("archive.sqlite")); }
    // The file as the messages name it.
    QString Shown() const { return QDir::toNativeSeparators(Path()); }

    std::unique_ptr<SqliteArchive> OpenArchive() {
        auto archive = std::make_unique<SqliteArchive>(Path());
        const ArchiveOutcome opened = archive->Open();
        EXPECT_TRUE(opened.ok) << opened.message.toStdString();
        return archive;
    }

    static int64_t Held(ArchiveStore& archive, const QString& serial) {
        for (const ArchivedMachine& m : archive.Machines()) {
            if (m.serial == serial) {
                return m.castrations;
            }
        }
        return 0;
    }

    QTemporaryDir dir_;
};

// The device ring holds 4000 castrations; a wrap overwrites the oldest slots with new numbers.
TEST_F(ArchiveStoreTest, MergeKeepsEachCastrationOncePerMachine) {
    auto archive = OpenArchive();
    const auto ring = CastrationRun(1, 4000, FirstDay, 40);
    EXPECT_EQ(archive->MergeCastrations("4711", ring).added, 4000);
    EXPECT_EQ(archive->MergeCastrations("4711", ring).added, 0);

    // 150 new records took the slots of the 150 oldest.
    std::vector<CastrationRecord> wrapped(ring.begin() + 150, ring.end());
    const auto fresh = CastrationRun(4001, 150, FirstDay.addDays(100), 40);
    wrapped.insert(wrapped.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(archive->MergeCastrations("4711", wrapped).added, 150);
    EXPECT_EQ(Held(*archive, "4711"), 4150);

    // Another machine with the very same records keeps its own.
    EXPECT_EQ(archive->MergeCastrations("4712", ring).added, 4000);
    EXPECT_EQ(Held(*archive, "4711"), 4150);
    EXPECT_EQ(Held(*archive, "4712"), 4000);

    // Same number and time on another channel is another castration; failed records never count.
    CastrationRecord failed =
        ArchivableCastration(9000, QDateTime(FirstDay, QTime(9, 0), Qt::UTC), 1);
    failed.Nummer = -1;
    CastrationRecord unreceived = failed;
    unreceived.Nummer = 0;
    CastrationRecord otherChannel = ring.front();
    otherChannel.Kanal = 2;
    EXPECT_EQ(archive->MergeCastrations("4711", {failed, unreceived, otherChannel}).added, 1);

    const std::vector<ArchivedMachine> machines = archive->Machines();
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].first, FirstDay);
    EXPECT_EQ(machines[0].last, FirstDay.addDays(103));
}

TEST_F(ArchiveStoreTest, PeriodQueriesCountPerDayAndChannel) {
    auto archive = OpenArchive();
    archive->MergeCastrations("4711", CastrationRun(1, 120, FirstDay, 40));  // 3 days of 40
    const auto days = archive->DayCounts("4711", FirstDay.addDays(1), FirstDay.addDays(5));
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, FirstDay.addDays(1));
    EXPECT_EQ(days[0].castrations, 40);
    EXPECT_EQ(days[0].left, 20);
    EXPECT_EQ(days[0].right, 20);

    const auto records = archive->Castrations("4711", FirstDay.addDays(2), FirstDay.addDays(2));
    ASSERT_EQ(records.size(), 40u);
    EXPECT_EQ(records.front().Nummer, 81);
    EXPECT_EQ(records.back().DatumZeit, QDateTime(FirstDay.addDays(2), QTime(8, 39), Qt::UTC));
    EXPECT_TRUE(archive->DayCounts("4712", FirstDay, FirstDay.addDays(5)).empty());
}

TEST_F(ArchiveStoreTest, DailyRecordOncePerDateWithItsCountCorrected) {
    auto archive = OpenArchive();
    const std::vector<DailyRecord> first = {ArchivableDay(1, FirstDay, 100, 30, true),
                                            ArchivableDay(2, FirstDay.addDays(1), 130, 0, false),
                                            ArchivableDay(0, FirstDay.addDays(2), 0, 0, false)};
    ArchiveOutcome merged = archive->MergeDaily("4711", first);
    EXPECT_EQ(merged.added, 2);
    EXPECT_EQ(merged.corrected, 0);

    // The running day got its count; an unknown count never replaces a known one.
    const std::vector<DailyRecord> later = {ArchivableDay(1, FirstDay, 100, 0, false),
                                            ArchivableDay(2, FirstDay.addDays(1), 130, 55, true)};
    merged = archive->MergeDaily("4711", later);
    EXPECT_EQ(merged.added, 0);
    EXPECT_EQ(merged.corrected, 1);
    EXPECT_EQ(archive->Daily("4711", FirstDay)->Anzahl, 30);
    EXPECT_EQ(archive->Daily("4711", FirstDay.addDays(1))->Anzahl, 55);
    EXPECT_EQ(archive->MergeDaily("4711", later).corrected, 0);
}

TEST_F(ArchiveStoreTest, ReopenedArchiveKeepsItsRecordsAndVersion) {
    OpenArchive()->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40));
    auto archive = OpenArchive();
    EXPECT_EQ(Held(*archive, "4711"), 10);
    EXPECT_EQ(archive->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40)).added, 0);
}

TEST_F(ArchiveStoreTest, DamagedFileIsNamedAndLeftAsItWas) {
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray garbage(8192, 'x');
    file.write(garbage);
    file.close();

    SqliteArchive archive(Path());
    const ArchiveOutcome opened = archive.Open();
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.message, QStringLiteral("Das Archiv %1 ist beschädigt.").arg(Shown()));
    const ArchiveOutcome merged =
        archive.MergeCastrations("4711", CastrationRun(1, 5, FirstDay, 40));
    EXPECT_FALSE(merged.ok);
    EXPECT_EQ(merged.message, opened.message);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(ArchiveStoreTest, ReadOnlyFileIsReadButNotWritten) {
    OpenArchive()->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40));
    QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadUser);

    SqliteArchive archive(Path());
    const ArchiveOutcome opened = archive.Open();
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.message, QStringLiteral("Das Archiv %1 ist schreibgeschützt.").arg(Shown()));
    const ArchiveOutcome merged =
        archive.MergeCastrations("4711", CastrationRun(11, 5, FirstDay, 40));
    EXPECT_FALSE(merged.ok);
    EXPECT_EQ(merged.message, opened.message);
    EXPECT_EQ(Held(archive, "4711"), 10);
    EXPECT_EQ(archive.Castrations("4711", FirstDay, FirstDay).size(), 10u);
}

TEST_F(ArchiveStoreTest, LockedArchiveFailsWholeAndTheNextMergeSucceeds) {
    auto archive = OpenArchive();
    archive->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40));
    const auto next = CastrationRun(1, 20, FirstDay, 40);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        other.setDatabaseName(Path());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        const ArchiveOutcome merged = archive->MergeCastrations("4711", next);
        EXPECT_FALSE(merged.ok);
        EXPECT_EQ(
            merged.message,
            QStringLiteral("Das Archiv %1 ist von einem anderen Programm gesperrt.").arg(Shown()));
        EXPECT_EQ(Held(*archive, "4711"), 10);
        lock.exec(QStringLiteral("COMMIT"));
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    EXPECT_EQ(archive->MergeCastrations("4711", next).added, 10);
    EXPECT_EQ(Held(*archive, "4711"), 20);
}

}  // namespace
}  // namespace kv4100
