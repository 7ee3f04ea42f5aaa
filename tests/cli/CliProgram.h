#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kv4100 {

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Downloads go to an archive of this test program's own, never the user's; a test may point
// the program elsewhere.
inline QString& CliTestArchivePath() {
    static const QTemporaryDir archiveDir;
    static QString path = archiveDir.filePath(QStringLiteral("archive.sqlite"));
    return path;
}

// The settings (the technician's name) in a folder of this test program's own, never the user's.
inline QString CliTestConfigHome() {
    static const QTemporaryDir configDir;
    return configDir.path();
}

// The environment of kv4100-cli with the adapter choice and simulator options given, in a
// German regional format unless told otherwise.
inline QProcessEnvironment CliProcessEnvironment(
    const QString& can, const QString& simOptions = {},
    const QString& locale = QStringLiteral("de_DE.UTF-8")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV4100_CAN"), can);
    env.insert(QStringLiteral("KV4100_SIM"), simOptions);
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("KV4100_ARCHIVE"), CliTestArchivePath());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), CliTestConfigHome());
    return env;
}

inline CliResult Finish(QProcess& p, int waitMs) {
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

// kv4100-cli run to its end with the adapter choice and simulator options given, in a German
// regional format unless told otherwise.
inline CliResult RunCli(const QStringList& arguments, const QString& can,
                        const QString& simOptions = {},
                        const QString& locale = QStringLiteral("de_DE.UTF-8"), int waitMs = 60000) {
    QProcess p;
    p.setProcessEnvironment(CliProcessEnvironment(can, simOptions, locale));
    p.start(QStringLiteral(KV4100_CLI_PROGRAM), arguments);
    return Finish(p, waitMs);
}

// A port of our own for the loopback bus, so parallel test programs don't hear each other.
inline QString PrivateVirtualBus(int offset = 0) {
    const int port = 38000 + int(QCoreApplication::applicationPid() % 2000) + offset;
    return QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can0").arg(port);
}

}  // namespace kv4100
