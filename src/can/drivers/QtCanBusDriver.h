#pragma once

#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <chrono>
#include <memory>

#include "can/AdapterReason.h"
#include "can/TPCANBasic.h"

namespace kv4100 {

// The seven adapter calls served by a Qt CAN bus device, named "PLUGIN:INTERFACE"
// (socketcan:can0, peakcan:usb0, virtualcan:can0). The channel handle and bit-rate code of the
// calls are not used: the device is the one named, always at 250 kbit/s. Only an interface the
// plugin lists is opened (for the virtual bus also as tcp://HOST:PORT/canN).
//
// Received frames arrive through the Qt event loop, so the caller's loop must run between two
// reads (the main tick runs in it). Frames written while the device is still connecting (the
// virtual bus connects over TCP) are held back and sent once it is connected.
class QtCanBusDriver final : public TPCANBasic, public AdapterReason {
  public:
    static constexpr uint32_t BitRate = 250000;

    // A device still connecting after connectTimeout counts as lost (CAN_GetStatus 0x1400).
    explicit QtCanBusDriver(QString pluginAndInterface,
                            std::chrono::milliseconds connectTimeout = std::chrono::seconds(3));
    ~QtCanBusDriver() override;

    QtCanBusDriver(const QtCanBusDriver&) = delete;
    QtCanBusDriver& operator=(const QtCanBusDriver&) = delete;

    // Same defaults as the interface, so the call reads the same on the concrete driver.
    TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate bitrate, uint8_t hardwareType = 0,
                               uint32_t ioPort = 0, uint16_t interrupt = 0) override;
    TPCANStatus CAN_Uninitialize(TPCANHandle channel) override;
    TPCANStatus CAN_GetStatus(TPCANHandle channel) override;
    TPCANStatus CAN_Read(TPCANHandle channel, CanMessage& message) override;
    TPCANStatus CAN_Write(TPCANHandle channel, const CanMessage& message) override;
    TPCANStatus CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override;
    TPCANStatus CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override;

    // Why opening failed or the device was lost, in the installed language; empty while all is
    // well.
    QString LastError() const { return lastError_; }
    QString FailureReason() const override { return lastError_; }
    bool FailureIsFinal() const override { return final_; }

    // Why PLUGIN:INTERFACE cannot be opened, in the installed language; empty for an interface the
    // plugin lists (the virtual bus also as tcp://HOST:PORT/canN).
    static QString InterfaceProblem(const QString& plugin, const QString& interface);

    // The Qt CAN bus plugins and the interfaces they find, for error messages.
    static QString DescribeAvailable();

  private:
    void Close();
    void OnStateChanged(QCanBusDevice::CanBusDeviceState state);
    void OnError(QCanBusDevice::CanBusError error);
    void OnConnectTimeout();
    void MarkLost(const QString& reason);
    bool InterfaceStillListed() const;
    void SendHeldBackFrames();

    QString plugin_;
    QString interface_;
    std::chrono::milliseconds connectTimeout_;
    std::unique_ptr<QCanBusDevice> device_;
    QList<QMetaObject::Connection> connections_;
    QList<QCanBusFrame> heldBack_;  // written while connecting
    bool lost_ = false;
    QString lastError_;
    bool final_ = false;  // the plugin or the interface is unknown
};

}  // namespace kv4100
