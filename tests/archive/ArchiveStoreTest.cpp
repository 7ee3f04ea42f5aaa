/*
 * Exercises the SQLite archive of machine read-outs through its own interface: merging castrations
 * and daily records, querying them, and keeping notes, farms and handovers. A test typically opens
 * an archive at the fixture's path, merges generated records and checks both the returned outcome
 * and what later queries give back. The failure tests first bring the file into a bad state, such
 * as garbage, write-protected, foreign or locked, and then check the German message and that
 * nothing was half written. Where a second SQLite connection plays another program, its handles
 * have to be gone before its connection name is removed.
 */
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

// The expected dates below are offsets from this day, so moving it moves both the generated
// records and the expectations. The read-out and note times written out as dates in 2024 do not
// move with it.
const QDate FirstDay(2024, 3, 1);

// GoogleTest builds a new fixture object for each test, so a test starts with an empty directory
// and no archive file left by another.
class ArchiveStoreTest : public ::testing::Test {
  protected:
    QString Path() const { return dir_.filePath(QStringLiteral("archive.sqlite")); }
    // The file as the messages name it.
    QString Shown() const { return QDir::toNativeSeparators(Path()); }

    // Opens the archive at Path(), and a second call in the same test reopens the same file. A
    // failed open is reported with its message, but the object is still returned, because an
    // ASSERT cannot be used in a function that returns a value. Tests that expect Open() to fail
    // build their SqliteArchive themselves.
    std::unique_ptr<SqliteArchive> OpenArchive(
        std::chrono::milliseconds busyTimeout = SqliteArchive::DefaultBusyTimeout) {
        auto archive = std::make_unique<SqliteArchive>(Path(), busyTimeout);
        const ArchiveOutcome opened = archive->Open();
        EXPECT_TRUE(opened.ok) << opened.message.toStdString();
        return archive;
    }

    // Looks the serial up in the machine list instead of counting records, so it also checks the
    // totals kept there. A machine that is not listed gives 0, the same as one listed without
    // castrations.
    static int64_t Held(ArchiveStore& archive, const QString& serial) {
        for (const ArchivedMachine& m : archive.Machines()) {
            if (m.serial == serial) {
                return m.castrations;
            }
        }
        return 0;
    }

    // Deletes the directory with its contents when the fixture goes. Archives local to a test body
    // are destroyed before that, so the file is closed by then.
    QTemporaryDir dir_;
};

// The device ring holds 4000 castrations; a wrap overwrites the oldest slots with new numbers.
TEST_F(ArchiveStoreTest, MergeKeepsEachCastrationOncePerMachine) {
    auto archive = OpenArchive();
    // 4000 records at 40 a day fill 100 days, from FirstDay to FirstDay + 99.
    const auto ring = CastrationRun(1, 4000, FirstDay, 40);
    EXPECT_EQ(archive->MergeCastrations("4711", ring, WorkshopReadOut()).added, 4000);
    // Merging the same ring again has to be harmless, since a device hands out its old records
    // with every read-out.
    EXPECT_EQ(archive->MergeCastrations("4711", ring, WorkshopReadOut()).added, 0);

    // 150 new records took the slots of the 150 oldest.
    std::vector<CastrationRecord> wrapped(ring.begin() + 150, ring.end());
    // Numbers 4001 to 4150 start on day 100, right after the ring's last day. With the 3850
    // records kept from the ring they make a full ring of 4000 again, of which just these 150 are
    // new to the archive: 4000 + 150 = 4150 held.
    const auto fresh = CastrationRun(4001, 150, FirstDay.addDays(100), 40);
    wrapped.insert(wrapped.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(archive->MergeCastrations("4711", wrapped, WorkshopReadOut()).added, 150);
    EXPECT_EQ(Held(*archive, "4711"), 4150);

    // Another machine with the very same records keeps its own.
    EXPECT_EQ(archive->MergeCastrations("4712", ring, WorkshopReadOut()).added, 4000);
    EXPECT_EQ(Held(*archive, "4711"), 4150);
    EXPECT_EQ(Held(*archive, "4712"), 4000);

    // Same number and time on another channel is another castration; failed records never count.
    CastrationRecord failed =
        ArchivableCastration(9000, QDateTime(FirstDay, QTime(9, 0), Qt::UTC), 1);
    // The numbers -1 and 0 mark records that are no castration. Both are merged together with one
    // good record below, so the expected count of 1 shows that they are skipped without spoiling
    // the rest of the merge.
    failed.Nummer = -1;
    CastrationRecord unreceived = failed;
    unreceived.Nummer = 0;
    CastrationRecord otherChannel = ring.front();
    otherChannel.Kanal = 2;
    EXPECT_EQ(
        archive->MergeCastrations("4711", {failed, unreceived, otherChannel}, WorkshopReadOut())
            .added,
        1);

    // The last day comes from the fresh run: 150 records at 40 a day take days 100 to 103, with 30
    // on the last one. The record on the other channel copies the ring's first time and so leaves
    // both ends of the period alone.
    const std::vector<ArchivedMachine> machines = archive->Machines();
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].first, FirstDay);
    EXPECT_EQ(machines[0].last, FirstDay.addDays(103));
}

TEST_F(ArchiveStoreTest, PeriodQueriesCountPerDayAndChannel) {
    auto archive = OpenArchive();
    // 3 days of 40, channels left, right and middle in turn.
    archive->MergeCastrations("4711", CastrationRun(1, 120, FirstDay, 40, 3), WorkshopReadOut());
    // Ten more castrations on the second day, merged separately, so that the day's count has to
    // add up records from two read-outs.
    archive->MergeCastrations("4711", CastrationRun(121, 10, FirstDay.addDays(1), 40, 3),
                              WorkshopReadOut());
    // The period reaches past the last record. Days without castrations give no entry, so two days
    // come back and not five.
    const auto days = archive->CastrationDays("4711", FirstDay.addDays(1), FirstDay.addDays(5));
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, FirstDay.addDays(1));
    EXPECT_EQ(days[0].castrations, 50);
    // The second day holds numbers 41 to 80 and 121 to 130. With the channels in turn from number
    // 1, number 41 falls on the right, so its 40 records split into 13 left, 14 right and 13
    // middle. Number 121 starts at the left again and adds 4, 3 and 3.
    EXPECT_EQ(days[0].left, 13 + 4);
    EXPECT_EQ(days[0].right, 14 + 3);
    EXPECT_EQ(days[0].middle, 13 + 3);

    // Both ends of a period belong to it: the same day as start and end gives that whole day, here
    // numbers 81 to 120 in ascending order.
    const auto records = archive->Castrations("4711", FirstDay.addDays(2), FirstDay.addDays(2));
    ASSERT_EQ(records.size(), 40u);
    EXPECT_EQ(records.front().Nummer, 81);
    EXPECT_EQ(records.back().DatumZeit, QDateTime(FirstDay.addDays(2), QTime(8, 39), Qt::UTC));
    // An unknown serial gives an empty result, not the records of another machine.
    EXPECT_TRUE(archive->CastrationDays("4712", FirstDay, FirstDay.addDays(5)).empty());
}

TEST_F(ArchiveStoreTest, DailyRecordOncePerDateWithItsCountCorrected) {
    auto archive = OpenArchive();
    // The last two arguments are the day's count and whether it is known. The third record, with
    // number 0, is not archived, which is why two of three are added.
    const std::vector<DailyRecord> first = {ArchivableDay(1, FirstDay, 100, 30, true),
                                            ArchivableDay(2, FirstDay.addDays(1), 130, 0, false),
                                            ArchivableDay(0, FirstDay.addDays(2), 0, 0, false)};
    ArchiveOutcome merged = archive->MergeDaily("4711", first, WorkshopReadOut(ReadOutLog::Daily));
    EXPECT_EQ(merged.added, 2);
    EXPECT_EQ(merged.corrected, 0);

    // The running day got its count; an unknown count never replaces a known one.
    const std::vector<DailyRecord> later = {ArchivableDay(1, FirstDay, 100, 0, false),
                                            ArchivableDay(2, FirstDay.addDays(1), 130, 55, true)};
    merged = archive->MergeDaily("4711", later, WorkshopReadOut(ReadOutLog::Daily));
    EXPECT_EQ(merged.added, 0);
    EXPECT_EQ(merged.corrected, 1);
    EXPECT_EQ(archive->Daily("4711", FirstDay)->Anzahl, 30);
    EXPECT_EQ(archive->Daily("4711", FirstDay.addDays(1))->Anzahl, 55);
    // Merging the same list once more corrects nothing: 55 already stands, and a known count that
    // is equal is no correction.
    EXPECT_EQ(archive->MergeDaily("4711", later, WorkshopReadOut(ReadOutLog::Daily)).corrected, 0);
}

TEST_F(ArchiveStoreTest, ReopenedArchiveKeepsItsRecordsAndVersion) {
    // The returned pointer is a temporary, so this archive is destroyed at the end of the
    // statement and the next line really opens the file afresh.
    OpenArchive()->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut());
    auto archive = OpenArchive();
    EXPECT_EQ(Held(*archive, "4711"), 10);
    EXPECT_EQ(
        archive->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut())
            .added,
        0);
}

TEST_F(ArchiveStoreTest, DamagedFileIsNamedAndLeftAsItWas) {
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bytes without SQLite's file header, so SQLite does not take the file for a database.
    const QByteArray garbage(8192, 'x');
    file.write(garbage);
    file.close();

    SqliteArchive archive(Path());
    const ArchiveOutcome opened = archive.Open();
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.message, QStringLiteral("Das Archiv %1 ist beschädigt.").arg(Shown()));
    // A merge after a failed Open() has to fail with the same message, so a caller that goes on
    // regardless still learns the real cause.
    const ArchiveOutcome merged =
        archive.MergeCastrations("4711", CastrationRun(1, 5, FirstDay, 40), WorkshopReadOut());
    EXPECT_FALSE(merged.ok);
    EXPECT_EQ(merged.message, opened.message);
    // Comparing the whole content shows that neither Open() nor the refused merge repaired,
    // emptied or replaced the file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(ArchiveStoreTest, ReadOnlyFileIsReadButNotWritten) {
    // The writing archive is closed at the end of this statement, before the permissions change,
    // so it cannot keep a handle that may still write.
    OpenArchive()->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut());
    QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadUser);

    SqliteArchive archive(Path());
    const ArchiveOutcome opened = archive.Open();
    // For a write-protected archive, ok being false does not mean closed: the merge is refused,
    // while the machine list, the records and the chain check below still work on the same object.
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
TEST_F(ArchiveStoreTest, AnotherProgramsDatabaseIsRefusedAndLeftAsItIs) {
    // The first table has a name foreign to the archive. The second is called machines, as the
    // archive's own table is, but has just two columns, so finding a table of that name must not
    // be enough to accept the file.
    for (const char* table : {"foo (a INTEGER)", "machines (serial TEXT, first TEXT)"}) {
        SCOPED_TRACE(table);
        // The second round needs a new file, otherwise it would still contain the first round's
        // table.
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
        // Unlike the write-protected archive, a foreign database does not stay open for reading
        // either.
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
        // The archive object is still alive here, so a write-ahead file it had open would be
        // found.
        EXPECT_FALSE(QFile::exists(Path() + "-wal"));
    }
}

// SQLite keeps ":memory:" in memory: a merge into it would be reported and lost.
TEST_F(ArchiveStoreTest, MemoryIsNoArchive) {
    SqliteArchive archive(QStringLiteral(":memory:"));
    const ArchiveOutcome opened = archive.Open();
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.message,
              "Das Archiv \":memory:\" ist keine Datei; KV4100_ARCHIVE muss eine Datei nennen.");
    const ArchiveOutcome merged =
        archive.MergeCastrations("4711", CastrationRun(1, 5, FirstDay, 40), WorkshopReadOut());
    // The merge has to fail too, or it would report records as archived that vanish with the
    // process.
    EXPECT_FALSE(merged.ok);
    EXPECT_EQ(merged.message, opened.message);
}

// While another program holds the archive open, a merge still reaches the file itself: the file
// alone, copied, holds it.
TEST_F(ArchiveStoreTest, FileAloneHoldsEveryMergeWhileAnotherProgramHasItOpen) {
    auto archive = OpenArchive();
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
    other.setDatabaseName(Path());
    ASSERT_TRUE(other.open());
    {
        QSqlQuery look(other);
        // SQLite does not read the file when a connection is opened, but at the first statement.
        // Without this query the other connection would not really be using the archive during the
        // merge.
        ASSERT_TRUE(look.exec("SELECT count(*) FROM machines") && look.next());
    }
    ASSERT_TRUE(
        archive->MergeCastrations("4711", CastrationRun(1, 4000, FirstDay, 40), WorkshopReadOut())
            .ok);
    const QString copy = dir_.filePath("copy.sqlite");
    // Copied while both connections are open, so no clean-up at closing can have moved the merge
    // into the main file beforehand. The copy has no "-wal" file beside it: whatever was still
    // there would be missing from the 4000.
    ASSERT_TRUE(QFile::copy(Path(), copy));
    other.close();
    // Assigning an empty handle drops this variable's hold on the connection, which closing alone
    // does not do.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
    SqliteArchive copied(copy);
    ASSERT_TRUE(copied.Open().ok);
    EXPECT_EQ(Held(copied, "4711"), 4000);
    EXPECT_TRUE(CheckChain(copied, "4711").Intact());
}

// Held longer than the merge waits: the merge gives up as a whole and says why.
TEST_F(ArchiveStoreTest, LockedArchiveFailsWholeAndTheNextMergeSucceeds) {
    // A short wait keeps the test quick, as the lock below is held for as long as the merge tries.
    auto archive = OpenArchive(std::chrono::milliseconds(300));
    archive->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut());
    // Numbers 1 to 10 are archived already, so a successful merge adds 10 and leaves 20 held.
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
        // Read while the other connection still holds its lock. This relies on SQLite's WAL mode,
        // where an exclusive transaction keeps out writers but not readers.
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
TEST_F(ArchiveStoreTest, MergeWaitsForAnotherProgramsMergeToEnd) {
    auto archive = OpenArchive();
    archive->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut());
    std::atomic<bool> holding = false;
    // The connection is opened, used and removed inside the thread, because Qt allows a database
    // connection to be used just in the thread that created it.
    std::thread otherProgram([&] {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "writer");
            other.setDatabaseName(Path());
            ASSERT_TRUE(other.open());
            QSqlQuery write(other);
            // Takes the write lock at once, whereas a plain BEGIN would wait for the first
            // statement that needs it.
            ASSERT_TRUE(write.exec(QStringLiteral("BEGIN IMMEDIATE")));
            // A write of its own: the schema version, unchanged.
            EXPECT_TRUE(write.exec(
                QStringLiteral("PRAGMA user_version = %1").arg(SqliteArchive::SchemaVersion)));
            // Set after the write, so the main thread starts its merge when the lock is surely
            // held. The archive's default busy timeout has to outlast the second that follows.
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
    // Joined before the checks, because destroying a thread that has not been joined ends the
    // program.
    otherProgram.join();
    EXPECT_TRUE(merged.ok) << merged.message.toStdString();
    EXPECT_EQ(merged.added, 10);
    EXPECT_EQ(Held(*archive, "4711"), 20);
}

// A disk that fills up during a merge: the merge fails whole, says so in words, and the next
// one, with room again, archives everything.
TEST_F(ArchiveStoreTest, FullDiskIsNamedAsSuchAndTheNextMergeSucceeds) {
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
    // Path() serves here in place of Shown(), since this branch is not built for Windows and the
    // separators are the same elsewhere.
    EXPECT_EQ(merged.message.toStdString(),
              QStringLiteral("Das Archiv %1 kann nicht geschrieben werden: Auf dem Datenträger "
                             "ist kein Platz mehr.")
                  .arg(Path())
                  .toStdString());
    EXPECT_EQ(Held(*archive, "4711"), 10);
    // The ring contains the 10 records archived before the failure, so 3990 are new. Had the
    // failed merge left some of its records behind, the number would be smaller.
    EXPECT_EQ(archive->MergeCastrations("4711", ring, WorkshopReadOut()).added, 3990);
#endif
}

// Every merge is a read-out with its provenance and a link to the machine's read-out before,
// whether it added anything or not.
TEST_F(ArchiveStoreTest, EveryMergeIsARecordedReadOut) {
    auto archive = OpenArchive();
    ReadOut first = WorkshopReadOut();
    first.held = 120;
    // Read-outs are numbered per machine from 1. The merge returns the number it was given, even
    // if it added nothing, as the second one shows.
    EXPECT_EQ(archive->MergeCastrations("4711", CastrationRun(1, 120, FirstDay, 40), first).readOut,
              1);
    ReadOut again =
        WorkshopReadOut(ReadOutLog::Castrations,
                        QDateTime(QDate(2024, 7, 1), QTime(14, 0), Qt::OffsetFromUTC, 7200));
    // A read-out without a device time has to come back without one, not with a substitute.
    again.deviceTime = QDateTime();
    again.held = 120;
    EXPECT_EQ(archive->MergeCastrations("4711", CastrationRun(1, 120, FirstDay, 40), again).readOut,
              2);
    ReadOut daily = WorkshopReadOut(ReadOutLog::Daily);
    daily.held = 2;
    archive->MergeDaily("4711",
                        {ArchivableDay(1, FirstDay, 100, 30, true),
                         ArchivableDay(2, FirstDay.addDays(1), 130, 0, false)},
                        daily);
    archive->MergeCastrations("4712", CastrationRun(1, 3, FirstDay, 40), WorkshopReadOut());

    const std::vector<ArchivedReadOut> readOuts = archive->ReadOuts("4711");
    // An ASSERT, because the loop below uses the same index for the three expected entries.
    ASSERT_EQ(readOuts.size(), 3u);
    const struct {
        ReadOut origin;
        int added;
    } expected[] = {{first, 120}, {again, 0}, {daily, 2}};
    for (size_t i = 0; i < readOuts.size(); ++i) {
        const ReadOut& r = readOuts[i].readOut;
        const ReadOut& o = expected[i].origin;
        EXPECT_EQ(readOuts[i].serial, "4711");
        EXPECT_EQ(readOuts[i].sequence, int(i) + 1);
        EXPECT_EQ(r.pcTime, o.pcTime) << i;
        // QDateTime compares moments, so 14:00 at +2 hours equals 12:00 UTC. The offset needs its
        // own check to show that the local time of the computer was kept.
        EXPECT_EQ(r.pcTime.offsetFromUtc(), o.pcTime.offsetFromUtc()) << i;
        EXPECT_EQ(r.deviceTime, o.deviceTime) << i;
        EXPECT_EQ(r.computer, o.computer);
        EXPECT_EQ(r.user, o.user);
        EXPECT_EQ(r.toolVersion, o.toolVersion);
        EXPECT_EQ(r.log, o.log);
        EXPECT_EQ(r.held, o.held);
        EXPECT_EQ(r.added, expected[i].added);
        EXPECT_EQ(r.corrected, 0);
        EXPECT_EQ(readOuts[i].link.size(), 32);
    }
    EXPECT_NE(readOuts[0].link, readOuts[1].link);
    EXPECT_EQ(archive->ReadOuts("4712").size(), 1u);
    // The read-outs whose records lie in a period.
    const QString self = archive->Origin();
    // Read-out 2 is absent because it added no records. Read-out 3, the daily log, reaches to the
    // second day, so on the third day just read-out 1 is left, whose 120 castrations cover three
    // days.
    EXPECT_EQ(archive->ReadOutsOfPeriod("4711", FirstDay, FirstDay),
              (std::vector<ReadOutRef>{{self, 1}, {self, 3}}));
    EXPECT_EQ(archive->ReadOutsOfPeriod("4711", FirstDay.addDays(2), FirstDay.addDays(2)),
              (std::vector<ReadOutRef>{{self, 1}}));
}

// A correction replaces the day's count for the pages, and the version it replaced stays in the
// archive under the read-out that stored it.
TEST_F(ArchiveStoreTest, CorrectedDailyRecordKeepsItsEarlierVersion) {
    auto archive = OpenArchive();
    archive->MergeDaily("4711", {ArchivableDay(5, FirstDay, 100, 0, false)},
                        WorkshopReadOut(ReadOutLog::Daily));
    const ArchiveOutcome corrected = archive->MergeDaily(
        "4711", {ArchivableDay(5, FirstDay, 100, 42, true)}, WorkshopReadOut(ReadOutLog::Daily));
    EXPECT_EQ(corrected.corrected, 1);
    EXPECT_EQ(archive->ReadOuts("4711")[1].readOut.corrected, 1);

    // Collects the stored daily versions in the order they are handed over, as pairs of read-out
    // number and count. An unknown count is noted as -1 to keep it apart from a real 0.
    struct Versions final : EvidenceSink {
        void Castration(const ReadOutRef&, const StoredCastration&, bool) override {}
        void Daily(const ReadOutRef& readOut, const StoredDaily& record, bool current) override {
            seen.push_back({readOut.sequence, record.anzahlKnown ? int(record.anzahl) : -1});
            // Holds for this data alone: the version with the unknown count is the replaced one,
            // and the version with 42 is the one that stands.
            EXPECT_EQ(current, record.anzahlKnown);
        }
        void Unreadable(const ReadOutRef&, const StoredUnreadable&) override {}
        std::vector<std::pair<int, int>> seen;
    } versions;
    ASSERT_TRUE(archive->ReadEvidence("4711", versions).ok);
    EXPECT_EQ(versions.seen, (std::vector<std::pair<int, int>>{{1, -1}, {2, 42}}));
    const auto counts = archive->DailyCounts("4711", FirstDay, FirstDay);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].count, 42);
}

// The machine list spans both logs: a machine read only for its daily log is there too.
TEST_F(ArchiveStoreTest, MachineListSpansBothLogs) {
    auto archive = OpenArchive();
    // The daily records lie almost two years before the castrations, so the machine's period has
    // to take its first day from one log and its last from the other: 80 castrations at 40 a day
    // end on FirstDay + 1.
    archive->MergeDaily("4711",
                        {ArchivableDay(1, FirstDay.addDays(-700), 10, 3, true),
                         ArchivableDay(2, FirstDay.addDays(-699), 13, 0, false)},
                        WorkshopReadOut(ReadOutLog::Daily));
    archive->MergeCastrations("4711", CastrationRun(1, 80, FirstDay, 40), WorkshopReadOut());
    archive->MergeDaily("4713", {ArchivableDay(1, FirstDay, 10, 3, true)},
                        WorkshopReadOut(ReadOutLog::Daily));
    const std::vector<ArchivedMachine> machines = archive->Machines();
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].serial, "4711");
    EXPECT_EQ(machines[0].first, FirstDay.addDays(-700));
    EXPECT_EQ(machines[0].last, FirstDay.addDays(1));
    EXPECT_EQ(machines[0].castrations, 80);
    EXPECT_EQ(machines[0].daily, 2);
    EXPECT_EQ(machines[1].serial, "4713");
    EXPECT_EQ(machines[1].castrations, 0);
}

// Notes stand per day with who wrote them; the newest stands, an empty one takes it back. The
// farm is remembered per machine, and a handover to a farm starts the next report's period.
TEST_F(ArchiveStoreTest, NotesFarmsAndHandoversPerMachine) {
    auto archive = OpenArchive();
    archive->MergeCastrations("4711", CastrationRun(1, 120, FirstDay, 40), WorkshopReadOut());
    const QDateTime at(QDate(2024, 3, 8), QTime(17, 0), Qt::OffsetFromUTC, 3600);
    ASSERT_TRUE(
        archive->AddNote("4711", {FirstDay, "Ferkel 12 nachbeatmet", "anna", "werkstatt", at}).ok);
    archive->AddNote(
        "4711", {FirstDay, "Ferkel 12 nachbeatmet, erholt", "bernd", "laptop", at.addSecs(60)});
    archive->AddNote("4711", {FirstDay.addDays(1), "Gerät gereinigt", "anna", "werkstatt", at});
    // The empty text takes back the second day's note, so the query returns just the first day's,
    // with the author, computer and time of its newer version.
    archive->AddNote("4711", {FirstDay.addDays(1), "", "anna", "werkstatt", at.addSecs(120)});
    archive->AddNote("4712", {FirstDay, "anderes Gerät", "anna", "werkstatt", at});
    const std::vector<DayNote> notes = archive->Notes("4711", FirstDay, FirstDay.addDays(5));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].date, FirstDay);
    EXPECT_EQ(notes[0].text, "Ferkel 12 nachbeatmet, erholt");
    EXPECT_EQ(notes[0].user, "bernd");
    EXPECT_EQ(notes[0].computer, "laptop");
    EXPECT_EQ(notes[0].written, at.addSecs(60));

    EXPECT_EQ(archive->Farm("4711"), QString());
    archive->SetFarm("4711", "Hof Sonnenwiese");
    archive->SetFarm("4711", "Hof Lindenau");
    EXPECT_EQ(archive->Farm("4711"), "Hof Lindenau");
    EXPECT_EQ(archive->Farm("4712"), QString());

    const ArchivedMachine machine = archive->Machines().front();
    const QDate latest = FirstDay.addDays(100);
    // Without a handover the report starts at the machine's first day in the archive.
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Lindenau", latest), FirstDay);
    Handover h{"4711",
               "Hof Lindenau",
               FirstDay,
               FirstDay.addDays(1),
               at,
               "anna",
               "werkstatt",
               1,
               archive->ReadOuts("4711")[0].link,
               archive->Origin()};
    ASSERT_TRUE(archive->AddHandover(h).ok);
    h.from = FirstDay.addDays(2);
    h.to = FirstDay.addDays(2);
    archive->AddHandover(h);
    // This handover goes to another farm and ends later, on day 30, so the next lookup shows that
    // LastHandover() goes by farm and not simply by the machine's latest one.
    h.farm = "Hof Sonnenwiese";
    h.to = FirstDay.addDays(30);
    archive->AddHandover(h);
    const auto last = archive->LastHandover("4711", "Hof Lindenau");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->to, FirstDay.addDays(2));
    EXPECT_EQ(last->link, h.link);
    // The last handover to this farm ended on day 2, so the next period starts the day after. A
    // farm without a handover starts at the machine's first day again.
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Lindenau", latest), FirstDay.addDays(3));
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Birkenhain", latest), FirstDay);
    // A handover that ended on the latest day, or after it, leaves that day in the next period.
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Lindenau", FirstDay.addDays(2)),
              FirstDay.addDays(2));
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Sonnenwiese", FirstDay.addDays(2)),
              FirstDay.addDays(2));
}

}  // namespace
}  // namespace kv4100
