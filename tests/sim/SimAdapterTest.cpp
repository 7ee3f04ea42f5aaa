/*
 * Drives the simulated adapter through the CAN_ calls of the adapter library, with a fake clock in
 * place of real waiting. The tests go from an adapter not yet initialized to one that answers a
 * request, then through an unplug and a new plug-in, and last to option text that yields no
 * adapter. Time moves by clock.Advance alone, so a test advances the clock before it expects
 * frames.
 */
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "can/Protocol.h"
#include "sim/SimAdapter.h"

namespace kv4100 {
namespace {

using std::chrono::milliseconds;
constexpr TPCANHandle Channel = Pcan::FirstUsbChannel;

// Stops at the first status other than Ok, so HardwareGone ends the loop just as an empty queue
// does; the caller gets the frames read up to then.
std::vector<CanMessage> ReadAll(TPCANBasic& adapter) {
    std::vector<CanMessage> frames;
    CanMessage m;
    while (adapter.CAN_Read(Channel, m) == Pcan::Ok) {
        frames.push_back(m);
    }
    return frames;
}

TEST(SimAdapter, AnswersLikeTheAdapterLibrary) {
    FakeClock clock;
    QString error;
    auto adapter = CreateSimAdapter(clock, "fullspeed", &error);
    ASSERT_TRUE(adapter) << error.toStdString();
    CanMessage m;
    EXPECT_EQ(adapter->CAN_Read(Channel, m), Pcan::NotInitialized);
    ASSERT_EQ(adapter->CAN_Initialize(Channel, Pcan::Baud250k), Pcan::Ok);

    uint32_t value = 0;
    ASSERT_EQ(adapter->CAN_GetValue(Channel, Pcan::ParamChannelFeatures, &value, 4), Pcan::Ok);
    EXPECT_TRUE(value & Pcan::FeatureDelayCapable);
    value = 200;
    EXPECT_EQ(adapter->CAN_SetValue(Channel, Pcan::ParamInterframeDelay, &value, 4), Pcan::Ok);
    EXPECT_EQ(adapter->CAN_GetStatus(Channel), Pcan::Ok);
    EXPECT_EQ(adapter->CAN_Read(Channel, m), Pcan::ReceiveQueueEmpty);

    clock.Advance(milliseconds(600));
    EXPECT_FALSE(ReadAll(*adapter).empty());
    adapter->CAN_Write(Channel, EncodeParamRead(31));
    // The reply takes bus time, and other traffic may surround it, so the loop below searches by
    // identifier and not by position.
    clock.Advance(milliseconds(20));
    bool serial = false;
    for (const auto& f : ReadAll(*adapter)) {
        serial |= f.id == Id::ParamReply && DecodeParamReply(f).raw == 41007;
    }
    EXPECT_TRUE(serial);
}

TEST(SimAdapter, UnpluggedAdapterIsGoneUntilReopenedAfterPlugIn) {
    FakeClock clock;
    QString error;
    auto adapter = CreateSimAdapter(clock, "fullspeed,unplug=1s,plugin=3s", &error);
    ASSERT_TRUE(adapter);
    ASSERT_EQ(adapter->CAN_Initialize(Channel, Pcan::Baud250k), Pcan::Ok);
    clock.Advance(milliseconds(1500));
    CanMessage m;
    EXPECT_EQ(adapter->CAN_GetStatus(Channel), Pcan::HardwareGone);
    EXPECT_EQ(adapter->CAN_Read(Channel, m), Pcan::HardwareGone);
    adapter->CAN_Uninitialize(Channel);
    EXPECT_EQ(adapter->CAN_Initialize(Channel, Pcan::Baud250k), Pcan::HardwareGone);

    // 1500 + 1600 = 3100 ms, just past plugin=3s. The channel was uninitialized above, so it has
    // to be initialized again before it delivers frames.
    clock.Advance(milliseconds(1600));
    EXPECT_NE(adapter->CAN_GetStatus(Channel), Pcan::HardwareGone);
    ASSERT_EQ(adapter->CAN_Initialize(Channel, Pcan::Baud250k), Pcan::Ok);
    EXPECT_EQ(adapter->CAN_Read(Channel, m), Pcan::ReceiveQueueEmpty);  // nothing stale
    clock.Advance(milliseconds(500));
    EXPECT_FALSE(ReadAll(*adapter).empty());
}

TEST(SimAdapter, BadOptionsGiveNoAdapterButAReason) {
    FakeClock clock;
    QString error;
    EXPECT_FALSE(CreateSimAdapter(clock, "loss=lots", &error));
    EXPECT_TRUE(error.contains("loss"));
}

}  // namespace
}  // namespace kv4100
