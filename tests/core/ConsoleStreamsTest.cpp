// A file written to standard output arrives byte for byte: on Windows the C runtime would turn
// every line feed into CR LF, which puts a second CR into a CSV file written with "-o -".
#include <gtest/gtest.h>

#include <QProcess>

namespace kv4100 {
namespace {

TEST(ConsoleStreams, BytesWrittenToTheStandardStreamsArriveAsTheyAre) {
    QProcess probe;
    probe.start(QStringLiteral(KV4100_CONSOLE_STREAMS_PROBE), QStringList());
    ASSERT_TRUE(probe.waitForFinished(30000)) << probe.errorString().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    const QByteArray written("a\nb\r\n\xC3\xA4\x1b[K\n");
    EXPECT_EQ(probe.readAllStandardOutput(), written);
    EXPECT_EQ(probe.readAllStandardError(), written);
}

}  // namespace
}  // namespace kv4100
