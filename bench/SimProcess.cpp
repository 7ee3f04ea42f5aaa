/*
 * Runs the simulator as a child process on a bus of its own: the port chosen at construction goes
 * into the bus name given to the child. Start returns once the child has written a line or a wait
 * has failed, and the destructor ends a child still running.
 */
#include "SimProcess.h"

#include <QTcpServer>

namespace kv4100 {

SimProcess::SimProcess() : port_(FreePort()) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimProcess::~SimProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

int SimProcess::FreePort() {
    QTcpServer probe;
    // Port 0 makes the system pick a free port, which probe gives back on return.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString SimProcess::Bus() const {
    return QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can0").arg(port_);
}

bool SimProcess::Start(const QStringList& options, QString* error) {
    process_.start(QStringLiteral(KV4100_SIM_PROGRAM), QStringList{"--bus", Bus()} + options);
    if (!process_.waitForStarted(10000)) {
        *error = QStringLiteral("kv4100-sim startet nicht: ") + process_.errorString();
        return false;
    }
    // The program names its bus once the bus is open.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(10000)) {
            *error = QStringLiteral("kv4100-sim meldet sich nicht am Bus");
            return false;
        }
    }
    process_.readAll();
    return true;
}

}  // namespace kv4100
