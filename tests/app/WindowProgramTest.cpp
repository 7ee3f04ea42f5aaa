/*
 * Runs the built program as a process of its own and checks that its version and help options
 * print their answer and end with exit code 0.
 */
#include <gtest/gtest.h>

#include <QProcess>

namespace {

// No display is set, so a window that opened would end the program with an error.
TEST(WindowProgram, VersionAndHelpAnswerWithoutAWindow) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables go and the xcb platform is forced, so that a desktop session on the test
    // machine cannot lend the program a display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* option : {"--version", "--help"}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KV4100_PROGRAM), {QString::fromLatin1(option)});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << option;
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (QByteArray(option) == "--version") {
            EXPECT_EQ(out, QStringLiteral("Wendolux Kestrivon4100  V1.0.20612-64\n"));
        } else {
            EXPECT_TRUE(out.contains(QStringLiteral("service"))) << out.toStdString();
        }
    }
}

}  // namespace
