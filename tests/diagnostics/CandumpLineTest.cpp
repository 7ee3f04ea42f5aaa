/*
 * Checks candump text lines in both directions: frames are written by AppendCandumpLine and read
 * back by ParseCandumpLine, then lines in other styles are read, and last malformed ones are
 * refused. Frame builds the expected messages and ExpectSameFrame compares them for both tests of
 * accepted lines. Times are whole microseconds.
 */
#include <gtest/gtest.h>

#include "diagnostics/CandumpLine.h"

namespace kv4100 {
namespace {

// Bytes are stored from index len onward and length grows with each, so a data frame leaves len at
// 0. A remote frame passes no bytes and gives its length as len, as in {}, 3. Together they must
// fit into data.
CanMessage Frame(uint32_t id, uint8_t type, std::initializer_list<uint8_t> bytes, uint8_t len = 0) {
    CanMessage m;
    m.id = id;
    m.type = type;
    m.length = len;
    for (uint8_t b : bytes) {
        m.data[m.length++] = b;
    }
    return m;
}

void ExpectSameFrame(const CanMessage& a, const CanMessage& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.type, b.type);
    // Guards the loop below against reading past the shorter frame. A failure leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(a.length, b.length);
    // A remote frame carries no data, so its bytes are not compared.
    if (!(a.type & FrameType::Remote)) {
        for (int i = 0; i < a.length; ++i) {
            EXPECT_EQ(a.data[i], b.data[i]) << i;
        }
    }
}

TEST(CandumpLine, WritesEachKindOfFrameAndReadsItBack) {
    struct Case {
        CanMessage frame;
        const char* line;
    };
    const Case cases[] = {
        {Frame(0x123, FrameType::Standard, {0xDE, 0xAD, 0xBE, 0xEF}),
         "(1700000000.123456) can0 123#DEADBEEF\n"},
        {Frame(0x01000012, FrameType::Extended, {1, 2, 3, 4, 5, 6, 7, 8}),
         "(1700000000.123456) can0 01000012#0102030405060708\n"},
        {Frame(0x7FF, FrameType::Standard, {}), "(1700000000.123456) can0 7FF#\n"},
        {Frame(0x001, FrameType::Remote, {}), "(1700000000.123456) can0 001#R\n"},
        {Frame(0x1FFFFFFF, FrameType::Extended | FrameType::Remote, {}, 3),
         "(1700000000.123456) can0 1FFFFFFF#R3\n"},
    };
    for (const Case& c : cases) {
        QByteArray out;
        AppendCandumpLine(out, 1700000000123456, "can0", c.frame);
        EXPECT_EQ(out, QByteArray(c.line));
        const auto back = ParseCandumpLine(out);
        ASSERT_TRUE(back) << c.line;
        EXPECT_EQ(back->micros, 1700000000123456);
        ExpectSameFrame(back->message, c.frame);
    }
    // Below one second the fraction still has six digits: 5 becomes 0.000005.
    QByteArray early;
    AppendCandumpLine(early, 5, "vcan0", Frame(0x10, FrameType::Standard, {0x0A}));
    EXPECT_EQ(early, QByteArray("(0.000005) vcan0 010#0A\n"));
}

TEST(CandumpLine, ReadsOtherWritersStyles) {
    struct Case {
        const char* line;
        qint64 micros;
        CanMessage frame;
    };
    // The fraction may have one digit, nine or none: .5 is 500000 microseconds. The number of id
    // digits decides the type, not the value: 00000501 is extended although 0x501 would fit a
    // standard frame.
    const Case cases[] = {
        {"(1700000000.5) vcan0 1a4#de.ad.be.ef", 1700000000500000,
         Frame(0x1A4, FrameType::Standard, {0xDE, 0xAD, 0xBE, 0xEF})},
        {"  (1700000001.000000000)\tslcan0  00000501#11 R\r\n", 1700000001000000,
         Frame(0x501, FrameType::Extended, {0x11})},
        {"(12) can1 321#r T", 12000000, Frame(0x321, FrameType::Remote, {})},
    };
    for (const Case& c : cases) {
        const auto frame = ParseCandumpLine(c.line);
        ASSERT_TRUE(frame) << c.line;
        EXPECT_EQ(frame->micros, c.micros) << c.line;
        ExpectSameFrame(frame->message, c.frame);
    }
}

// Two of the ids lie one past the limit: 800 follows 7FF, and 20000000 follows 1FFFFFFF, both
// accepted in the round trip above.
TEST(CandumpLine, RefusesWhatIsNoClassicFrame) {
    for (const char* line : {
             "",
             "can0 123#00",                                 // no time
             "(1700000000.1) can0",                         // no frame
             "(1700000000.1) can0 12#00",                   // 2-digit identifier
             "(1700000000.1) can0 800#00",                  // standard id out of range
             "(1700000000.1) can0 20000000#00",             // error-frame flag
             "(1700000000.1) can0 123##1DEAD",              // CAN FD
             "(1700000000.1) can0 123#001122334455667788",  // 9 bytes
             "(1700000000.1) can0 123#0G",                  // not hex
             "(1700000000.1) can0 123#012",                 // half a byte
             "(1700000000.1) can0 123#R9",                  // remote length above 8
             "(17000x0000.1) can0 123#00",                  // broken time
             "(1700000000.1) can0 123#00 X",                // unknown trailing mark
             "Logging started",
         }) {
        EXPECT_FALSE(ParseCandumpLine(line)) << line;
    }
}

}  // namespace
}  // namespace kv4100
