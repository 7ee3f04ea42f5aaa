/*
 * Checks the conversion between CanMessage and QCanBusFrame in both directions. Each parameterized
 * case goes out to a Qt frame and back, with the fields compared at both stages, so a loss in
 * either direction can be told apart. Two plain tests cover the limits: Qt frames that have no
 * CanMessage form give an empty optional, and an excessive length is cut.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "can/drivers/QtCanFrame.h"

namespace kv4100 {
namespace {

struct Case {
    // Also becomes the test's name suffix, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    uint32_t id;
    uint8_t type;
    QByteArray payload;
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class QtCanFrameRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(QtCanFrameRoundTrip, RecordBecomesQtFrameAndBack) {
    const Case& c = GetParam();
    CanMessage message;
    message.id = c.id;
    message.type = c.type;
    message.length = static_cast<uint8_t>(c.payload.size());
    // The copy is bounded by the payload alone, so a case may hold at most eight bytes.
    std::copy(c.payload.begin(), c.payload.end(), reinterpret_cast<char*>(message.data));

    const QCanBusFrame frame = ToQCanBusFrame(message);
    ASSERT_TRUE(frame.isValid());
    EXPECT_EQ(frame.frameId(), c.id);
    EXPECT_EQ(frame.hasExtendedFrameFormat(), c.type == FrameType::Extended);
    EXPECT_EQ(frame.payload(), c.payload);

    const auto back = ToCanMessage(frame);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->id, c.id);
    EXPECT_EQ(back->type, c.type);
    EXPECT_EQ(back->length, c.payload.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(back->data), back->length), c.payload);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, QtCanFrameRoundTrip,
    ::testing::Values(
        Case{"StandardEmpty", 0x000, FrameType::Standard, QByteArray()},
        Case{"StandardFull", 0x7FF, FrameType::Standard, QByteArray::fromHex("0102030405060708")},
        // A small identifier in the 29-bit format must stay extended.
        Case{"ExtendedSmallId", 0x123, FrameType::Extended, QByteArray::fromHex("ff00")},
        Case{"ExtendedFull", 0x1FFFFFFF, FrameType::Extended,
             QByteArray::fromHex("a1b2c3d4e5f60718")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QtCanFrame, FramesTheAdapterLibraryNeverDeliversAreDropped) {
    QCanBusFrame remote(0x100, QByteArray());
    remote.setFrameType(QCanBusFrame::RemoteRequestFrame);
    QCanBusFrame error(QCanBusFrame::ErrorFrame);
    // Twelve bytes need the flexible data rate format and exceed the eight a CanMessage holds.
    QCanBusFrame longFd(0x100, QByteArray(12, '\x01'));
    longFd.setFlexibleDataRateFormat(true);
    QCanBusFrame standardWithWideId(0x800, QByteArray(1, '\x01'));
    // 0x800 is one above the largest 11-bit identifier, 0x7FF. Qt switches such a frame to the
    // extended format by itself, so the flag is taken back afterwards.
    standardWithWideId.setExtendedFrameFormat(false);

    for (const QCanBusFrame& frame : {remote, error, longFd, standardWithWideId}) {
        EXPECT_FALSE(ToCanMessage(frame).has_value()) << frame.toString().toStdString();
    }
}

TEST(QtCanFrame, LengthOverEightSendsEightBytes) {
    CanMessage message;
    message.id = 0x10;
    // The length field can hold more than the data array does; 15 must be cut to 8, or bytes
    // beyond the array would be read.
    message.length = 15;
    EXPECT_EQ(ToQCanBusFrame(message).payload().size(), 8);
}

}  // namespace
}  // namespace kv4100
