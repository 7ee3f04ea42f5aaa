/*
 * Feeds encoded CAN frames to the simulated machine and judges it by the timed frames that Drain
 * returns up to a given model time. The tests cover parameters, the device clock, status traffic,
 * the warm-up of heater and sensor, castrations, boards that fall silent and the pace of record
 * bursts. Each test builds its own devices from option texts and works forward from T0, every step
 * at the time of the one before or later.
 */
#include <gtest/gtest.h>

#include <set>

#include "SimTestSupport.h"
#include "can/Protocol.h"
#include "sim/WireTiming.h"

namespace kv4100 {
namespace {

using namespace simtest;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Keeps the parameter replies in bus order and drops the status traffic around them, so callers
// can check number and order.
std::vector<ParamReply> Replies(const std::vector<TimedFrame>& frames) {
    std::vector<ParamReply> replies;
    for (const auto& f : frames) {
        if (f.frame.id == Id::ParamReply) {
            replies.push_back(DecodeParamReply(f.frame));
        }
    }
    return replies;
}

// Exactly one reply must lie in the 50 ms that are drained. If none came, the failure is recorded
// and 0 returned, so the test goes on without touching an empty vector.
int32_t ReadParam(SimDevice& device, uint16_t index, MonoTime at) {
    device.Receive(EncodeParamRead(index), at);
    const auto replies = Replies(Drain(device, at + milliseconds(50)));
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? 0 : replies.front().raw;
}

TEST(SimDevice, ReadAllAnswersSixtyFourRepliesInIndexOrder) {
    auto device = MakeDevice("fullspeed");
    device->Receive(EncodeParamRead(ReadAllIndex), T0 + milliseconds(10));
    const auto replies = Replies(Drain(*device, T0 + milliseconds(200)));
    ASSERT_EQ(replies.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(replies[size_t(i)].index, i);
    }
    EXPECT_EQ(replies[31].raw, 41007);
    EXPECT_EQ(replies[28].raw, 400);             // newest daily record
    // Dates are BCD in the order year, month, day: 0x240307 is 7 March 2024.
    EXPECT_EQ(replies[27].raw, 0x240307);        // ... begun today
    EXPECT_EQ(replies[0].raw, 2500);             // every castration counted
    EXPECT_EQ(replies[58].raw, 0x240307);        // device clock
    EXPECT_EQ(replies[47].raw & 0xFF000000, 0);  // versions in hex
    EXPECT_GE(replies[25].raw, replies[0].raw);  // service lies ahead
}

TEST(SimDevice, WritesChangeEditableRowsOnly) {
    struct Case {
        uint16_t index;
        int32_t value;
        bool taken;
    };
    for (const Case c : {Case{8, 455, true}, Case{20, 1, true}, Case{28, 12, true},
                         Case{31, 12345, true}, Case{0, 99, false}, Case{18, 77, false},
                         Case{45, 9, false}, Case{47, 5, false}, Case{63, 5, false}}) {
        // A new device for each case keeps one write from changing what the next case reads.
        auto device = MakeDevice("fullspeed");
        const MonoTime at = T0 + milliseconds(10);
        const int32_t before = ReadParam(*device, c.index, at);
        device->Receive(EncodeParamWrite(c.index, c.value), at + milliseconds(100));
        const int32_t after = ReadParam(*device, c.index, at + milliseconds(200));
        // A row that takes the write reads back the new value, such as 455 in row 8; row 0 must
        // still show its old value after the attempt to write 99.
        EXPECT_EQ(after, c.taken ? c.value : before) << "index " << c.index;
    }
}

TEST(SimDevice, ClockSetShowsInTheNextBroadcastAndRunsOn) {
    auto device = MakeDevice("fullspeed");
    const MonoTime at = T0 + milliseconds(1200);
    // Date and time travel in separate frames. Set to 23:59:58, the clock reaches midnight two
    // broadcasts after the first one, so broadcasts[2] shows day, month and year all rolling over.
    device->Receive(EncodeClockDate(QDate(2024, 12, 31)), at);
    device->Receive(EncodeClockTime(QTime(23, 59, 58)), at);
    std::vector<QDateTime> broadcasts;
    for (const auto& f : Drain(*device, at + seconds(4))) {
        // Broadcasts finished before the set still carry the old clock and must not count as the
        // first one.
        if (f.frame.id == Id::ClockBroadcast && f.doneAt > at) {
            broadcasts.push_back(DecodeClockBroadcast(f.frame).value_or(QDateTime()));
        }
    }
    ASSERT_GE(broadcasts.size(), 3u);
    EXPECT_EQ(broadcasts[0], QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58), Qt::UTC));
    EXPECT_EQ(broadcasts[2], QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0), Qt::UTC));
    // The set is stamped; the jump to 31 December and then the new year each opened a record.
    const MonoTime later = at + seconds(5);
    EXPECT_EQ(ReadParam(*device, 21, later), 0x241231);
    // The log began with 400 records; the two new ones make 402, and row 27 then gives the date of
    // the newest, 1 January 2025.
    EXPECT_EQ(ReadParam(*device, 28, later + milliseconds(100)), 402);
    EXPECT_EQ(ReadParam(*device, 27, later + milliseconds(200)), 0x250101);
}

TEST(SimDevice, InvalidClockValuesLeaveTheClockAlone) {
    auto device = MakeDevice("fullspeed");
    device->Receive(EncodeParamWrite(58, 0x241331), T0);    // month 13
    device->Receive(EncodeParamWrite(59, 0x00246000), T0);  // 24:60
    // Both reads fall within the first second, so an untouched clock still shows its starting
    // time, 09:05:30 in BCD.
    EXPECT_EQ(ReadParam(*device, 58, T0 + milliseconds(10)), 0x240307);
    EXPECT_EQ(ReadParam(*device, 59, T0 + milliseconds(100)), 0x090530);
}

TEST(SimDevice, StatusTrafficCoversEveryNodeIdentifier) {
    auto device = MakeDevice("");
    std::set<uint32_t> seen;
    for (const auto& f : Drain(*device, T0 + seconds(3))) {
        seen.insert(f.frame.id);
    }
    // Asks that each of these identifiers was sent at least once in three seconds; others that
    // turn up are not reported.
    for (uint32_t id : {0x010u, 0x012u, 0x020u, 0x022u, 0x101u, 0x110u, 0x200u, 0x202u,
                        0x204u, 0x206u, 0x210u, 0x212u, 0x201u, 0x203u, 0x205u, 0x207u,
                        0x211u, 0x213u, 0x021u, 0x023u, 0x011u, 0x013u, 0x104u}) {
        EXPECT_TRUE(seen.count(id)) << std::hex << id;
    }
}

// Heater and gas sensor at switch-on and some minutes later.
TEST(SimDevice, HeaterAndSensorFinishTheirStartPhase) {
    auto device = MakeDevice("fullspeed,activity=0");
    // Moves the device on to the given time and returns the newest frame with that identifier, or
    // a default CanMessage if there was none. Since every call advances the device, the checks
    // below use the rising times 1, 2, 300 and 301 s.
    auto last = [&](MonoTime until, uint32_t id) {
        CanMessage m;
        for (const auto& f : Drain(*device, until)) {
            if (f.frame.id == id) {
                m = f.frame;
            }
        }
        return m;
    };
    const HeaterStatus cold = DecodeHeaterStatus(last(T0 + seconds(1), Id::HeaterStatus));
    // The value is in tenths of a degree, so 20.5 to 22.5 °C pass.
    EXPECT_NEAR(cold.tenthsCelsius, 215, 10);
    // 0x0D is bits 0, 2 and 3, all set while cold. The mask 0x1C further down is bits 2 to 4,
    // which must all be clear once warm; bit 0 is not looked at then.
    EXPECT_EQ(cold.flags & 0x0D, 0x0D);  // heating, start phase: temperature
    const GasSensorStatus warming =
        DecodeGasSensorStatus(last(T0 + seconds(2), Id::GasSensorStatus));
    EXPECT_TRUE(warming.flags & 0x40);

    const HeaterStatus warm = DecodeHeaterStatus(last(T0 + seconds(300), Id::HeaterStatus));
    EXPECT_NEAR(warm.tenthsCelsius, 400, 6);  // parameter 8: 40.0 °C
    EXPECT_EQ(warm.flags & 0x1C, 0);          // start phase complete
    const GasSensorStatus ready =
        DecodeGasSensorStatus(last(T0 + seconds(301), Id::GasSensorStatus));
    // The mask picks bits 0, 1 and 6: the first two must be set, and bit 6, which was set during
    // the warm-up, must be clear.
    EXPECT_EQ(ready.flags & 0x43, 0x03);  // on, IO, warm-up over
    EXPECT_EQ(ready.sensorId, 7);
}

TEST(SimDevice, CastrationsRaiseCountersLogsAndBlinkThePulseLamp) {
    auto device = MakeDevice("fullspeed,activity=5s");
    bool pulse = false;
    for (const auto& f : Drain(*device, T0 + seconds(600))) {
        pulse |= f.frame.id == Id::PulseIndicator && DecodePulseIndicator(f.frame);
    }
    EXPECT_TRUE(pulse);
    const int32_t total = device->Parameter(0);
    ASSERT_GT(total, 2500);
    // Rows 1 to 3 divide the total in row 0 among them, so their sum has to follow every
    // castration.
    EXPECT_EQ(device->Parameter(1) + device->Parameter(2) + device->Parameter(3), total);
    // Record n lies in slot n mod 4000: number 2600 in slot 2600, number 4001 in slot 1. The total
    // is also the number of the newest record, so this fetches the newest.
    const auto body = device->CastrationLog().Slot(total % 4000);
    // Compares the low 16 bits of the record number, which is enough while the total stays below
    // 65536.
    EXPECT_EQ(body[0] | (body[1] << 8), total);
    EXPECT_EQ(body[4], 0x07);  // today, 7 March
}

TEST(SimDevice, SilentBoardStopsAndComesBack) {
    auto device = MakeDevice("fullspeed,silent=heater@2s,silentfor=3s");
    int before = 0, during = 0, after = 0;
    for (const auto& f : Drain(*device, T0 + seconds(8))) {
        if (NodeOfIdentifier(f.frame.id) != Node::HeaterNode) {
            continue;
        }
        // silent=heater@2s with silentfor=3s mutes the board from 2 s up to 5 s; the time at which
        // a frame finished decides which counter it raises.
        const auto t = f.doneAt - T0;
        (t < seconds(2) ? before : t < seconds(5) ? during : after)++;
    }
    EXPECT_GT(before, 0);
    EXPECT_EQ(during, 0);
    EXPECT_GT(after, 0);

    auto mute = MakeDevice("fullspeed,silent=main@0s");
    mute->Receive(EncodeParamRead(ReadAllIndex), T0 + seconds(1));
    for (const auto& f : Drain(*mute, T0 + seconds(2))) {
        EXPECT_NE(NodeOfIdentifier(f.frame.id), Node::MainBoard);
        EXPECT_NE(f.frame.id, Id::ClockBroadcast);
    }
}

TEST(SimDevice, PacedLikeA250kBus) {
    auto device = MakeDevice("");
    const MonoTime asked = T0 + seconds(1);
    // Takes the first second of status traffic out of the way, so that the frames measured below
    // begin with the request.
    Drain(*device, asked);
    device->Receive(EncodeRecordRequest(100001, 4000), asked);
    const auto frames = Drain(*device, asked + seconds(20));
    std::vector<TimedFrame> records;
    for (const auto& f : frames) {
        if (IsRecordFrame(f.frame)) {
            records.push_back(f);
        }
    }
    // 4000 records of three frames each.
    ASSERT_EQ(records.size(), 12000u);
    const auto perFrame = WireTime(records.front().frame);
    // At 250 kbit/s a bit takes 4 µs, so 588 µs are 147 bits. The 12000 frames then need about
    // 7.06 s, and the upper limit below lets the burst take about 7.76 s.
    EXPECT_NEAR(perFrame.count(), 588, 30);
    const auto wire = perFrame * 12000;
    const auto took = records.back().doneAt - asked;
    EXPECT_GE(took, wire);
    EXPECT_LE(took, wire * 11 / 10);  // status traffic takes only a few per cent
    int overlapping = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        // doneAt is the end of a frame. If two ends lie closer together than the wire time of the
        // later frame, both would have been on the bus at once.
        overlapping += frames[i].doneAt - frames[i - 1].doneAt < WireTime(frames[i].frame);
    }
    EXPECT_EQ(overlapping, 0);
}

// Either way the burst takes its wire time; by default the main board's status frames go
// between its record frames, with one transmit queue they wait until the burst has left.
TEST(SimDevice, StatusFramesDuringABurstFlowOrWaitBehindIt) {
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "holdstatus" : "default");
        auto device = MakeDevice(hold ? "holdstatus" : "");
        const MonoTime asked = T0 + seconds(1);
        Drain(*device, asked);
        device->Receive(EncodeRecordRequest(100001, 4000), asked);
        MonoTime lastMain = asked;
        MonoTime lastRecord = asked;
        milliseconds longestGap{0};
        int records = 0;
        // Counted up to 6 s after the request, while the burst of about 7 s is still running, so
        // these frames really did go out between records.
        int heaterDuringBurst = 0;
        for (const auto& f : Drain(*device, asked + seconds(10))) {
            const auto node = NodeOfIdentifier(f.frame.id);
            // Record frames must not belong to Node::MainBoard in NodeOfIdentifier: this branch
            // comes first and would swallow them, leaving the record count at 0.
            if (node == Node::MainBoard) {
                longestGap = std::max(
                    longestGap, std::chrono::duration_cast<milliseconds>(f.doneAt - lastMain));
                lastMain = f.doneAt;
            } else if (IsRecordFrame(f.frame)) {
                ++records;
                lastRecord = f.doneAt;
            } else if (node == Node::HeaterNode && f.doneAt < asked + seconds(6)) {
                ++heaterDuringBurst;
            }
        }
        EXPECT_EQ(records, 12000);
        EXPECT_LT(lastRecord - asked, seconds(8));
        EXPECT_GT(heaterDuringBurst, 25);  // the other boards have queues of their own
        if (hold) {
            EXPECT_GT(longestGap, seconds(6));
            EXPECT_GT(lastMain, lastRecord);  // the held frames follow the burst
        } else {
            EXPECT_LT(longestGap, milliseconds(300));
        }
    }
}

// A main board that falls silent in the middle of a burst sends none of the rest.
TEST(SimDevice, SilentMainBoardDropsTheRestOfItsBurst) {
    // The request comes at 1 s and the silence at 3 s, which leaves two seconds of burst: 2 s /
    // 588 µs is about 3400 frames, well inside the bounds of 2000 and 5000.
    for (const char* options : {"silent=main@3s", "holdstatus,silent=main@3s"}) {
        SCOPED_TRACE(options);
        auto device = MakeDevice(options);
        const MonoTime asked = T0 + seconds(1);
        Drain(*device, asked);
        device->Receive(EncodeRecordRequest(100001, 4000), asked);
        int records = 0;
        for (const auto& f : Drain(*device, asked + seconds(10))) {
            if (IsRecordFrame(f.frame)) {
                ++records;
                // Allows 100 ms beyond the start of the silence at 3 s.
                EXPECT_LE(f.doneAt, T0 + milliseconds(3100));
            }
        }
        EXPECT_GT(records, 2000);
        EXPECT_LT(records, 5000);
    }
}

}  // namespace
}  // namespace kv4100
