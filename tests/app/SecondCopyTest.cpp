#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both copies get a private temporary folder, where the guard keeps its lock and socket, so a
// tool running on the developer's desktop does not take part; the remembered window place is
// read from there too.
QProcessEnvironment PrivateEnvironment(const QString& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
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
