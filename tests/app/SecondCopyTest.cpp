#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "archive/SqliteArchive.h"

namespace {

// Both copies get a private temporary folder, where the guard keeps its lock and socket, so a
// tool running on the developer's desktop does not take part; the remembered window place is
// read from there too.
QProcessEnvironment PrivateEnvironment(const QString& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("TMP"), tmp);  // Windows takes its temporary folder from these
    env.insert(QStringLiteral("TEMP"), tmp);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KV4100_CAN"), QStringLiteral("sim"));
    env.insert(QStringLiteral("KV4100_SIM"), QStringLiteral("fullspeed,days=10,castrations=10"));
    return env;
}

TEST(SecondCopy, EndsWithZeroWhileTheFirstKeepsRunning) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcess first;
    first.setProcessEnvironment(PrivateEnvironment(tmp.path()));
    first.start(QStringLiteral(KV4100_PROGRAM), {QStringLiteral("service")});
    ASSERT_TRUE(first.waitForStarted(10000));
    QTest::qWait(1500);  // the first copy takes the guard while its window is created
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    second.setProcessEnvironment(PrivateEnvironment(tmp.path()));
    second.start(QStringLiteral(KV4100_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    QTest::qWait(300);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}

}  // namespace

namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `kv4100 --archive FILE` is a window only for looking at the file: it opens beside a running
// tool (it takes no adapter, so the guard does not end it), makes no archive of its own and
// leaves the file as it was.
TEST(ArchiveViewerProgram, OpensBesideTheRunningToolAndChangesNothing) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath("lindenau.sqlite");
    {
        kv4100::SqliteArchive archive(file);
        ASSERT_TRUE(archive.Open().ok);
        ASSERT_TRUE(archive.SetFarm("41007", "Hof Lindenau").ok);
    }
    const QByteArray before = Bytes(file);
    QProcessEnvironment env = PrivateEnvironment(tmp.path());
    env.insert(QStringLiteral("KV4100_ARCHIVE"), tmp.filePath("own.sqlite"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(KV4100_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    QTest::qWait(1500);
    ASSERT_EQ(first.state(), QProcess::Running);

    env.insert(QStringLiteral("KV4100_ARCHIVE"), tmp.filePath("viewer-own.sqlite"));
    QProcess viewer;
    viewer.setProcessEnvironment(env);
    viewer.start(QStringLiteral(KV4100_PROGRAM), {QStringLiteral("--archive"), file});
    ASSERT_TRUE(viewer.waitForStarted(10000));
    QTest::qWait(1500);
    EXPECT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().toStdString();
    viewer.kill();
    viewer.waitForFinished(5000);
    first.kill();
    first.waitForFinished(5000);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("viewer-own.sqlite")));
    EXPECT_EQ(Bytes(file), before);

    QProcess nameless;
    nameless.setProcessEnvironment(env);
    nameless.start(QStringLiteral(KV4100_PROGRAM), {QStringLiteral("--archive")});
    ASSERT_TRUE(nameless.waitForFinished(10000));
    EXPECT_EQ(nameless.exitCode(), 2);
    EXPECT_TRUE(nameless.readAllStandardError().contains("--archive"));
}

}  // namespace
