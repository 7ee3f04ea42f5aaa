// kv4100-cli archive backup, export and import: what they print and end with.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "CliProgram.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::WorkshopReadOut;

// A farmer's archive: two machines of one farm and one of another.
class CliArchiveFile : public ::testing::Test {
  protected:
    // Serials 41007 and 41008 share a farm with 80 + 10 = 90 castrations; serial 5 adds 2 and is
    // given no farm. The totals of 92 for a backup and 90 for the farm's export come from here, so
    // changing a run means changing those texts.
    void SetUp() override {
        // Saved before anything can fail: when an assertion ends SetUp early, TearDown still runs
        // and puts this path back.
        kept_ = CliTestArchivePath();
        CliTestArchivePath() = path_;
        SqliteArchive store(path_);
        ASSERT_TRUE(store.Open().ok);
        store.MergeCastrations("41007", CastrationRun(1, 80, QDate(2024, 3, 1), 20, 3),
                               WorkshopReadOut());
        store.MergeCastrations("41008", CastrationRun(1, 10, QDate(2024, 3, 1), 10),
                               WorkshopReadOut());
        store.MergeCastrations("5", CastrationRun(1, 2, QDate(2024, 3, 5), 4), WorkshopReadOut());
        store.SetFarm("41007", "Hof Lindenau");
        store.SetFarm("41008", "Hof Lindenau");
    }
    void TearDown() override { CliTestArchivePath() = kept_; }

    CliResult Run(const QStringList& arguments) { return RunCli(arguments, QStringLiteral("sim")); }
    // kv4100-cli on another archive file.
    CliResult RunOn(const QString& archive, const QStringList& arguments) {
        // The path is shared by all runs, so it is set back before returning; otherwise the next
        // Run would work on the other file.
        CliTestArchivePath() = archive;
        CliResult r = Run(arguments);
        CliTestArchivePath() = path_;
        return r;
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    // Members are initialised in the order declared, so dir_ has to stand above path_.
    QString path_ = dir_.filePath("archive.sqlite");
    QString kept_;
};

TEST_F(CliArchiveFile, BackupIsCheckedRememberedAndVerifiesOnItsOwn) {
    const QString backup = Path("stick/kv4100.sqlite");
    ASSERT_TRUE(QDir().mkpath(Path("stick")));
    const CliResult r = Run({"archive", "backup", backup});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out),
              "Archiv gesichert in " + QDir::toNativeSeparators(backup) +
                  " (3 Geräte, 92 Kastrationen); die Kopie ist geprüft.\n");
    const CliResult verified = RunOn(backup, {"archive", "verify"});
    EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString();
#ifndef Q_OS_WIN
    // Masks just the two read bits; the other permissions are not looked at.
    EXPECT_EQ(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
#endif
#ifndef Q_OS_WIN
    // The window's reminder of a backup that is due counts this one too. (Windows keeps the
    // settings in the registry, outside the test's own folder.)
    QSettings settings(QDir(CliTestConfigHome()).filePath("kv4100/kv4100.conf"),
                       QSettings::IniFormat);
    // Only the prefix is compared, whatever follows it in the key.
    EXPECT_TRUE(settings.allKeys().join(u' ').contains("archiveBackups/"))
        << settings.allKeys().join(u' ').toStdString();
#endif

    // SQLite keeps its write-ahead log under this suffix beside the database, so a backup written
    // there would hit the archive's own files. The refusal is exit 2.
    const CliResult self = Run({"archive", "backup", path_ + "-wal"});
    EXPECT_EQ(self.exitCode, 2);
    EXPECT_TRUE(self.err.contains("gehört zum Archiv")) << self.err.toStdString();
}

// Onto a file system that is full, and into a folder that takes no new file (each a small file
// system of the test's own, in a mount namespace of its own): exit 4 and nothing left there.
TEST_F(CliArchiveFile, BackupThatCannotBeWrittenEndsWith4AndLeavesNoFile) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a small file system of the test's own needs Linux mount namespaces";
#else
    if (QStandardPaths::findExecutable("unshare").isEmpty()) {
        GTEST_SKIP() << "unshare (util-linux) is not installed";
    }
    // Outside the namespace this stays an ordinary empty folder; the mount is seen only by the
    // shell started below and its children.
    const QString mount = Path("stick");
    ASSERT_TRUE(QDir().mkpath(mount));
    // The first file system accepts a new file but has no room for the whole backup; the second
    // refuses to create one. Both end with 4 and differ in the reason given.
    const struct {
        const char* what;
        const char* options;
        const char* why;
    } cases[] = {
        {"full", "size=16k", "Auf dem Datenträger ist kein Platz mehr."},
        {"closed to new files", "ro", "nimmt keine neue Datei an."},
    };
    for (const auto& c : cases) {
        // The mount lives as long as the shell; what the backup left is listed before it ends.
        QProcess p;
        p.setProcessEnvironment(CliProcessEnvironment(QStringLiteral("sim")));
        // The word after the script becomes $0, so the options, the folder and the program arrive
        // as $1, $2 and $3. The exit status is saved before ls, which would replace it. Exit 99
        // marks a mount that failed, apart from the program's own codes. Mapping to root inside
        // the namespace lets an ordinary user mount where the system permits it.
        p.start("unshare",
                {"--mount", "--map-root-user", "sh", "-c",
                 "mount -t tmpfs -o \"$1\" tmpfs \"$2\" || exit 99; \"$3\" archive backup "
                 "\"$2/backup.sqlite\"; status=$?; ls -A \"$2\"; exit $status",
                 "sh", QString::fromLatin1(c.options), mount, QStringLiteral(KV4100_CLI_PROGRAM)});
        const CliResult r = Finish(p, 60000);
        // A message from unshare itself means the namespace was not set up. The skip leaves the
        // whole test, including any case still to come.
        if (r.exitCode == 99 || r.err.contains("unshare:")) {
            GTEST_SKIP() << "no mount namespace here: " << r.err.toStdString();
        }
        EXPECT_EQ(r.exitCode, 4) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.why)))
            << c.what << ": " << r.err.toStdString();
        // Standard output holds both what the program printed and the listing from ls, so both
        // must be empty.
        EXPECT_EQ(r.out, "") << c.what;  // nothing left on the small file system
    }
#endif
}

TEST_F(CliArchiveFile, ExportOfAFarmVerifiesAndTakingFilesInEndsAsDocumented) {
    const QString farm = Path("lindenau.sqlite");
    // Takes in 41007 and 41008, hence 2 machines and 90 castrations; serial 5 stays out.
    CliResult r = Run({"archive", "export", "-o", farm, "--farm", "Hof Lindenau"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out),
              "Exportiert nach " + QDir::toNativeSeparators(farm) +
                  " (2 Geräte, 90 Kastrationen); die Datei ist geprüft.\n");
    r = RunOn(farm, {"archive", "verify"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    r = RunOn(farm, {"archive", "machines"});
    // The line break before the 5 ties it to the start of a row, so a 5 inside a date or count
    // does not match.
    EXPECT_TRUE(r.out.contains("Hof Lindenau") && !r.out.contains("\n5 ")) << r.out.toStdString();

    // One unknown serial refuses the whole export, although 41007 is in the archive: no file is
    // written.
    r = Run({"archive", "export", "-o", Path("x.sqlite"), "--serial", "41007", "--serial", "99"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith("Das Gerät 99 ist nicht im Archiv")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("x.sqlite")));

    // Into a farm owner's new archive, twice; then the same file with one byte changed, and one
    // of a newer program.
    const QString owner = Path("owner.sqlite");
    // No file exists at this path yet; the import creates the archive.
    r = RunOn(owner, {"archive", "import", farm});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Aus ")) << r.out.toStdString();
    // Taking in the same file again is no error: it ends with 0 and says there was nothing new.
    r = RunOn(owner, {"archive", "import", farm});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("ist nichts, was dieses Archiv nicht schon hat"))
        << r.out.toStdString();

    const QString tampered = Path("tampered.sqlite");
    const QString newer = Path("newer.sqlite");
    // Both start as copies of the verified export, so each differs from it by a single statement.
    ASSERT_TRUE(QFile::copy(farm, tampered) && QFile::copy(farm, newer));
    {
        // The block ends the handle's life before removeDatabase, which Qt requires to find the
        // connection out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "by-hand");
        // The first statement alters a stored castration without renewing the chain over it. The
        // second raises SQLite's user_version, a number the database leaves to the application, to
        // 99.
        for (const auto& [file, sql] :
             {std::pair{tampered,
                        "UPDATE castrations SET kanal = 2 WHERE nummer = 3 AND"
                        " serial = '41007'"},
              std::pair{newer, "PRAGMA user_version = 99"}}) {
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(sql);
            // A new database name takes effect only when the connection is opened again, so it is
            // closed before the next file.
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("by-hand");
    // Three refusals with three exit codes: 5 for a broken chain, 4 for a file from a newer
    // program, 2 for a file that is not there.
    const struct {
        QString file;
        int exit;
        const char* said;
    } cases[] = {
        {tampered, 5, "eine Beweiskette darin ist nicht intakt"},
        {newer, 4, "stammt von einer neueren Version des Programms"},
        {Path("missing.sqlite"), 2, "gibt es nicht"},
    };
    for (const auto& c : cases) {
        // These imports go to the fixture's archive, not to the owner's.
        r = Run({"archive", "import", c.file});
        EXPECT_EQ(r.exitCode, c.exit) << c.file.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
    }
}

}  // namespace
}  // namespace kv4100
