/*
 * Runs backups, backup notes and file modes against real archives in a temporary folder. Each
 * archive is filled through MergeCastrations, then copied, changed with plain SQL or reopened, and
 * the result is judged by the records, bytes and names left on disk. In the concurrent test a
 * second thread merges into the same file, with two atomics to count its commits and to stop it.
 * The hard-link and mode checks are built only where Q_OS_WIN is not defined.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveBackup.h"
#include "archive/ChainCheck.h"
#include "archive/PrivateFiles.h"
#include "archive/SqliteArchive.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

int ReadOutCount(ArchiveStore& store, const QString& serial) {
    return int(store.ReadOuts(serial).size());
}

// EXPECT lets the loop go on, so one run can report the broken chains of several machines. If
// CheckChains returns nothing the loop passes, so callers have to check separately that the
// machines are there.
void ExpectEveryChainIntact(ArchiveStore& store) {
    for (const ChainCheck& check : CheckChains(store)) {
        EXPECT_TRUE(check.Intact())
            << ChainCheckLines(check, [](const QDateTime& t) { return t.toString(Qt::ISODate); })
                   .join(u'\n')
                   .toStdString();
    }
}

// A download merges into the archive, read-out after read-out, while the copy is made: the copy
// holds what was committed when it began, whole read-outs only, and checks out.
TEST(ArchiveBackup, CopyWhileAnotherProgramMergesHoldsEveryCommittedReadOut) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.sqlite");
    {
        SqliteArchive store(archive);
        ASSERT_TRUE(store.Open().ok);
        // Ring 0 starts at number 1, ring 1 at 4001, ring 9 at 36001. The runs do not overlap, so
        // they add up to the 40000 castrations expected of the copy.
        for (int ring = 0; ring < 10; ++ring) {
            store.MergeCastrations(
                "41007", CastrationRun(1 + 4000 * ring, 4000, FirstDay.addDays(100 * ring), 40, 3),
                WorkshopReadOut());
        }
    }
    std::atomic<int> committed{0};
    std::atomic<bool> stop{false};
    std::thread merging([&] {
        SqliteArchive store(archive);
        store.Open();
        for (int i = 0; !stop; ++i) {
            // Run i takes the next 50 numbers on the next day, for example from 101 on 3 March for
            // i = 2. Four copied read-outs must therefore come with exactly 200 castrations.
            if (store
                    .MergeCastrations("5", CastrationRun(1 + 50 * i, 50, FirstDay.addDays(i), 50),
                                      WorkshopReadOut())
                    .ok) {
                // Raised only after the merge has reported success, so whatever is counted is
                // already in the archive.
                ++committed;
            }
        }
    });
    // Without this wait the copy could be over before the thread's first merge, and machine 5
    // would be missing from it.
    while (committed < 3) {
        std::this_thread::yield();
    }
    // Taken before the copy begins: a copy holding fewer read-outs than this has lost one that was
    // already committed.
    const int before = committed;
    const ArchiveFileOutcome outcome =
        BackupArchive(archive, dir.filePath("backup.sqlite"), SqliteArchive::DefaultBusyTimeout);
    const int after = committed;
    stop = true;
    // Joined ahead of the ASSERT, which returns from the test on failure: destroying a std::thread
    // that is still joinable ends the process.
    merging.join();
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();

    SqliteArchive copy(dir.filePath("backup.sqlite"), SqliteArchive::DefaultBusyTimeout,
                       SqliteArchive::Use::LookOnly);
    ASSERT_TRUE(copy.Open().ok);
    EXPECT_EQ(ReadOutCount(copy, "41007"), 10);
    const int copied = ReadOutCount(copy, "5");
    EXPECT_GE(copied, before);
    EXPECT_LE(copied, after);
    const std::vector<ArchivedMachine> machines = copy.Machines();
    ASSERT_EQ(machines.size(), 2u);
    // Machine 41007 is expected ahead of 5, the order of the serials as text; as numbers, 5 would
    // come first.
    EXPECT_EQ(machines[0].castrations, 40000);
    EXPECT_EQ(machines[1].castrations, 50 * copied);
    ExpectEveryChainIntact(copy);
    // One file, read without companions.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("backup.sqlite-wal")));
}

// A copy that does not check out is not put where an earlier backup stood, and nothing of it is
// left; neither is a copy of the archive onto itself written.
TEST(ArchiveBackup, ACopyThatFailsItsCheckLeavesTheEarlierBackupAsItWas) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.sqlite");
    const QString backup = dir.filePath("backup.sqlite");
    {
        SqliteArchive store(archive);
        ASSERT_TRUE(store.Open().ok);
        store.MergeCastrations("41007", CastrationRun(1, 40, FirstDay, 20, 3), WorkshopReadOut());
    }
    ASSERT_TRUE(BackupArchive(archive, backup, SqliteArchive::DefaultBusyTimeout).ok);
    QFile earlier(backup);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray before = earlier.readAll();
    earlier.close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "hand");
        db.setDatabaseName(archive);
        ASSERT_TRUE(db.open());
        // SQLite accepts this change and the read-out's stored link stays as it was, so only
        // checking the chain in the copy brings it out.
        QSqlQuery(db).exec("UPDATE castrations SET kanal = 3 WHERE nummer = 7");
        db.close();
    }
    QSqlDatabase::removeDatabase("hand");

    const ArchiveFileOutcome failed =
        BackupArchive(archive, backup, SqliteArchive::DefaultBusyTimeout);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.notAsked);
    EXPECT_EQ(failed.message.toStdString(),
              "Die Sicherung " + QDir::toNativeSeparators(backup).toStdString() +
                  " ist nicht geschrieben: In der Kopie ist eine Beweiskette nicht intakt.");
    ASSERT_FALSE(failed.details.isEmpty());
    EXPECT_EQ(failed.details[0], "Gerät 41007: Beweiskette gebrochen.");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), before);
    // Hidden files are listed too, so a leftover temporary file in this folder would show. QDir
    // sorts by name, which fixes the order of the expected list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"archive.sqlite", "backup.sqlite"}));

    // The archive's own path, its journal file, and a detour: in a folder /tmp/x the last reads
    // /tmp/x/./../x/archive.sqlite, which a comparison of the paths as text would miss.
    for (const QString& self :
         {archive, archive + "-wal",
          dir.filePath("./../") + QDir(dir.path()).dirName() + "/archive.sqlite"}) {
        const ArchiveFileOutcome refused =
            BackupArchive(archive, self, SqliteArchive::DefaultBusyTimeout);
        EXPECT_FALSE(refused.ok) << self.toStdString();
        EXPECT_TRUE(refused.notAsked) << self.toStdString();
    }
#ifndef Q_OS_WIN
    // A hard link is a second name for the same file, and resolving its path does not lead to the
    // first name.
    const QString link = dir.filePath("second-name.sqlite");
    ASSERT_EQ(::link(QFile::encodeName(archive).constData(), QFile::encodeName(link).constData()),
              0);
    EXPECT_TRUE(BackupArchive(archive, link, SqliteArchive::DefaultBusyTimeout).notAsked);
#endif
}

TEST(ArchiveBackup, TheLastBackupIsRememberedPerArchive) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("kv4100.conf"), QSettings::IniFormat);
    const QString archive = dir.filePath("archive.sqlite");
    EXPECT_FALSE(LastBackup(settings, archive));
    // QDateTime compares instants: 14:30 at an offset of 3600 seconds equals 13:30 UTC, so the
    // comparison below holds for either form.
    const QDateTime when(QDate(2026, 12, 16), QTime(14, 30), Qt::OffsetFromUTC, 3600);
    NoteBackup(settings, archive, {when, dir.filePath("stick/backup.sqlite")});
    const std::optional<BackupNote> last = LastBackup(settings, archive);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->when, when);
    EXPECT_EQ(last->file, dir.filePath("stick/backup.sqlite"));
    EXPECT_FALSE(LastBackup(settings, dir.filePath("other.sqlite")));
}

#ifndef Q_OS_WIN
// Keeps the permission bits without the file type. A path that cannot be examined gives 0, so a
// missing file fails the comparisons with 0600 and 0700.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The archive names farms and persons: its file, the journal files beside it and a folder made
// for it are its user's only, whatever the umask; an archive made readable for others before is
// tightened once, and says so.
TEST(PrivateFiles, TheArchiveItsJournalFilesItsFolderAndItsCopiesAreTheUsersOnly) {
    QTemporaryDir dir;
    // Under this umask a file created with 0666 ends up as 0644 and a folder created with 0777 as
    // 0755, so the stricter modes expected below cannot come from the defaults.
    const mode_t umaskBefore = ::umask(022);
    const QString archive = dir.filePath("data/kv4100/archive.sqlite");
    {
        SqliteArchive store(archive);
        const ArchiveOutcome opened = store.Open();
        ASSERT_TRUE(opened.ok) << opened.message.toStdString();
        EXPECT_TRUE(opened.message.isEmpty());
        store.MergeCastrations("41007", CastrationRun(1, 10, FirstDay, 10), WorkshopReadOut());
        EXPECT_EQ(ModeOf(archive), 0600u);
        // Checked while the store is open, because SQLite removes the -wal and -shm files when the
        // last connection closes.
        EXPECT_EQ(ModeOf(archive + "-wal"), 0600u);
        EXPECT_EQ(ModeOf(archive + "-shm"), 0600u);
        EXPECT_EQ(ModeOf(dir.filePath("data/kv4100")), 0700u);
        EXPECT_EQ(ModeOf(dir.filePath("data")), 0700u);
        ASSERT_TRUE(
            BackupArchive(archive, dir.filePath("backup.sqlite"), SqliteArchive::DefaultBusyTimeout)
                .ok);
        EXPECT_EQ(ModeOf(dir.filePath("backup.sqlite")), 0600u);
    }
    ::umask(umaskBefore);

    ASSERT_EQ(::chmod(QFile::encodeName(archive).constData(), 0644), 0);
    {
        SqliteArchive store(archive);
        const ArchiveOutcome opened = store.Open();
        ASSERT_TRUE(opened.ok);
        // The opening succeeds and still carries a message, so only ok tells a notice from a
        // failure.
        EXPECT_EQ(opened.message, "Das Archiv " + archive +
                                      " war auch für andere Benutzer dieses Rechners lesbar; jetzt "
                                      "liest es nur noch sein Besitzer (Modus 600).");
        EXPECT_EQ(ModeOf(archive), 0600u);
    }
    // The mode is 0600 again by now, so this opening has nothing to tighten and stays silent.
    SqliteArchive again(archive);
    const ArchiveOutcome opened = again.Open();
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.message.isEmpty());
}
#endif

}  // namespace
}  // namespace kv4100
