// The tool's text files: every write through a temporary file or, where the folder takes no new
// file, in place; devices written to, never replaced; the messages that name the file.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "FileSizeLimit.h"
#include "core/TextFile.h"

namespace kv4100 {
namespace {

TEST(TextFile, MissingFileNamesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.kv4100"));
    QString error;
    EXPECT_FALSE(ReadTextFile(path, &error));
    EXPECT_EQ(error,
              QStringLiteral("Datei kann nicht gelesen werden: ") + QDir::toNativeSeparators(path));
}

TEST(TextFile, FailedWriteNamesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/a.kv4100"));
    QString error;
    EXPECT_FALSE(SaveTextFile(path, {QStringLiteral("x")}, &error));
    EXPECT_EQ(error, QStringLiteral("Datei kann nicht geschrieben werden: ") +
                         QDir::toNativeSeparators(path));
}

#ifndef Q_OS_WIN
// File access of this thread as an ordinary user's account has it. Root may create files in any
// folder, so under root the file-system checks run with the id of "nobody" until the end of
// the scope; other users meet the folder's permissions anyway.
class OrdinaryUserFileAccess {
  public:
    OrdinaryUserFileAccess() {
        if (geteuid() == 0) {
            setfsuid(NobodyId);
        }
    }
    ~OrdinaryUserFileAccess() {
        if (geteuid() == 0) {
            setfsuid(0);
        }
    }

  private:
    static constexpr uid_t NobodyId = 65534;
};
#endif

TEST(TextFile, FolderThatTakesNoNewFileGetsTheFileWrittenInPlace) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a folder closed to new files and a second hard link to the file need POSIX "
                    "permissions and links";
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Gerät.kv4100"));
    const QString link = dir.filePath(QStringLiteral("Verweis.kv4100"));
    QString error;
    ASSERT_TRUE(SaveTextFile(path, {QStringLiteral("alt")}, &error));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    const auto everyoneReadsAndWrites = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(path, everyoneReadsAndWrites));
    const auto writableAgain = qScopeGuard([&] {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup |
                                                      QFile::ReadOther | QFile::ExeOther));
    bool saved = false;
    QByteArray contentViaLink;
    bool cutShortReported = false;
    {
        const OrdinaryUserFileAccess asUser;
        QFile probe(dir.filePath(QStringLiteral("neu.txt")));
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder must take no new file";

        saved = SaveTextFile(path, {QStringLiteral("neu"), QStringLiteral("zwei")}, &error);
        QFile viaLink(link);  // the same file under its other name
        ASSERT_TRUE(viaLink.open(QIODevice::ReadOnly));
        contentViaLink = viaLink.readAll();
        viaLink.close();

        // A write cut short in place is still reported.
        const test::FileSizeLimit limit(4);
        QString cutError;
        cutShortReported = !SaveTextFile(link, {QStringLiteral("zu lang")}, &cutError) &&
                           cutError == CannotWriteMessage(link);
    }

    EXPECT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(contentViaLink, QByteArray("neu\r\nzwei\r\n"));
    EXPECT_EQ(QFile::permissions(path) & everyoneReadsAndWrites, everyoneReadsAndWrites);
    EXPECT_TRUE(cutShortReported);
#endif
}

// Whether a path takes the file, asked before long work: nothing is left behind and nothing
// changed by asking.
TEST(TextFile, CanSaveAnswersWithoutChangingAnything) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("alt.csv"));
    QString error;
    ASSERT_TRUE(SaveTextFile(existing, {QStringLiteral("alt")}, &error));
    const QString fresh = dir.filePath(QStringLiteral("neu.csv"));
    EXPECT_TRUE(CanSaveTextFile(existing));
    EXPECT_TRUE(CanSaveTextFile(fresh));
    EXPECT_FALSE(CanSaveTextFile(dir.filePath(QStringLiteral("fehlt/neu.csv"))));
    EXPECT_FALSE(CanSaveTextFile(dir.path()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"alt.csv"});
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("alt\r\n"));
    file.close();

#ifdef Q_OS_WIN
    GTEST_SKIP() << "a folder closed to new files needs POSIX permissions";
#else
    // A folder that takes no new file: the file there still can be written in place.
    const auto writableAgain = qScopeGuard([&] {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    ASSERT_TRUE(QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadGroup | QFile::WriteGroup |
                                                    QFile::ReadOther | QFile::WriteOther));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup |
                                                      QFile::ReadOther | QFile::ExeOther));
    const OrdinaryUserFileAccess asUser;
    EXPECT_FALSE(CanSaveTextFile(fresh));
    EXPECT_TRUE(CanSaveTextFile(existing));
#endif
}

// A device is written to, never replaced by a file of the same name; a device that takes
// nothing (a full disk) is a failed write.
TEST(TextFile, DeviceIsWrittenToAndStaysADevice) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no device that refuses a write, as /dev/full does";
#else
    QTemporaryDir dir;
    // Devices of our own where we may make them, so that a fault would replace those nodes
    // rather than the system's; elsewhere the system's, which a user cannot replace.
    const auto device = [&](const char* name, unsigned minor, const char* system) {
        const QString path = dir.filePath(QLatin1String(name));
        return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0
                   ? path
                   : QString::fromLatin1(system);
    };
    const QString null = device("null", 3, "/dev/null");
    const QString full = device("full", 7, "/dev/full");
    QString error;
    EXPECT_TRUE(CanSaveTextFile(null));
    EXPECT_TRUE(SaveTextFile(null, {QStringLiteral("x")}, &error)) << error.toStdString();
    EXPECT_FALSE(SaveTextFile(full, {QStringLiteral("x")}, &error));
    EXPECT_EQ(error, CannotWriteMessage(full));
    for (const QString& path : {null, full}) {
        EXPECT_FALSE(QFileInfo(path).isFile()) << path.toStdString() << " was replaced";
    }
#endif
}

TEST(TextFile, SplitsAtEveryLineBreakKind) {
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\nb\nc\rd")),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d")}));
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\n\r\n")),
              QStringList({QStringLiteral("a"), QString()}));
    EXPECT_TRUE(SplitTextLines(QString()).isEmpty());
}

}  // namespace
}  // namespace kv4100
