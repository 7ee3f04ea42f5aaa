#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSet>

#include <memory>
#include <vector>

#include "desktop/SingleInstance.h"

namespace kv4100 {
namespace {

// Generous waits for process start-up on a loaded machine; nothing here measures speed.
constexpr int WaitMs = 20000;
constexpr int RunsUntilKilledMs = 120000;

class SingleInstanceTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (auto& copy : copies_) {
            if (copy->state() != QProcess::NotRunning) {
                copy->kill();
                copy->waitForFinished(WaitMs);
            }
        }
        // Copies killed above leave their lock and socket behind, as a crash would.
        for (const QString& caption : captions_) {
            QFile::remove(SingleInstance::LockFilePathFor(caption));
            QLocalServer::removeServer(SingleInstance::ServerNameFor(caption));
        }
    }

    // A caption no other test run uses, so parallel runs do not meet.
    QString Caption(const char* variant) {
        const QString caption = QStringLiteral("Wendolux Kestrivon4100  V1.0.20612-64 %1 %2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(QLatin1String(variant));
        captions_.insert(caption);
        return caption;
    }

    QProcess& Start(const QString& caption, int lifetimeMs = RunsUntilKilledMs) {
        copies_.push_back(std::make_unique<QProcess>());
        QProcess& copy = *copies_.back();
        copy.start(QStringLiteral(KV4100_SINGLE_INSTANCE_PROBE),
                   {caption, QString::number(lifetimeMs)});
        EXPECT_TRUE(copy.waitForStarted(WaitMs));
        return copy;
    }

    static QString NextLine(QProcess& copy) {
        while (!copy.canReadLine()) {
            if (!copy.waitForReadyRead(WaitMs)) {
                return QStringLiteral("<nothing>");
            }
        }
        return QString::fromUtf8(copy.readLine()).trimmed();
    }

    // The later copy has heard the first copy's process id, which it needs to let that process
    // take the foreground, before it asked it to raise.
    static void ExpectLeftAsSecondCopy(QProcess& copy, const QProcess& first) {
        EXPECT_EQ(NextLine(copy), QStringLiteral("second %1").arg(first.processId()));
        // Its end may have been noticed while its line was read; waiting then says false.
        ASSERT_TRUE(copy.state() == QProcess::NotRunning || copy.waitForFinished(WaitMs));
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0);
    }

    std::vector<std::unique_ptr<QProcess>> copies_;
    QSet<QString> captions_;
};

TEST_F(SingleInstanceTest, SecondCopyAsksTheFirstToRaiseAndEndsWithZero) {
    QProcess& first = Start(Caption("same"));
    ASSERT_EQ(NextLine(first), "first");

    ExpectLeftAsSecondCopy(Start(Caption("same")), first);
    EXPECT_EQ(NextLine(first), "raised");
    EXPECT_EQ(first.state(), QProcess::Running);

    ExpectLeftAsSecondCopy(Start(Caption("same")), first);
    EXPECT_EQ(NextLine(first), "raised");
}

TEST_F(SingleInstanceTest, CopyWithAnotherCaptionRunsBeside) {
    QProcess& first = Start(Caption("V1"));
    ASSERT_EQ(NextLine(first), "first");
    QProcess& other = Start(Caption("V2"));
    EXPECT_EQ(NextLine(other), "first");
    EXPECT_EQ(other.state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, LockOfACrashedCopyIsTakenOver) {
    QProcess& crashed = Start(Caption("crash"));
    ASSERT_EQ(NextLine(crashed), "first");
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(WaitMs));

    QProcess& next = Start(Caption("crash"));
    EXPECT_EQ(NextLine(next), "first");
    ExpectLeftAsSecondCopy(Start(Caption("crash")), next);
    EXPECT_EQ(NextLine(next), "raised");
}

TEST_F(SingleInstanceTest, NormalEndReleasesTheLock) {
    QProcess& brief = Start(Caption("ends"), 0);
    ASSERT_EQ(NextLine(brief), "first");
    ASSERT_TRUE(brief.waitForFinished(WaitMs));
    EXPECT_EQ(brief.exitCode(), 0);

    EXPECT_EQ(NextLine(Start(Caption("ends"))), "first");
}

TEST(SingleInstanceNames, DependOnTheWholeCaptionAndTheUser) {
    const QString caption = QStringLiteral("Wendolux Kestrivon4100  V1.0.20612-64");
    EXPECT_EQ(SingleInstance::ServerNameFor(caption), SingleInstance::ServerNameFor(caption));
    EXPECT_NE(
        SingleInstance::ServerNameFor(caption),
        SingleInstance::ServerNameFor(QStringLiteral("Wendolux Kestrivon4100  V1.0.20613-64")));
    EXPECT_NE(SingleInstance::LockFilePathFor(caption),
              SingleInstance::LockFilePathFor(caption + u' '));
    // Two users of one computer each get a window of their own.
    EXPECT_NE(SingleInstance::ServerNameFor(caption, QStringLiteral("1000")),
              SingleInstance::ServerNameFor(caption, QStringLiteral("1001")));
}

}  // namespace
}  // namespace kv4100
