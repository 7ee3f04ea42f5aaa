#pragma once

#include <QCanBusDevice>
#include <QObject>
#include <QTimer>
#include <memory>

#include "diagnostics/TraceWriter.h"
#include "sim/SimDevice.h"
#include "sim/SimOptions.h"

namespace kv4100 {

// Puts the simulated machine on a real Qt CAN bus: every millisecond the model runs up to the
// present and its finished frames go out; frames from the bus go to the model.
class SimBusRunner : public QObject {
    Q_OBJECT

  public:
    explicit SimBusRunner(const SimOptions& options, QObject* parent = nullptr);
    ~SimBusRunner() override;

    static constexpr int ReconnectMs = 1000;

    // Opens PLUGIN:INTERFACE; false with a sentence in the installed language in *error when that
    // fails. A bus lost later is opened again once a second, as the service tool does with its
    // adapter.
    bool Start(const QString& plugin, const QString& interface, QString* error);

    // Every frame sent or heard from now on goes to this writer (nothing: none); a write
    // failure ends the recording with a notice.
    void SetTrace(TraceWriter* trace) { trace_ = trace; }

  signals:
    // A sentence in the installed language about the bus: lost, still not back (once per reason),
    // back again.
    void Notice(const QString& text);

  private:
    bool Open(QString* error);
    void Drop();
    void OnLost(const QString& reason);
    void OnConnected();
    void TryReconnect();
    void Tick();
    void TakeReceived();
    bool Unplugged() const;

    SimOptions options_;
    MonoTime start_;
    SimDevice device_;
    QString plugin_;
    QString interface_;
    std::unique_ptr<QCanBusDevice> bus_;
    QTimer timer_;
    QTimer reconnect_;
    bool lost_ = false;
    QString lastReconnectFailure_;
    TraceWriter* trace_ = nullptr;
};

}  // namespace kv4100
