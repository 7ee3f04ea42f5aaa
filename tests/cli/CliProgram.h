#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "LoopbackBus.h"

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

// A program that did not start, did not end in time or crashed gives -1, and its error output
// ends with why, so that a failed test shows what became of the program.
inline CliResult Finish(QProcess& p, int waitMs) {
    if (!p.waitForFinished(waitMs)) {
        const QString why = p.state() == QProcess::NotRunning
                                ? p.errorString()
                                : QStringLiteral("no end within %1 ms").arg(waitMs);
        p.kill();
        p.waitForFinished();
        return {-1, {}, QString::fromUtf8(p.readAllStandardError()) + u'[' + why + u']'};
    }
    CliResult r{p.exitCode(), p.readAllStandardOutput(),
                QString::fromUtf8(p.readAllStandardError())};
    if (p.exitStatus() != QProcess::NormalExit) {
        r.err += QStringLiteral("[crashed, exit code 0x%1]").arg(uint(r.exitCode), 0, 16);
        r.exitCode = -1;
    }
    return r;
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

// A loopback bus of our own, so parallel test programs don't hear each other.
inline QString PrivateVirtualBus() {
    return QStringLiteral("virtualcan:") + test::FreeLoopbackBus();
}

}  // namespace kv4100
