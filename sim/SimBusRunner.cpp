#include "SimBusRunner.h"

#include <QCanBus>
#include <QCanBusFrame>

namespace kv4100 {
namespace {

MonoTime Now() {
    return std::chrono::steady_clock::now();
}

QCanBusFrame ToQt(const CanMessage& m) {
    QCanBusFrame frame(
        m.id, QByteArray(reinterpret_cast<const char*>(m.data), m.length > 8 ? 8 : m.length));
    frame.setExtendedFrameFormat((m.type & FrameType::Extended) != 0);
    return frame;
}

CanMessage FromQt(const QCanBusFrame& frame) {
    CanMessage m;
    m.id = frame.frameId();
    m.type = frame.hasExtendedFrameFormat() ? FrameType::Extended : FrameType::Standard;
    const QByteArray payload = frame.payload();
    m.length = uint8_t(std::min<qsizetype>(payload.size(), 8));
    for (int i = 0; i < m.length; ++i) {
        m.data[i] = uint8_t(payload[i]);
    }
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
}

SimBusRunner::~SimBusRunner() {
    if (bus_) {
        bus_->disconnectDevice();
    }
}

bool SimBusRunner::Start(const QString& plugin, const QString& interface, QString* error) {
    QString why;
    bus_.reset(QCanBus::instance()->createDevice(plugin, interface, &why));
    if (!bus_) {
        *error = QString("CAN-Bus %1:%2 nicht verfügbar: %3").arg(plugin, interface, why);
        return false;
    }
    // Interfaces of the kernel and the loopback bus get their bit rate elsewhere.
    if (plugin != "socketcan" && plugin != "virtualcan") {
        bus_->setConfigurationParameter(QCanBusDevice::BitRateKey, 250000);
    }
    connect(bus_.get(), &QCanBusDevice::framesReceived, this, &SimBusRunner::TakeReceived);
    connect(bus_.get(), &QCanBusDevice::errorOccurred, this, [this](QCanBusDevice::CanBusError e) {
        if (e == QCanBusDevice::ConnectionError) {
            emit Failed(QString("CAN-Bus getrennt: %1").arg(bus_->errorString()));
        }
    });
    if (!bus_->connectDevice()) {
        *error = QString("CAN-Bus %1:%2 lässt sich nicht öffnen: %3")
                     .arg(plugin, interface, bus_->errorString());
        return false;
    }
    timer_.start();
    return true;
}

bool SimBusRunner::Unplugged() const {
    return options_.Unplugged(
        std::chrono::duration_cast<std::chrono::milliseconds>(Now() - start_));
}

void SimBusRunner::Tick() {
    const bool sending = bus_->state() == QCanBusDevice::ConnectedState && !Unplugged();
    CanMessage m;
    while (device_.Pop(m, Now())) {
        if (sending) {
            bus_->writeFrame(ToQt(m));
        }
    }
}

void SimBusRunner::TakeReceived() {
    const bool listening = !Unplugged();
    for (const QCanBusFrame& frame : bus_->readAllFrames()) {
        if (listening && frame.frameType() == QCanBusFrame::DataFrame) {
            device_.Receive(FromQt(frame), Now());
        }
    }
}

}  // namespace kv4100
