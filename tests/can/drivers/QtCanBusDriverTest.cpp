#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <optional>

#include "LoopbackBus.h"
#include "can/drivers/QtCanBusDriver.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

// Upper bound for anything that travels through the event loop; no test waits this long when
// the driver works.
constexpr int PatienceMs = 5000;

constexpr uint32_t ProbeId = 0x7FE;

// The virtual bus is a TCP server on localhost that the first device of a process starts. Each
// test program picks a free port of its own, so test programs running side by side (or a
// simulator on the default port) never share a bus.
QString VirtualBus() {
    static const QString bus = QStringLiteral("virtualcan:") + test::FreeLoopbackBus();
    return bus;
}

CanMessage Message(uint32_t id, uint8_t type, std::initializer_list<uint8_t> data) {
    CanMessage message;
    message.id = id;
    message.type = type;
    message.length = static_cast<uint8_t>(data.size());
    std::copy(data.begin(), data.end(), message.data);
    return message;
}

TPCANStatus Open(TPCANBasic& driver) {
    return driver.CAN_Initialize(Pcan::FirstUsbChannel, Pcan::Baud250k);
}

// The next frame other than a join probe, spinning the event loop until it comes.
std::optional<CanMessage> Receive(TPCANBasic& driver) {
    CanMessage message;
    const bool got = QTest::qWaitFor(
        [&] {
            while (driver.CAN_Read(Pcan::FirstUsbChannel, message) == Pcan::Ok) {
                if (message.id != ProbeId) {
                    return true;
                }
            }
            return false;
        },
        PatienceMs);
    return got ? std::optional(message) : std::nullopt;
}

// The bus server learns which clients listen only from their own connect line, so a frame sent
// before that is not delivered to them. Probes go out until one arrives.
bool WaitUntilHearing(TPCANBasic& sender, TPCANBasic& receiver) {
    const CanMessage probe = Message(ProbeId, FrameType::Standard, {});
    return QTest::qWaitFor(
        [&] {
            sender.CAN_Write(Pcan::FirstUsbChannel, probe);
            CanMessage message;
            return receiver.CAN_Read(Pcan::FirstUsbChannel, message) == Pcan::Ok;
        },
        PatienceMs);
}

bool SameFrame(const CanMessage& a, const CanMessage& b) {
    return a.id == b.id && a.type == b.type && a.length == b.length &&
           std::equal(a.data, a.data + a.length, b.data);
}

class QtCanBusDriverOnVirtualBus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(Open(sender_), Pcan::Ok) << sender_.LastError().toStdString();
        ASSERT_EQ(Open(receiver_), Pcan::Ok) << receiver_.LastError().toStdString();
        ASSERT_TRUE(WaitUntilHearing(sender_, receiver_));
    }

    QtCanBusDriver sender_{VirtualBus()};
    QtCanBusDriver receiver_{VirtualBus()};
};

TEST_F(QtCanBusDriverOnVirtualBus, FramesArriveAtTheOtherDeviceByteExact) {
    const CanMessage frames[] = {
        Message(0x7E0, FrameType::Standard, {0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}),
        Message(0x123, FrameType::Standard, {}),
        Message(0x18FF50E5, FrameType::Extended, {1, 2, 3, 4, 5, 6, 7, 8}),
        Message(0x005, FrameType::Extended, {0xAA}),
    };
    for (const CanMessage& frame : frames) {
        ASSERT_EQ(sender_.CAN_Write(Pcan::FirstUsbChannel, frame), Pcan::Ok);
    }
    for (const CanMessage& frame : frames) {
        const auto received = Receive(receiver_);
        ASSERT_TRUE(received.has_value());
        EXPECT_TRUE(SameFrame(*received, frame)) << std::hex << "id " << received->id;
    }
    CanMessage none;
    EXPECT_EQ(receiver_.CAN_Read(Pcan::FirstUsbChannel, none), Pcan::ReceiveQueueEmpty);
    EXPECT_EQ(sender_.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::Ok);
    EXPECT_EQ(receiver_.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::Ok);
}

TEST_F(QtCanBusDriverOnVirtualBus, FrameWrittenWhileConnectingIsSentOnceConnected) {
    QtCanBusDriver late(VirtualBus());
    ASSERT_EQ(Open(late), Pcan::Ok);
    // The TCP connection completes in the event loop, which has not run since opening.
    const CanMessage frame = Message(0x301, FrameType::Standard, {0x00, 0x1C, 0x05});
    ASSERT_EQ(late.CAN_Write(Pcan::FirstUsbChannel, frame), Pcan::Ok);

    const auto received = Receive(receiver_);
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(SameFrame(*received, frame));
}

TEST_F(QtCanBusDriverOnVirtualBus, OwnUninitializeIsNoLossAndReopeningWorks) {
    ASSERT_EQ(receiver_.CAN_Uninitialize(Pcan::FirstUsbChannel), Pcan::Ok);
    QTest::qWait(20);  // let the bus see the client go
    EXPECT_EQ(receiver_.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::NotInitialized);
    CanMessage message;
    EXPECT_NE(receiver_.CAN_Read(Pcan::FirstUsbChannel, message), Pcan::Ok);

    ASSERT_EQ(Open(receiver_), Pcan::Ok);
    ASSERT_TRUE(WaitUntilHearing(sender_, receiver_));
    EXPECT_EQ(receiver_.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::Ok);
}

// Qt's virtual bus joins its default bus under names like xcan0 or can0x; every name the plugin
// does not list is refused before a device is made.
TEST(QtCanBusDriver, UnknownPluginOrInterfaceFailsToOpen) {
    const QString port = VirtualBus().section(u':', -1).section(u'/', 0, 0);
    const QStringList targets = {"nosuchplugin:can0",
                                 "virtualcan:can7",
                                 "virtualcan",
                                 ":can0",
                                 "virtualcan:bogus",
                                 "virtualcan:xcan0",
                                 "virtualcan:can0x",
                                 "virtualcan:can01",
                                 "socketcan:nosuch0",
                                 "virtualcan:tcp://127.0.0.1:" + port + "/bogus_can1",
                                 "virtualcan:tcp://127.0.0.1:" + port + "/can0/x",
                                 "virtualcan:udp://127.0.0.1:" + port + "/can0"};
    for (const QString& name : targets) {
        const std::string target = name.toStdString();
        QtCanBusDriver driver(name);
        EXPECT_NE(Open(driver), Pcan::Ok) << target;
        EXPECT_EQ(driver.FailureReason(), driver.LastError());
        EXPECT_FALSE(driver.LastError().isEmpty()) << target;
        EXPECT_TRUE(driver.FailureIsFinal()) << target;  // no waiting makes it open
        EXPECT_EQ(driver.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::NotInitialized) << target;
        const CanMessage frame = Message(0x100, FrameType::Standard, {1});
        EXPECT_NE(driver.CAN_Write(Pcan::FirstUsbChannel, frame), Pcan::Ok) << target;
    }
}

// The bus server side drops the connection, as the kernel does when a USB adapter is pulled.
TEST(QtCanBusDriver, DeviceDroppedByTheBusReportsHardwareGone) {
    QTcpServer bus;
    ASSERT_TRUE(bus.listen(QHostAddress::LocalHost, 0));
    QtCanBusDriver driver(
        QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can0").arg(bus.serverPort()));
    ASSERT_EQ(Open(driver), Pcan::Ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.hasPendingConnections(); }, PatienceMs));
    QTcpSocket* client = bus.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->canReadLine(); }, PatienceMs));
    EXPECT_EQ(client->readLine().trimmed(), "connect:can0");
    EXPECT_EQ(driver.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::Ok);

    client->abort();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return driver.CAN_GetStatus(Pcan::FirstUsbChannel) == Pcan::HardwareGone; },
        PatienceMs));
    EXPECT_FALSE(driver.LastError().isEmpty());
    const CanMessage frame = Message(0x100, FrameType::Standard, {1});
    EXPECT_NE(driver.CAN_Write(Pcan::FirstUsbChannel, frame), Pcan::Ok);

    // The tool closes a lost channel; after that the loss is no longer reported.
    EXPECT_EQ(driver.CAN_Uninitialize(Pcan::FirstUsbChannel), Pcan::Ok);
    EXPECT_EQ(driver.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::NotInitialized);
    // The bus is still there, so the next attempt opens it again.
    EXPECT_EQ(Open(driver), Pcan::Ok);
    EXPECT_EQ(driver.CAN_GetStatus(Pcan::FirstUsbChannel), Pcan::Ok);
}

TEST(QtCanBusDriver, DeviceThatNeverConnectsCountsAsLost) {
    // 192.0.2.0/24 is reserved for documentation: nothing answers there.
    QtCanBusDriver driver(QStringLiteral("virtualcan:tcp://192.0.2.1:35468/can0"), 50ms);
    ASSERT_EQ(Open(driver), Pcan::Ok);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return driver.CAN_GetStatus(Pcan::FirstUsbChannel) == Pcan::HardwareGone; },
        PatienceMs));
    EXPECT_FALSE(driver.FailureIsFinal());  // the bus server may still come
}

TEST(QtCanBusDriver, NoSendDelayFeatureAndNoSettableValues) {
    QtCanBusDriver driver(VirtualBus());
    uint32_t features = 0xFFFFFFFF;
    ASSERT_EQ(driver.CAN_GetValue(Pcan::FirstUsbChannel, Pcan::ParamChannelFeatures, &features,
                                  sizeof features),
              Pcan::Ok);
    EXPECT_EQ(features & Pcan::FeatureDelayCapable, 0u);
    uint32_t delay = 200;
    EXPECT_NE(driver.CAN_SetValue(Pcan::FirstUsbChannel, Pcan::ParamInterframeDelay, &delay,
                                  sizeof delay),
              Pcan::Ok);
    EXPECT_NE(driver.CAN_GetValue(Pcan::FirstUsbChannel, Pcan::ParamChannelFeatures, &features, 2),
              Pcan::Ok);
}

TEST(QtCanBusDriver, DescribeAvailableNamesTheVirtualBus) {
    EXPECT_TRUE(QtCanBusDriver::DescribeAvailable().contains(QStringLiteral("virtualcan (can0")))
        << QtCanBusDriver::DescribeAvailable().toStdString();
}

}  // namespace
}  // namespace kv4100
