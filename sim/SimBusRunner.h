#pragma once

#include <QCanBusDevice>
#include <QObject>
#include <QTimer>
#include <memory>

#include "SimDevice.h"
#include "SimOptions.h"

namespace kv4100 {

// Puts the simulated machine on a real Qt CAN bus: every millisecond the model runs up to the
// present and its finished frames go out; frames from the bus go to the model.
class SimBusRunner : public QObject {
    Q_OBJECT

  public:
    explicit SimBusRunner(const SimOptions& options, QObject* parent = nullptr);
    ~SimBusRunner() override;

    // Opens PLUGIN:INTERFACE; false with a German sentence in *error when that fails.
    bool Start(const QString& plugin, const QString& interface, QString* error);

  signals:
    void Failed(const QString& reason);

  private:
    void Tick();
    void TakeReceived();
    bool Unplugged() const;

    SimOptions options_;
    MonoTime start_;
    SimDevice device_;
    std::unique_ptr<QCanBusDevice> bus_;
    QTimer timer_;
};

}  // namespace kv4100
