// What the laptop's SQLite archive does as a file: damaged, read-only, another program's,
// held by another program, on a full disk. The store's contract is in ArchiveStoreContractTest.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "ArchiveTestSupport.h"
#include "FileSizeLimit.h"
#include "archive/ArchiveDays.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::ArchivableCastration;
using test::ArchivableDay;
using test::CastrationRun;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

class SqliteArchiveTest : public ::testing::Test {
  protected:
    QString Path() const { return dir_.filePath(QStringLiteral("archive.sqlite")); }
    // The file as the messages name it.
    QString Shown() const { return QDir::toNativeSeparators(Path()); }

    std::unique_ptr<SqliteArchive> OpenArchive(
        std::chrono::milliseconds busyTimeout = SqliteArchive::DefaultBusyTimeout) {
        auto archive = std::make_unique<SqliteArchive>(Path(), busyTimeout);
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

TEST_F(SqliteArchiveTest, DamagedFileIsNamedAndLeftAsItWas) {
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
        archive.MergeCastrations("4711", CastrationRun(1, 5, FirstDay, 40), WorkshopReadOut());
    EXPECT_FALSE(merged.ok);
    EXPECT_EQ(merged.message, opened.message);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(SqliteArchiveTest, ReadOnlyFileIsReadButNotWritten) {
    OpenArchive()->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut());
    QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadUser);

    SqliteArchive archive(Path());
    const ArchiveOutcome opened = archive.Open();
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.message, QStringLiteral("Das Archiv %1 ist schreibgeschützt.").arg(Shown()));
    const ArchiveOutcome merged =
        archive.MergeCastrations("4711", CastrationRun(11, 5, FirstDay, 40), WorkshopReadOut());
    EXPECT_FALSE(merged.ok);
    EXPECT_EQ(merged.message, opened.message);
    EXPECT_EQ(Held(archive, "4711"), 10);
    EXPECT_EQ(archive.Castrations("4711", FirstDay, FirstDay).size(), 10u);
    EXPECT_TRUE(CheckChain(archive, "4711").Intact());
    // Read as it is: no journal or index file beside it, which a folder closed to new files
    // would not take and which would stay behind in one that takes them.
    EXPECT_FALSE(QFile::exists(Path() + "-wal"));
    EXPECT_FALSE(QFile::exists(Path() + "-shm"));
}

// Another program's database is not taken over: refused with a sentence, and left byte for byte
// as it was, its journal mode too.
TEST_F(SqliteArchiveTest, AnotherProgramsDatabaseIsRefusedAndLeftAsItIs) {
    for (const char* table : {"foo (a INTEGER)", "machines (serial TEXT, first TEXT)"}) {
        SCOPED_TRACE(table);
        QFile::remove(Path());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
            db.setDatabaseName(Path());
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE %1").arg(table)));
            db.close();
        }
        QSqlDatabase::removeDatabase("other");
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        SqliteArchive archive(Path());
        const ArchiveOutcome opened = archive.Open();
        EXPECT_FALSE(opened.ok);
        EXPECT_FALSE(archive.IsOpen());
        EXPECT_EQ(opened.message,
                  QStringLiteral("Die Datei %1 ist kein Archiv dieses Programms; sie bleibt, wie "
                                 "sie ist.")
                      .arg(Shown()));
        EXPECT_FALSE(
            archive.MergeCastrations("4711", CastrationRun(1, 5, FirstDay, 40), WorkshopReadOut())
                .ok);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
        EXPECT_FALSE(QFile::exists(Path() + "-wal"));
    }
}

// SQLite keeps ":memory:" in memory: a merge into it would be reported and lost.
TEST_F(SqliteArchiveTest, MemoryIsNoArchive) {
    SqliteArchive archive(QStringLiteral(":memory:"));
    const ArchiveOutcome opened = archive.Open();
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.message,
              "Das Archiv \":memory:\" ist keine Datei; KV4100_ARCHIVE muss eine Datei nennen.");
    const ArchiveOutcome merged =
        archive.MergeCastrations("4711", CastrationRun(1, 5, FirstDay, 40), WorkshopReadOut());
    EXPECT_FALSE(merged.ok);
    EXPECT_EQ(merged.message, opened.message);
}

// While another program holds the archive open, a merge still reaches the file itself: the file
// alone, copied, holds it.
TEST_F(SqliteArchiveTest, FileAloneHoldsEveryMergeWhileAnotherProgramHasItOpen) {
    auto archive = OpenArchive();
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
    other.setDatabaseName(Path());
    ASSERT_TRUE(other.open());
    {
        QSqlQuery look(other);
        ASSERT_TRUE(look.exec("SELECT count(*) FROM machines") && look.next());
    }
    ASSERT_TRUE(
        archive->MergeCastrations("4711", CastrationRun(1, 4000, FirstDay, 40), WorkshopReadOut())
            .ok);
    const QString copy = dir_.filePath("copy.sqlite");
    ASSERT_TRUE(QFile::copy(Path(), copy));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
    SqliteArchive copied(copy);
    ASSERT_TRUE(copied.Open().ok);
    EXPECT_EQ(Held(copied, "4711"), 4000);
    EXPECT_TRUE(CheckChain(copied, "4711").Intact());
}

// Held longer than the merge waits: the merge gives up as a whole and says why.
TEST_F(SqliteArchiveTest, LockedArchiveFailsWholeAndTheNextMergeSucceeds) {
    auto archive = OpenArchive(std::chrono::milliseconds(300));
    archive->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut());
    const auto next = CastrationRun(1, 20, FirstDay, 40);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        other.setDatabaseName(Path());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        const ArchiveOutcome merged = archive->MergeCastrations("4711", next, WorkshopReadOut());
        EXPECT_FALSE(merged.ok);
        EXPECT_EQ(
            merged.message,
            QStringLiteral("Das Archiv %1 ist von einem anderen Programm gesperrt.").arg(Shown()));
        EXPECT_EQ(Held(*archive, "4711"), 10);
        lock.exec(QStringLiteral("COMMIT"));
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    EXPECT_EQ(archive->MergeCastrations("4711", next, WorkshopReadOut()).added, 10);
    EXPECT_EQ(Held(*archive, "4711"), 20);
}

// Another program's merge holds the archive for a second, having written already: this merge
// waits for it and then takes its turn, rather than reading first and being refused the write.
TEST_F(SqliteArchiveTest, MergeWaitsForAnotherProgramsMergeToEnd) {
    auto archive = OpenArchive();
    archive->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut());
    std::atomic<bool> holding = false;
    std::thread otherProgram([&] {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "writer");
            other.setDatabaseName(Path());
            ASSERT_TRUE(other.open());
            QSqlQuery write(other);
            ASSERT_TRUE(write.exec(QStringLiteral("BEGIN IMMEDIATE")));
            // A write of its own: the schema version, unchanged.
            EXPECT_TRUE(write.exec(
                QStringLiteral("PRAGMA user_version = %1").arg(SqliteArchive::SchemaVersion)));
            holding = true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            EXPECT_TRUE(write.exec(QStringLiteral("COMMIT")));
            other.close();
        }
        QSqlDatabase::removeDatabase("writer");
    });
    while (!holding) {
        std::this_thread::yield();
    }
    const ArchiveOutcome merged =
        archive->MergeCastrations("4711", CastrationRun(1, 20, FirstDay, 40), WorkshopReadOut());
    otherProgram.join();
    EXPECT_TRUE(merged.ok) << merged.message.toStdString();
    EXPECT_EQ(merged.added, 10);
    EXPECT_EQ(Held(*archive, "4711"), 20);
}

// A disk that fills up during a merge: the merge fails whole, says so in words, and the next
// one, with room again, archives everything.
TEST_F(SqliteArchiveTest, FullDiskIsNamedAsSuchAndTheNextMergeSucceeds) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << test::NoFileSizeLimit;
#else
    auto archive = OpenArchive();
    archive->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut());
    const auto ring = CastrationRun(1, 4000, FirstDay, 40);
    ArchiveOutcome merged;
    {
        const test::FileSizeLimit full(100000);
        merged = archive->MergeCastrations("4711", ring, WorkshopReadOut());
    }
    EXPECT_FALSE(merged.ok);
    EXPECT_EQ(merged.message.toStdString(),
              QStringLiteral("Das Archiv %1 kann nicht geschrieben werden: Auf dem Datenträger "
                             "ist kein Platz mehr.")
                  .arg(Path())
                  .toStdString());
    EXPECT_EQ(Held(*archive, "4711"), 10);
    EXPECT_EQ(archive->MergeCastrations("4711", ring, WorkshopReadOut()).added, 3990);
#endif
}

}  // namespace
}  // namespace kv4100
