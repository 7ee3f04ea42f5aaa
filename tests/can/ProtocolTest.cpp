/*
 * Pins the CAN message format to literal bytes in both directions, without a link or any shared
 * state. Outgoing frames are compared whole, incoming payloads are decoded from hand-written
 * bytes, and identifiers are sorted into routes, record pieces and sending boards. A last check
 * sets the shortest payload a route accepts, which matters because the decoders read fixed byte
 * positions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LocalTimeZone.h"
#include "ScriptedAdapter.h"
#include "can/Protocol.h"

namespace kv4100 {
namespace {

// Takes only the bytes the length covers, so a wrong length shows up in the comparison as well.
std::vector<uint8_t> Bytes(const CanMessage& m) {
    return {m.data, m.data + m.length};
}

struct SentCase {
    const char* what;
    CanMessage frame;
    uint32_t id;
    // The frame type as the adapter library numbers it: 0 for standard and 2 for extended
    // identifiers.
    uint8_t type;
    std::vector<uint8_t> bytes;
};

TEST(Protocol, FramesTheToolSendsAreByteExact) {
    const QDate date(2024, 3, 7);
    const QTime time(9, 5, 30);
    // Numbers go low byte first: 1000 is 0x3E8 and is sent as E8 03 00 00, and 100001 is 0x186A1,
    // sent as A1 86 01 00. Bytes 4 and 5 hold the parameter index, and byte 6 is 1 for a write and
    // 0 for a read. Date and time are ordinary writes whose value is BCD, so 7 March 2024 becomes
    // 07 03 24.
    const SentCase cases[] = {
        {"read parameter 24", EncodeParamRead(24), 0x102, 0, {0, 0, 0, 0, 0x18, 0, 0, 0}},
        {"read all", EncodeParamRead(ReadAllIndex), 0x102, 0, {0, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
        {"write 1000 to 5", EncodeParamWrite(5, 1000), 0x102, 0, {0xE8, 0x03, 0, 0, 5, 0, 1, 0}},
        {"write -2 to 5", EncodeParamWrite(5, -2), 0x102, 0, {0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 1, 0}},
        {"clock date", EncodeClockDate(date), 0x102, 0, {0x07, 0x03, 0x24, 0, 0x3A, 0, 1, 0}},
        {"clock time", EncodeClockTime(time), 0x102, 0, {0x30, 0x05, 0x09, 0, 0x3B, 0, 1, 0}},
        {"castration download",
         EncodeRecordRequest(100001, 4000),
         0x02000000,
         2,
         {0xA1, 0x86, 0x01, 0x00, 0xA0, 0x0F, 0, 0}},
        {"daily retry of slot 0",
         EncodeRecordRequest(0, 1),
         0x02000000,
         2,
         {0, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.frame.id, c.id);
        EXPECT_EQ(c.frame.type, c.type);
        EXPECT_EQ(c.frame.length, 8);
        EXPECT_EQ(Bytes(c.frame), c.bytes);
    }
}

TEST(Protocol, ReceivedPayloadsDecode) {
    const ParamReply reply = DecodeParamReply(Frame(0x103, {0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0}));
    EXPECT_EQ(reply.index, 5);
    // The four value bytes are read as a signed number, low byte first, so FE FF FF FF is -2 and
    // not 4294967294.
    EXPECT_EQ(reply.raw, -2);
    EXPECT_EQ(DecodeParamReply(Frame(0x103, {1, 0, 0, 0, 0x40, 0x00, 0, 0})).index, 64);

    // BCD again, in the order day, month, year, then second, minute, hour after a gap of one byte:
    // 0x45 0x30 0x13 is 13:30:45.
    const auto clock =
        DecodeClockBroadcast(Frame(0x104, {0x15, 0x06, 0x24, 0, 0x45, 0x30, 0x13, 0}));
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(*clock, QDateTime(QDate(2024, 6, 15), QTime(13, 30, 45), Qt::UTC));

    EXPECT_EQ(DecodeHeaterStatus(Frame(0x021, {0xFD, 0x00, 0})).tenthsCelsius, 253);
    // The second byte counts: 00 01 is 256, where reading one byte would give 0 and reading the
    // high byte first would give 1.
    EXPECT_EQ(DecodeHeaterStatus(Frame(0x021, {0x00, 0x01, 0})).tenthsCelsius, 256);
    EXPECT_EQ(
        DecodeGasSensorStatus(Frame(0x011, {0, 0, 0, 0, 0x7B, 0x00, 0, 0})).currentTenthsMilliAmp,
        123);
    // Bytes 2 and 3 are the characters, and byte 1 holds their points: 0x02 sets the one after the
    // first character, 0x03 both. A missing point and a zero character each become a space, so the
    // text keeps four places.
    EXPECT_EQ(DecodeDisplayDigits(Frame(0x202, {0, 0x02, 0x34, 0x32})), QStringLiteral("4.2 "));
    EXPECT_EQ(DecodeDisplayDigits(Frame(0x204, {0, 0x03, 0x31, 0x30})), QStringLiteral("1.0."));
    EXPECT_EQ(DecodeDisplayDigits(Frame(0x204, {0, 0x00, 0x00, 0x41})), QStringLiteral("  A "));
}

TEST(Protocol, ClockBroadcastKeepsItsDigitsInTheNightTheClocksGoForward) {
    // 02:30 on 31 March 2024 does not exist on a Berlin wall clock, but the device shows it.
    const ScopedLocalTimeZone berlin("Europe/Berlin");
    const auto clock =
        DecodeClockBroadcast(Frame(0x104, {0x31, 0x03, 0x24, 0, 0x00, 0x30, 0x02, 0}));
    ASSERT_TRUE(clock.has_value());
    // The decoded value is in UTC, which has no skipped hour. Built as local time, 02:30 could
    // come out invalid or moved to another hour.
    EXPECT_TRUE(clock->isValid());
    EXPECT_EQ(clock->date(), QDate(2024, 3, 31));
    EXPECT_EQ(clock->time(), QTime(2, 30, 0));
}

TEST(Protocol, ClockBroadcastThatIsNoDateOrTimeGivesNothing) {
    // Each row spoils one field of 15 June 2024, 13:30:45. In the last, 0x1A would pass as day 1 *
    // 10 + 10 = 20 if its digits were not checked one by one.
    const std::vector<std::vector<uint8_t>> bad = {
        {0x00, 0x06, 0x24, 0, 0x45, 0x30, 0x13},  // day 0
        {0x31, 0x04, 0x24, 0, 0x45, 0x30, 0x13},  // 31 April
        {0x15, 0x13, 0x24, 0, 0x45, 0x30, 0x13},  // month 13
        {0x15, 0x06, 0x24, 0, 0x45, 0x30, 0x24},  // hour 24
        {0x15, 0x06, 0x24, 0, 0x45, 0x60, 0x13},  // minute 60
        {0x1A, 0x06, 0x24, 0, 0x45, 0x30, 0x13},  // not BCD
    };
    for (const auto& bytes : bad) {
        CanMessage m = Frame(0x104, {});
        std::copy(bytes.begin(), bytes.end(), m.data);
        // Full length, so that the frame is refused for its content and not for being short.
        m.length = 8;
        EXPECT_FALSE(DecodeClockBroadcast(m).has_value()) << int(bytes[0]) << "/" << int(bytes[1]);
    }
}

TEST(Protocol, RecordFrameIdentifiersRouteAndSplit) {
    struct Case {
        uint32_t id;
        Route route;
        uint16_t record;
        uint8_t piece;
    };
    // An identifier is 0x01000000 + record * 16 + piece: record 18 is 0x12, so its piece 1 is
    // 0x01000121. The piece alone picks the log, 1 to 3 daily and 4 to 7 castration; piece 8 is
    // ignored even inside the range.
    const Case cases[] = {
        {0x01000121, Route::DailyRecordFrame, 18, 1},
        {0x01000126, Route::CastrationRecordFrame, 18, 6},
        {0x01000123, Route::DailyRecordFrame, 18, 3},       // piece the daily log ignores
        {0x01000124, Route::CastrationRecordFrame, 18, 4},  // piece the castration log ignores
        {0x010FFFF5, Route::CastrationRecordFrame, 65535, 5},
        {0x010FFFF7, Route::CastrationRecordFrame, 65535, 7},
        {0x010FFFF8, Route::Ignored, 0, 0},
        {0x00FFFFFF, Route::Ignored, 0, 0},
        {0x02000000, Route::Ignored, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(RouteOf(c.id), c.route);
        // The zeros in the ignored rows are fillers; such identifiers are not split.
        if (c.route != Route::Ignored) {
            EXPECT_EQ(SplitRecordFrameIdentifier(c.id).record, c.record);
            EXPECT_EQ(SplitRecordFrameIdentifier(c.id).piece, c.piece);
        }
    }
    EXPECT_EQ(RecordFrameIdentifier(18, 1), 0x01000121u);
}

TEST(Protocol, NodeTableAndRoutes) {
    const std::vector<uint32_t> main = {0x010, 0x012, 0x020, 0x022, 0x101, 0x103, 0x110,
                                        0x200, 0x202, 0x204, 0x206, 0x210, 0x212};
    for (uint32_t id : main) {
        EXPECT_EQ(NodeOfIdentifier(id), Node::MainBoard) << id;
    }
    for (uint32_t id : {0x201u, 0x203u, 0x205u, 0x207u, 0x211u, 0x213u}) {
        EXPECT_EQ(NodeOfIdentifier(id), Node::DisplayNode) << id;
    }
    EXPECT_EQ(NodeOfIdentifier(0x021), Node::HeaterNode);
    EXPECT_EQ(NodeOfIdentifier(0x023), Node::HeaterNode);
    EXPECT_EQ(NodeOfIdentifier(0x011), Node::GasSensorNode);
    EXPECT_EQ(NodeOfIdentifier(0x013), Node::GasSensorNode);
    // The clock broadcast 0x104 and record frames belong to no board here, which is why they do
    // not keep the main board's lamp lit.
    for (uint32_t id : {0x104u, 0x102u, 0x000u, 0x00Fu, 0x01000121u, 0x7FFu}) {
        EXPECT_FALSE(NodeOfIdentifier(id).has_value()) << id;
    }
    // These two do belong to a board, as checked above, yet have no route: they show that it is
    // alive but carry nothing to decode.
    EXPECT_EQ(RouteOf(0x023), Route::Ignored);
    EXPECT_EQ(RouteOf(0x013), Route::Ignored);
    EXPECT_EQ(RouteOf(0x103), Route::ParamReply);
}

TEST(Protocol, ShortFrameCarriesNoPayload) {
    // The index ends in byte 5, so a parameter reply needs six bytes; five would leave its high
    // byte unread.
    EXPECT_FALSE(HasPayloadFor(Frame(0x103, {1, 2, 3, 4, 5}), Route::ParamReply));
    EXPECT_TRUE(HasPayloadFor(Frame(0x103, {1, 2, 3, 4, 5, 0}), Route::ParamReply));
    EXPECT_FALSE(HasPayloadFor(Frame(0x011, {1, 2, 3, 4, 5, 6, 7}), Route::GasSensorStatus));
    EXPECT_TRUE(HasPayloadFor(Frame(0x210, {1}), Route::PulseIndicator));
    EXPECT_FALSE(HasPayloadFor(Frame(0x01000121, {1, 2, 3}), Route::DailyRecordFrame));
}

}  // namespace
}  // namespace kv4100
