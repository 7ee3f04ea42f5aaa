#include "can/drivers/QtCanBusDriver.h"

#include <QCanBus>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <cstring>
#include <utility>

#include "can/drivers/QtCanFrame.h"

namespace kv4100 {

Q_LOGGING_CATEGORY(lcQtCanBus, "kv4100.can.qtcanbus")

namespace {

// Non-zero answers of our own; for these calls the tool only tells 0 from non-zero.
constexpr TPCANStatus OpenFailed = Pcan::HardwareGone;
constexpr TPCANStatus FrameRefused = 0x1;
constexpr TPCANStatus ParameterNotSupported = 0x4000;

// Frames held back while the device connects; a device that never connects must not make the
// queue grow without end (it counts as lost after the connect timeout anyway).
constexpr qsizetype MaxHeldBack = 4096;

// Qt devices queue frames in software and have no delay between sent frames.
constexpr uint32_t Features = 0;

}  // namespace

QtCanBusDriver::QtCanBusDriver(QString pluginAndInterface, std::chrono::milliseconds connectTimeout)
    : connectTimeout_(connectTimeout) {
    const qsizetype colon = pluginAndInterface.indexOf(QLatin1Char(':'));
    if (colon > 0) {
        plugin_ = pluginAndInterface.left(colon);
        interface_ = pluginAndInterface.mid(colon + 1);
    } else {
        interface_ = pluginAndInterface;
    }
}

QtCanBusDriver::~QtCanBusDriver() {
    Close();
}

TPCANStatus QtCanBusDriver::CAN_Initialize(TPCANHandle, TPCANBaudrate, uint8_t, uint32_t,
                                           uint16_t) {
    Close();
    lastError_.clear();
    // Until the interface is known, nothing but another name would help.
    final_ = true;
    if (plugin_.isEmpty() || interface_.isEmpty()) {
        lastError_ = QCoreApplication::translate(
                         "QtCanBusDriver",
                         "Ungültige CAN-Schnittstelle „%1“ (erwartet PLUGIN:SCHNITTSTELLE)")
                         .arg(interface_);
        return OpenFailed;
    }
    lastError_ = InterfaceProblem(plugin_, interface_);
    if (!lastError_.isEmpty()) {
        return OpenFailed;
    }
    QString error;
    device_.reset(QCanBus::instance()->createDevice(plugin_, interface_, &error));
    if (!device_) {
        lastError_ =
            QCoreApplication::translate("QtCanBusDriver", "CAN-Plugin %1 nicht verfügbar: %2")
                .arg(plugin_, error);
        return OpenFailed;
    }
    if (device_->error() != QCanBusDevice::NoError) {  // e.g. an interface name it rejects
        lastError_ =
            QCoreApplication::translate("QtCanBusDriver", "CAN-Schnittstelle %1:%2 unbekannt: %3")
                .arg(plugin_, interface_, device_->errorString());
        Close();
        return OpenFailed;
    }
    final_ = false;
    // A plugin without a bit rate setting ignores or refuses this; either way the bus runs at
    // whatever the interface was set up with (e.g. "ip link set can0 type can bitrate 250000").
    device_->setConfigurationParameter(QCanBusDevice::BitRateKey, QVariant::fromValue(BitRate));
    if (!device_->connectDevice() || device_->state() == QCanBusDevice::UnconnectedState) {
        lastError_ = QCoreApplication::translate(
                         "QtCanBusDriver", "CAN-Schnittstelle %1:%2 lässt sich nicht öffnen: %3")
                         .arg(plugin_, interface_, device_->errorString());
        Close();
        return OpenFailed;
    }
    QCanBusDevice* device = device_.get();
    connections_ << QObject::connect(device, &QCanBusDevice::stateChanged, device,
                                     [this](auto state) { OnStateChanged(state); });
    connections_ << QObject::connect(device, &QCanBusDevice::errorOccurred, device,
                                     [this](auto error) { OnError(error); });
    if (device->state() == QCanBusDevice::ConnectingState) {
        // The timer belongs to the device, so closing the device cancels it.
        QTimer::singleShot(connectTimeout_, device, [this] { OnConnectTimeout(); });
    }
    return Pcan::Ok;
}

TPCANStatus QtCanBusDriver::CAN_Uninitialize(TPCANHandle) {
    if (!device_) {
        return Pcan::NotInitialized;
    }
    Close();
    return Pcan::Ok;
}

TPCANStatus QtCanBusDriver::CAN_GetStatus(TPCANHandle) {
    if (!device_) {
        return Pcan::NotInitialized;
    }
    return lost_ ? Pcan::HardwareGone : Pcan::Ok;
}

TPCANStatus QtCanBusDriver::CAN_Read(TPCANHandle, CanMessage& message) {
    if (!device_) {
        return Pcan::NotInitialized;
    }
    while (device_->framesAvailable() > 0) {
        if (const auto received = ToCanMessage(device_->readFrame())) {
            message = *received;
            return Pcan::Ok;
        }
    }
    return Pcan::ReceiveQueueEmpty;
}

TPCANStatus QtCanBusDriver::CAN_Write(TPCANHandle, const CanMessage& message) {
    if (!device_) {
        return Pcan::NotInitialized;
    }
    if (lost_) {
        return Pcan::HardwareGone;
    }
    const QCanBusFrame frame = ToQCanBusFrame(message);
    if (!frame.isValid()) {
        return FrameRefused;
    }
    switch (device_->state()) {
        case QCanBusDevice::ConnectedState:
            return device_->writeFrame(frame) ? Pcan::Ok : FrameRefused;
        case QCanBusDevice::ConnectingState:
            if (heldBack_.size() >= MaxHeldBack) {
                return FrameRefused;
            }
            heldBack_.append(frame);
            return Pcan::Ok;
        default:
            return FrameRefused;
    }
}

TPCANStatus QtCanBusDriver::CAN_GetValue(TPCANHandle, uint8_t parameter, void* buffer,
                                         uint32_t length) {
    if (parameter != Pcan::ParamChannelFeatures || buffer == nullptr || length < sizeof(Features)) {
        return ParameterNotSupported;
    }
    std::memcpy(buffer, &Features, sizeof(Features));
    return Pcan::Ok;
}

TPCANStatus QtCanBusDriver::CAN_SetValue(TPCANHandle, uint8_t, void*, uint32_t) {
    return ParameterNotSupported;
}

void QtCanBusDriver::Close() {
    // Our own disconnect is no loss: stop listening before the device changes state.
    for (const QMetaObject::Connection& connection : std::as_const(connections_)) {
        QObject::disconnect(connection);
    }
    connections_.clear();
    if (device_) {
        const auto state = device_->state();
        if (state == QCanBusDevice::ConnectedState || state == QCanBusDevice::ConnectingState) {
            device_->disconnectDevice();
        }
        device_.reset();
    }
    heldBack_.clear();
    lost_ = false;
}

// Qt's virtual bus warns about a name it cannot use and then joins its default bus all the
// same, so a mistyped interface would sit on another bus; every name is checked first.
QString QtCanBusDriver::InterfaceProblem(const QString& plugin, const QString& interface) {
    QCanBus* bus = QCanBus::instance();
    if (!bus->plugins().contains(plugin)) {
        return QCoreApplication::translate("QtCanBusDriver", "CAN-Plugin „%1“ nicht vorhanden; %2")
            .arg(plugin, DescribeAvailable());
    }
    QStringList names;
    for (const QCanBusDeviceInfo& info : bus->availableDevices(plugin)) {
        names << info.name();
    }
    QString name = interface;
    const QUrl url(interface, QUrl::StrictMode);
    if (plugin == QLatin1String("virtualcan") && url.scheme() == QLatin1String("tcp") &&
        !url.host().isEmpty() && url.port() > 0 && url.userInfo().isEmpty() && !url.hasQuery() &&
        !url.hasFragment() && url.path().startsWith(QLatin1Char('/'))) {
        name = url.path().mid(1);  // tcp://HOST:PORT/canN: the bus server's address, then canN
    }
    if (names.contains(name)) {
        return {};
    }
    QString known = names.isEmpty() ? QCoreApplication::translate("QtCanBusDriver", "keine")
                                    : names.join(QStringLiteral(", "));
    if (plugin == QLatin1String("virtualcan")) {
        known += QLatin1String(", ") +
                 QCoreApplication::translate("QtCanBusDriver", "auch als tcp://HOST:PORT/canN");
    }
    return QCoreApplication::translate(
               "QtCanBusDriver", "CAN-Schnittstelle „%1“ gibt es bei %2 nicht (vorhanden: %3)")
        .arg(interface, plugin, known);
}

void QtCanBusDriver::OnStateChanged(QCanBusDevice::CanBusDeviceState state) {
    if (state == QCanBusDevice::ConnectedState) {
        SendHeldBackFrames();
    } else if (state == QCanBusDevice::UnconnectedState) {
        MarkLost(QCoreApplication::translate("QtCanBusDriver", "CAN-Schnittstelle %1:%2 getrennt")
                     .arg(plugin_, interface_));
    }
}

void QtCanBusDriver::OnError(QCanBusDevice::CanBusError error) {
    switch (error) {
        case QCanBusDevice::ConnectionError:
            MarkLost(device_->errorString());
            break;
        case QCanBusDevice::ReadError:
        case QCanBusDevice::WriteError:
            // A full transmit queue (no other node acknowledges) is a write error too; only an
            // interface that has disappeared, like an unplugged USB adapter, means the device is
            // gone.
            if (!InterfaceStillListed()) {
                MarkLost(device_->errorString());
            } else {
                qCDebug(lcQtCanBus).noquote() << device_->errorString();
            }
            break;
        default:
            qCDebug(lcQtCanBus).noquote() << device_->errorString();
            break;
    }
}

void QtCanBusDriver::OnConnectTimeout() {
    if (device_ && device_->state() == QCanBusDevice::ConnectingState) {
        MarkLost(QCoreApplication::translate("QtCanBusDriver",
                                             "CAN-Schnittstelle %1:%2 verbindet sich nicht")
                     .arg(plugin_, interface_));
    }
}

void QtCanBusDriver::MarkLost(const QString& reason) {
    // The link reports the reason once; here it is only traced.
    if (!lost_) {
        qCDebug(lcQtCanBus).noquote() << reason;
    }
    lost_ = true;
    lastError_ = reason;
    heldBack_.clear();
}

bool QtCanBusDriver::InterfaceStillListed() const {
    const auto devices = QCanBus::instance()->availableDevices(plugin_);
    if (devices.isEmpty()) {
        return true;  // the plugin cannot list its interfaces, so absence tells nothing
    }
    // An interface may be given as a URL (virtualcan: tcp://host:port/can0).
    const QString name = QUrl(interface_).fileName();
    for (const QCanBusDeviceInfo& info : devices) {
        if (info.name() == interface_ || info.name() == name) {
            return true;
        }
    }
    return false;
}

void QtCanBusDriver::SendHeldBackFrames() {
    const QList<QCanBusFrame> frames = std::exchange(heldBack_, {});
    for (const QCanBusFrame& frame : frames) {
        if (!device_->writeFrame(frame)) {
            qCDebug(lcQtCanBus) << "held-back frame refused" << frame.toString();
        }
    }
}

QString QtCanBusDriver::DescribeAvailable() {
    QCanBus* bus = QCanBus::instance();
    QStringList plugins;
    for (const QString& plugin : bus->plugins()) {
        QStringList interfaces;
        for (const QCanBusDeviceInfo& info : bus->availableDevices(plugin)) {
            interfaces << info.name();
        }
        plugins << (interfaces.isEmpty() ? plugin
                                         : QStringLiteral("%1 (%2)").arg(
                                               plugin, interfaces.join(QStringLiteral(", "))));
    }
    if (plugins.isEmpty()) {
        return QCoreApplication::translate("QtCanBusDriver", "Keine Qt-CAN-Plugins gefunden");
    }
    return QCoreApplication::translate("QtCanBusDriver", "Qt-CAN-Plugins: %1")
        .arg(plugins.join(QStringLiteral(", ")));
}

}  // namespace kv4100
