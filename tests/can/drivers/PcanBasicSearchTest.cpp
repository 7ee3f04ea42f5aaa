// Built into the folder of the stand-in library, which is PCANBasic.dll on Windows: the driver's
// own search finds it beside the program, as it finds the vendor's copy in an installed tool.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <set>

#include "FakeClock.h"
#include "StandIn.h"
#include "can/CanLink.h"
#include "can/Protocol.h"
#include "can/drivers/PcanBasicDriver.h"
#include "sim/SimDevice.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

// Lays a frame out as the library's 16-byte record: identifier low byte first in bytes 0 to 3,
// type at 4, length at 5, data in 6 to 13. Identifier 0x123 becomes 23 01 00 00. Bytes 14 and 15
// stay zero.
test::Record ToRecord(const CanMessage& m) {
    test::Record r{};
    for (int i = 0; i < 4; ++i) {
        r[i] = uint8_t(m.id >> (8 * i));
    }
    r[4] = m.type;
    r[5] = m.length;
    std::copy(std::begin(m.data), std::end(m.data), r.begin() + 6);
    return r;
}

CanMessage FromRecord(const test::Record& r) {
    CanMessage m;
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would not
    // fit after shifting by 24.
    m.id = uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
    m.type = r[4];
    m.length = r[5];
    std::copy(r.begin() + 6, r.begin() + 14, m.data);
    return m;
}

// The simulated machine on the far side of the library: what the tool writes reaches it, what
// it sends waits in the library's receive queue.
class DeviceBehindLibrary {
  public:
    DeviceBehindLibrary(test::StandIn& standIn, const FakeClock& clock)
        : standIn_(standIn),
          clock_(clock),
          device_(SimOptions{}, clock.LocalNow(), clock.Monotonic()) {}

    // LastWritten hands back one record and a running count, so at most one frame per call reaches
    // the device. The count, not the content, tells a new write from an old one, since two frames
    // may be identical.
    void Exchange() {
        int writes = 0;
        const test::Record written = standIn_.LastWritten(&writes);
        if (writes > writesSeen_) {
            writesSeen_ = writes;
            device_.Receive(FromRecord(written), clock_.Monotonic());
        }
        CanMessage frame;
        while (device_.Pop(frame, clock_.Monotonic())) {
            standIn_.PushReceived(ToRecord(frame));
        }
    }

  private:
    test::StandIn& standIn_;
    const FakeClock& clock_;
    SimDevice device_;
    int writesSeen_ = 0;
};

TEST(PcanBasicSearch, LibraryBesideTheProgramCarriesALinkToTheDevice) {
    test::StandIn standIn(QDir(QCoreApplication::applicationDirPath()).filePath("PCANBasic.dll"));
    FakeClock clock;
    DeviceBehindLibrary device(standIn, clock);
    PcanBasicDriver driver;
    CanLink link(driver, clock);

    link.OpenIfNotConnected();
    ASSERT_EQ(link.State(), AdapterState::Connected) << driver.FailureReason().toStdString();
    const auto opened = standIn.Initialize();
    EXPECT_EQ(opened.channel, Pcan::FirstUsbChannel);
    EXPECT_EQ(opened.bitrate, Pcan::Baud250k);

    std::set<uint32_t> heard;
    std::optional<ParamReply> serialNumber;
    const auto step = [&] {
        // The order matters: time moves first, the device then queues what has fallen due, Pump
        // reads it, and liveness is judged last, with those frames already noted.
        clock.Advance(100ms);
        device.Exchange();
        link.Pump([&](const CanMessage& m) {
            link.NoteFrame(m.id);
            heard.insert(m.id);
            // Replies for other parameters are ignored; 31 is the index requested below.
            if (m.id == Id::ParamReply && DecodeParamReply(m).index == 31) {
                serialNumber = DecodeParamReply(m);
            }
        });
        link.EvaluateLiveness();
    };
    // 30 steps of 100 ms are 3 s on the fake clock, during which all four nodes must have been
    // heard.
    for (int i = 0; i < 30; ++i) {
        step();
    }
    for (Node node : {Node::MainBoard, Node::DisplayNode, Node::HeaterNode, Node::GasSensorNode}) {
        EXPECT_EQ(link.StateOf(node), NodeState::Alive) << int(node);
    }

    link.SendFrame(EncodeParamRead(31));
    // The request reaches the device only in a later Exchange, so the answer needs further steps.
    // The loop ends with the answer or after 1 s of fake time.
    for (int i = 0; i < 10 && !serialNumber; ++i) {
        step();
    }
    ASSERT_TRUE(serialNumber) << "the main board's answer through the library";
    // The device was built from default SimOptions, so a default object holds the number it must
    // report.
    EXPECT_EQ(serialNumber->raw, SimOptions{}.serialNumber);
}

}  // namespace
}  // namespace kv4100
