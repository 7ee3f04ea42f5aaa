/*
 * Couples the simulated device to a Qt CAN bus. A 1 ms timer pulls frames out of the device and
 * writes them to the bus, while frames arriving from the bus are converted and handed in. When the
 * connection is lost, the bus object is discarded and a slower timer opens a new one until a
 * connected state ends the outage. A null bus_ means there is no bus object at present; lost_
 * means an outage has been announced and is not over.
 */
#include "sim/SimBusRunner.h"

#include <QCanBus>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <algorithm>

#include "can/drivers/QtCanBusDriver.h"

namespace kv4100 {
namespace {

MonoTime Now() {
    return std::chrono::steady_clock::now();
}

QCanBusFrame ToQt(const CanMessage& m) {
    QCanBusFrame frame(
        m.id, QByteArray(reinterpret_cast<const char*>(m.data), m.length > 8 ? 8 : m.length));
    // Set explicitly, because an id of 0x7FF or below fits both formats and doesn't show which one
    // the message had.
    frame.setExtendedFrameFormat((m.type & FrameType::Extended) != 0);
    return frame;
}

CanMessage FromQt(const QCanBusFrame& frame) {
    CanMessage m;
    m.id = frame.frameId();
    m.type = frame.hasExtendedFrameFormat() ? FrameType::Extended : FrameType::Standard;
    const QByteArray payload = frame.payload();
    // A payload longer than the message's data array, as CAN FD allows, is cut to fit.
    m.length = uint8_t(std::min<qsizetype>(payload.size(), sizeof m.data));
    std::copy_n(payload.cbegin(), m.length, reinterpret_cast<char*>(m.data));
    return m;
}

}  // namespace

SimBusRunner::SimBusRunner(const SimOptions& options, QObject* parent)
    : QObject(parent),
      options_(options),
      start_(Now()),
      device_(options, QDateTime::currentDateTime(), start_) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &SimBusRunner::Tick);
    reconnect_.setInterval(ReconnectMs);
    connect(&reconnect_, &QTimer::timeout, this, &SimBusRunner::TryReconnect);
}

SimBusRunner::~SimBusRunner() {
    if (bus_) {
        // Signals are cut before closing; otherwise the state change would run OnLost on an object
        // being destroyed.
        bus_->disconnect(this);
        if (bus_->state() != QCanBusDevice::UnconnectedState) {
            bus_->disconnectDevice();
        }
    }
}

bool SimBusRunner::Start(const QString& plugin, const QString& interface, QString* error) {
    plugin_ = plugin;
    interface_ = interface;
    // A refused first opening starts neither timer, so trying again is up to the caller. The two
    // names are stored beforehand because every later reconnect uses them.
    if (!Open(error)) {
        return false;
    }
    timer_.start();
    return true;
}

bool SimBusRunner::Open(QString* error) {
    QString why = QtCanBusDriver::InterfaceProblem(plugin_, interface_);
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    bus_.reset(QCanBus::instance()->createDevice(plugin_, interface_, &why));
    if (!bus_) {
        *error = QCoreApplication::translate("SimBusRunner", "CAN-Bus %1:%2 nicht verfügbar: %3")
                     .arg(plugin_, interface_, why);
        return false;
    }
    // Interfaces of the kernel and the loopback bus get their bit rate elsewhere.
    if (plugin_ != "socketcan" && plugin_ != "virtualcan") {
        // 250 kbit/s, set before connectDevice() so that the interface opens with it.
        bus_->setConfigurationParameter(QCanBusDevice::BitRateKey, 250000);
    }
    QCanBusDevice* bus = bus_.get();
    // Connected before the device opens, so frames arriving right after the opening are not
    // missed.
    connect(bus, &QCanBusDevice::framesReceived, this, &SimBusRunner::TakeReceived);
    if (!bus->connectDevice()) {
        *error =
            QCoreApplication::translate("SimBusRunner", "CAN-Bus %1:%2 lässt sich nicht öffnen: %3")
                .arg(plugin_, interface_, bus->errorString());
        // Leaves bus_ null, which TryReconnect needs in order to make another attempt.
        Drop();
        return false;
    }
    // Watched only once open, so a refused opening is reported once, by the caller.
    connect(bus, &QCanBusDevice::errorOccurred, this, [this, bus](QCanBusDevice::CanBusError e) {
        // Other errors, such as a failed write, leave the connection standing.
        if (e == QCanBusDevice::ConnectionError) {
            OnLost(bus->errorString());
        }
    });
    connect(bus, &QCanBusDevice::stateChanged, this,
            [this](QCanBusDevice::CanBusDeviceState state) {
                if (state == QCanBusDevice::UnconnectedState) {
                    OnLost(QCoreApplication::translate("SimBusRunner", "Verbindung beendet"));
                } else if (state == QCanBusDevice::ConnectedState) {
                    OnConnected();
                }
            });
    // The device may have connected before stateChanged was watched. One still connecting reports
    // through the signal later, and Open has returned true by then.
    if (bus->state() == QCanBusDevice::ConnectedState) {
        OnConnected();
    }
    return true;
}

void SimBusRunner::OnConnected() {
    // A first connection, or a second report of the same one, ends no outage and gives no notice.
    if (!lost_) {
        return;
    }
    lost_ = false;
    lastReconnectFailure_.clear();
    reconnect_.stop();
    emit Notice(QCoreApplication::translate("SimBusRunner", "CAN-Bus %1:%2 wieder verbunden")
                    .arg(plugin_, interface_));
}

// Our own closing is no loss: the device stops talking to us before it is closed. A device
// that reports its loss from inside one of its signals is deleted once that signal is done.
void SimBusRunner::Drop() {
    if (!bus_) {
        return;
    }
    QCanBusDevice* bus = bus_.release();
    bus->disconnect(this);
    if (bus->state() == QCanBusDevice::ConnectedState ||
        bus->state() == QCanBusDevice::ConnectingState) {
        bus->disconnectDevice();
    }
    bus->deleteLater();
}

void SimBusRunner::OnLost(const QString& reason) {
    // Dropping first also cuts the device's signals, so a loss that shows up both as an error and
    // as a state change is handled once.
    Drop();
    if (lost_) {
        // A reconnecting attempt that failed: tell only a new reason.
        if (reason != lastReconnectFailure_) {
            lastReconnectFailure_ = reason;
            emit Notice(QCoreApplication::translate("SimBusRunner",
                                                    "CAN-Bus %1:%2 weiter nicht erreichbar: %3")
                            .arg(plugin_, interface_, reason));
        }
        return;
    }
    lost_ = true;
    lastReconnectFailure_ = reason;
    emit Notice(QCoreApplication::translate(
                    "SimBusRunner", "CAN-Bus %1:%2 getrennt: %3; neuer Versuch jede Sekunde")
                    .arg(plugin_, interface_, reason));
    reconnect_.start();
}

void SimBusRunner::TryReconnect() {
    if (bus_) {
        return;  // an attempt is still connecting
    }
    QString why;
    // Open reports a refusal through its return value, not a signal, so it is passed on here.
    // lost_ is still set, so the timer keeps running and a repeated reason stays silent.
    if (!Open(&why)) {
        OnLost(why);
    }
}

bool SimBusRunner::Unplugged() const {
    return options_.Unplugged(
        std::chrono::duration_cast<std::chrono::milliseconds>(Now() - start_));
}

void SimBusRunner::Tick() {
    const bool sending = bus_ && bus_->state() == QCanBusDevice::ConnectedState && !Unplugged();
    CanMessage m;
    // Frames are taken out even when they can't be sent. Those due during an outage are lost, as
    // on a real bus, instead of going out in one burst afterwards.
    while (device_.Pop(m, Now())) {
        // The trace gets a frame only after writeFrame accepted it, so unsent frames don't appear
        // as sent.
        if (sending && bus_->writeFrame(ToQt(m)) && trace_) {
            trace_->Append(Now(), m);
        }
    }
    if (trace_) {
        trace_->Tick(Now());
        if (const QString failure = trace_->TakeStopMessage(); !failure.isEmpty()) {
            emit Notice(failure);
        }
    }
}

void SimBusRunner::TakeReceived() {
    if (!bus_) {
        return;
    }
    const bool listening = !Unplugged();
    for (const QCanBusFrame& frame : bus_->readAllFrames()) {
        // Remote requests and error frames reach neither the trace nor the model.
        if (frame.frameType() != QCanBusFrame::DataFrame) {
            continue;
        }
        const CanMessage m = FromQt(frame);
        if (trace_) {
            trace_->Append(Now(), m);
        }
        // With the plug out, frames are still read and traced but kept from the model, so none
        // wait in the queue to reach it late.
        if (listening) {
            device_.Receive(m, Now());
        }
    }
}

}  // namespace kv4100
