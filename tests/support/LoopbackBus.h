#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace kv4100::test {

// The interface of a loopback CAN bus no other program on the machine uses: Qt's virtual bus is a
// TCP server on localhost, here on a port the system has just handed out and is free again. A
// port made from the process id is not enough: test programs of other builds on the machine may
// pick the same one, and under wine process ids are small and come again.
inline QString FreeLoopbackBus() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("tcp://127.0.0.1:%1/can0").arg(probe.serverPort());
}

}  // namespace kv4100::test
