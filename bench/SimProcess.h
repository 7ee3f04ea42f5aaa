#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kv4100 {

// kv4100-sim as a second process on a private virtual CAN bus (a loopback TCP port of its own,
// so nothing else on the machine hears it).
class SimProcess {
  public:
    SimProcess();
    ~SimProcess();

    // Starts the device with these options (--loss 0.02, --fullspeed, ...) and waits until it
    // is on the bus. False with the reason in *error when it does not get there.
    bool Start(const QStringList& options, QString* error);
    // The tool's adapter choice for the same bus: "virtualcan:tcp://127.0.0.1:PORT/can0".
    QString Bus() const;

  private:
    static int FreePort();

    int port_;
    QProcess process_;
};

}  // namespace kv4100
