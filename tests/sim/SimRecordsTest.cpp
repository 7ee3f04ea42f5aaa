/*
 * Checks the simulator's record logs, both as frames sent in answer to a request and as histories
 * built without a device. Ask sends a request and returns the record frames, Assemble puts their
 * pieces together by slot, and small helpers then examine the bodies. Both logs are rings in which
 * record n lies in slot n mod capacity, with 1500 slots for daily and 4000 for castration records.
 * The tests cover addressing, overwriting, counters, injected faults and the rule that a larger
 * total leaves earlier records unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "SimTestSupport.h"
#include "can/Protocol.h"
#include "core/Bcd.h"
#include "records/CastrationRecord.h"
#include "records/Crc8.h"
#include "sim/MachineHistory.h"
#include "sim/RecordBurst.h"
#include "sim/SimParameters.h"

namespace kv4100 {
namespace {

using namespace simtest;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Pieces assembled the way the tool files them: slot = frame number mod capacity.
struct Assembled {
    std::vector<uint8_t> body;
    // Counts frames and not distinct pieces, so a doubled piece raises it too.
    int pieces = 0;
    uint16_t frameNumber = 0;
};

// firstPiece is the number of the piece holding bytes 0 to 7: 1 for daily records (two pieces, 16
// bytes), 5 for castrations (three pieces, 24 bytes). Piece 6 of a castration therefore goes to
// offset 8 × (6 − 5) = 8. Order does not matter; a missing piece leaves zeros and a repeated one
// overwrites. The arguments must suit the frames, or the copy would leave the body.
std::map<int, Assembled> Assemble(const std::vector<CanMessage>& frames, int capacity,
                                  int firstPiece, int bodySize) {
    std::map<int, Assembled> bySlot;
    for (const auto& m : frames) {
        const auto [record, piece] = SplitRecordFrameIdentifier(m.id);
        auto& a = bySlot[record % capacity];
        // Sets the size at the first piece and changes nothing afterwards, so bytes already filed
        // stay.
        a.body.resize(size_t(bodySize));
        std::copy_n(m.data, 8, a.body.begin() + 8 * (piece - firstPiece));
        ++a.pieces;
        a.frameNumber = record;
    }
    return bySlot;
}

// Lowest byte first. The top byte is shifted as unsigned, so values from 0x80 up do not go through
// a signed shift.
int32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return int32_t(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24));
}

// A slot without a record arrives as 0xFF throughout. It has no date to decode, so tests on logs
// that are not full skip it.
bool Erased(const std::vector<uint8_t>& b) {
    return std::all_of(b.begin(), b.end(), [](uint8_t x) { return x == 0xFF; });
}

// The last byte is the CRC of those before it: bytes 0 to 14 of a daily body, 0 to 22 of a
// castration body.
bool CrcFits(const std::vector<uint8_t>& b) {
    return Crc8(b.data(), b.size() - 1) == b.back();
}

// Starts 10 ms after the device's own time, so several requests can follow one another. One second
// is enough for 12000 frames because the devices in these tests run with fullspeed; at bus pace
// the burst takes about 7 s.
std::vector<CanMessage> Ask(SimDevice& device, uint32_t first, uint16_t count) {
    const MonoTime at = device.ModelTime() + milliseconds(10);
    device.Receive(EncodeRecordRequest(first, count), at);
    return RecordFrames(Drain(device, at + seconds(1)));
}

TEST(SimRecords, RequestNumbersFileBackIntoTheirSlot) {
    struct Case {
        uint64_t number;
        LogKind log;
        int slot;
    };
    // Castration numbers are offset by 100000: 104000 gives position 4000 and so slot 0, while
    // 170000 gives 70000 mod 4000 = 2000. Numbers such as 0 and 1500 address the daily log.
    for (const Case c :
         {Case{1, LogKind::Daily, 1}, Case{1500, LogKind::Daily, 0}, Case{0, LogKind::Daily, 0},
          Case{100001, LogKind::Castration, 1}, Case{104000, LogKind::Castration, 0},
          Case{101535, LogKind::Castration, 1535},
          Case{100000 + 70000, LogKind::Castration, 70000 % 4000}}) {
        const RecordTarget t = ResolveRecordNumber(c.number);
        EXPECT_EQ(t.log, c.log) << c.number;
        EXPECT_EQ(t.slot, c.slot) << c.number;
        // The number in the frames need not be the slot itself, but mod capacity it must lead
        // there, since that is how Assemble files the pieces.
        EXPECT_EQ(t.frameNumber % (c.log == LogKind::Daily ? 1500 : 4000), c.slot) << c.number;
    }
}

// The tool asks again for a missing daily record by its slot, 0 to 1499: a request for 0 brings
// the record stored in slot 0, the one a request for position 1500 brings.
TEST(SimRecords, DailyRequestForSlotZeroBringsTheRecordStoredThere) {
    auto device = MakeDevice("fullspeed,days=1500");
    const auto bySlot = Assemble(Ask(*device, 0, 1), 1500, 1, 16);
    const auto byPosition = Assemble(Ask(*device, 1500, 1), 1500, 1, 16);
    ASSERT_EQ(bySlot.size(), 1u);
    ASSERT_EQ(bySlot.count(0), 1u);
    const Assembled& record = bySlot.at(0);
    EXPECT_EQ(record.pieces, 2);
    // The frames carry the requested 0, while the body keeps the record's own number, 1500.
    EXPECT_EQ(record.frameNumber, 0);
    EXPECT_EQ(Le32(record.body, 0), 1500);
    EXPECT_TRUE(CrcFits(record.body));
    EXPECT_EQ(record.body, byPosition.at(0).body);
}

// Runs the test below on the default log of 2500 castrations, an exactly full ring, an overwritten
// one and an empty one.
class CastrationRing : public ::testing::TestWithParam<const char*> {};

TEST_P(CastrationRing, FullRequestYieldsEverySlotOnceWithValidCrc) {
    // The empty parameter produces "fullspeed," and so relies on a trailing comma being accepted.
    auto device = MakeDevice(QString("fullspeed,") + GetParam());
    const auto frames = Ask(*device, 100001, 4000);
    // Empty slots are sent as well, so the count is 4000 × 3 whatever the log holds.
    ASSERT_EQ(frames.size(), 12000u);
    const auto bySlot = Assemble(frames, 4000, 5, 24);
    ASSERT_EQ(bySlot.size(), 4000u);
    int stored = 0;
    for (const auto& [slot, a] : bySlot) {
        EXPECT_EQ(a.pieces, 3) << slot;
        if (Erased(a.body)) {
            continue;
        }
        ++stored;
        EXPECT_TRUE(CrcFits(a.body)) << slot;
        EXPECT_EQ(Le32(a.body, 0) % 4000, slot);
        EXPECT_TRUE(a.body[22] >= 1 && a.body[22] <= 3);
        // BcdValue gives no value for a byte that is not BCD.
        EXPECT_TRUE(BcdValue(a.body[4]) && BcdValue(a.body[8]) && BcdValue(a.body[10]));
    }
    // With the default 2500, 1500 slots stay erased; with wrap the total is 10000, but the ring
    // holds 4000.
    EXPECT_EQ(stored, std::min(device->Parameter(0), 4000));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CastrationRing,
                         ::testing::Values("", "castrations=4000", "wrap", "castrations=0"));

TEST(SimRecords, DailyCountersRiseByTheDaysCastrations) {
    auto device = MakeDevice("fullspeed,days=300,castrations=2000");
    const auto daily = Assemble(Ask(*device, 1, 300), 1500, 1, 16);
    ASSERT_EQ(daily.size(), 300u);
    // 2000 castrations fit into the ring of 4000, so none has been overwritten and the count for
    // each date is complete.
    std::map<QDate, int> castrationsOn;
    for (const auto& [slot, a] : Assemble(Ask(*device, 100001, 4000), 4000, 5, 24)) {
        if (!Erased(a.body)) {
            castrationsOn[QDate(2000 + *BcdValue(a.body[6]), *BcdValue(a.body[5]),
                                *BcdValue(a.body[4]))]++;
        }
    }
    QDate previousDate;
    int32_t previousCounter = 0;
    // 300 records do not wrap, so record k lies in slot k and the loop runs from the oldest to the
    // newest.
    for (int k = 1; k <= 300; ++k) {
        const auto& a = daily.at(k);
        ASSERT_TRUE(CrcFits(a.body));
        EXPECT_EQ(Le32(a.body, 0), k);
        const QDate date(2000 + *BcdValue(a.body[6]), *BcdValue(a.body[5]), *BcdValue(a.body[4]));
        const int32_t counter = Le32(a.body, 8);
        if (k > 1) {
            EXPECT_GT(date, previousDate);
            // A daily record holds the total at the start of its day. The rise between two
            // neighbours is therefore what was done on the earlier date, not on the later one.
            EXPECT_EQ(counter - previousCounter, castrationsOn[previousDate]) << k;
        }
        previousDate = date;
        previousCounter = counter;
    }
    EXPECT_EQ(previousDate, Start.date());             // the newest record is today's
    EXPECT_EQ(previousCounter, device->Parameter(0));  // and no castration yet today
}

TEST(SimRecords, RetryForOneSlotGivesExactlyThatRecord) {
    struct Case {
        uint32_t first;
        int slot;
        bool daily;
    };
    auto device = MakeDevice("fullspeed,wrap");
    // A daily slot is asked for by its own number, a castration slot by 100000 plus the slot.
    for (const Case c : {Case{0, 0, true}, Case{17, 17, true}, Case{100000, 0, false},
                         Case{100000 + 1535, 1535, false}}) {
        const auto frames = Ask(*device, c.first, 1);
        ASSERT_EQ(frames.size(), c.daily ? 2u : 3u);
        const auto bySlot =
            Assemble(frames, c.daily ? 1500 : 4000, c.daily ? 1 : 5, c.daily ? 16 : 24);
        ASSERT_EQ(bySlot.size(), 1u);
        ASSERT_EQ(bySlot.begin()->first, c.slot);
        // The reference is read straight from the device's log, so the comparison covers cutting
        // the record into frames and putting it together again.
        const auto expected =
            c.daily ? device->DailyLog().Slot(c.slot) : device->CastrationLog().Slot(c.slot);
        EXPECT_TRUE(
            std::equal(expected.begin(), expected.end(), bySlot.begin()->second.body.begin()));
        EXPECT_TRUE(CrcFits(bySlot.begin()->second.body));
    }
}

TEST(SimRecords, WrappedDailyRingHoldsTheNewest1500) {
    auto device = MakeDevice("fullspeed,wrap");
    const auto bySlot = Assemble(Ask(*device, 1, 1500), 1500, 1, 16);
    ASSERT_EQ(bySlot.size(), 1500u);
    // Of 2000 records the first 500 have been overwritten. Record 501 lies in slot 501, and 2000
    // in slot 2000 − 1500 = 500, right before it.
    int32_t lowest = INT32_MAX, highest = 0;
    for (const auto& [slot, a] : bySlot) {
        const int32_t n = Le32(a.body, 0);
        EXPECT_EQ(n % 1500, slot);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    }
    EXPECT_EQ(lowest, 501);
    EXPECT_EQ(highest, 2000);
}

// Builds a new device for each call, so that two calls with one seed start from the same state.
std::vector<CanMessage> FaultyBurst(uint64_t seed) {
    auto device =
        MakeDevice(QString("fullspeed,loss=0.05,crc=0.05,dup=0.05,reorder=0.05,seed=%1").arg(seed));
    return Ask(*device, 100001, 4000);
}

bool Same(const std::vector<CanMessage>& a, const std::vector<CanMessage>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const CanMessage& x, const CanMessage& y) {
               return x.id == y.id && std::equal(x.data, x.data + 8, y.data);
           });
}

TEST(SimRecords, SameSeedSameFaultsOtherSeedOthers) {
    const auto first = FaultyBurst(7);
    EXPECT_TRUE(Same(first, FaultyBurst(7)));
    EXPECT_FALSE(Same(first, FaultyBurst(8)));

    // Each kind of fault shows: lost and doubled pieces, foreign order, broken CRCs.
    std::map<int, int> pieces;
    // pieces counts the frames for each slot: 3 when nothing happened, fewer after a loss, more
    // after a duplicate.
    int outOfOrder = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        const auto [n, p] = SplitRecordFrameIdentifier(first[i].id);
        pieces[n % 4000]++;
        // Finds a higher piece number directly before a lower one of the same record; a swap
        // between two records is not counted.
        if (i > 0 && SplitRecordFrameIdentifier(first[i - 1].id).record == n &&
            SplitRecordFrameIdentifier(first[i - 1].id).piece > p) {
            ++outOfOrder;
        }
    }
    const auto count = [&](int k) {
        return std::count_if(pieces.begin(), pieces.end(), [k](auto& e) { return e.second == k; });
    };
    // 4000 minus the map's size is the number of records that vanished entirely; the two counts
    // add those with one or two frames left.
    EXPECT_GT(4000 - long(pieces.size()) + count(1) + count(2), 0);  // losses
    EXPECT_GT(count(4), 0);                                          // duplicates
    EXPECT_GT(outOfOrder, 0);
    int badCrc = 0;
    for (const auto& [slot, a] : Assemble(first, 4000, 5, 24)) {
        // Records with fewer than three frames are left out, since a gap filled with zeros can
        // also spoil the CRC.
        badCrc += a.pieces == 3 && !Erased(a.body) && !CrcFits(a.body);
    }
    EXPECT_GT(badCrc, 0);
}

TEST(SimRecords, BadDatesKeepTheirCrc) {
    auto device = MakeDevice("fullspeed,baddate=0.2,castrations=4000");
    int bad = 0;
    for (const auto& [slot, a] : Assemble(Ask(*device, 100001, 4000), 4000, 5, 24)) {
        EXPECT_TRUE(CrcFits(a.body));
        const auto d = BcdValue(a.body[4]), m = BcdValue(a.body[5]), y = BcdValue(a.body[6]);
        // Counts bytes that are not BCD as well as dates the calendar lacks, such as 30 February.
        bad += !(d && m && y && QDate(2000 + *y, *m, *d).isValid());
    }
    // 0.2 × 4000 makes 800 expected bad dates; the bounds leave 200 on either side.
    EXPECT_GT(bad, 600);
    EXPECT_LT(bad, 1000);
}

}  // namespace
}  // namespace kv4100

namespace kv4100 {
namespace {

// Reads the record number from the log without a device. An erased slot, all 0xFF, gives
// 0xFFFFFFFF.
uint32_t NumberIn(const RecordLog& log, int slot) {
    const auto body = log.Slot(slot);
    return uint32_t(body[0]) | uint32_t(body[1]) << 8 | uint32_t(body[2]) << 16 |
           uint32_t(body[3]) << 24;
}

// The tool's second visit: the same machine, 150 castrations later.
TEST(SimRecords, NewCastrationsTakeTheOldestSlotsAndLeaveTheOthersAsTheyWere) {
    QString error;
    const auto before = ParseSimOptions("castrations=4000", &error);
    const auto after = ParseSimOptions("castrations=4000,newcastrations=150,serial=5", &error);
    ASSERT_TRUE(before && after) << error.toStdString();
    const QDateTime now(QDate(2024, 3, 7), QTime(9, 0), Qt::UTC);
    const MachineHistory first = BuildHistory(*before, now);
    const MachineHistory second = BuildHistory(*after, now);
    EXPECT_EQ(second.castrationTotal, 4150);
    for (int slot = 0; slot < CastrationCapacity; ++slot) {
        const uint32_t number = NumberIn(second.castrations, slot);
        // The first 4000 castrations fill the ring exactly. Numbers 4001 to 4150 go to slots 1 to
        // 150, where 1 to 150 were; slot 0 keeps number 4000.
        if (slot >= 1 && slot <= 150) {
            EXPECT_EQ(number, uint32_t(4000 + slot)) << slot;
            EXPECT_EQ(second.castrations.Slot(slot)[4], 0x07) << slot;  // today, in BCD
        } else {
            ASSERT_TRUE(
                std::ranges::equal(first.castrations.Slot(slot), second.castrations.Slot(slot)))
                << slot;
        }
    }
    // serial=5 replaces the usual 41007 in parameter 31; the records compared above do not depend
    // on it.
    EXPECT_EQ(SimParameters(second, now, after->serialNumber).Get(31), 5);
}

}  // namespace
}  // namespace kv4100

namespace kv4100 {
namespace {

// The same machine read out at different totals on one day, as eight laptops might: record k is
// the same in every read-out that holds it, and the later castrations follow the earlier ones.
TEST(SimRecords, RecordKIsTheSameWhateverTheTotalSays) {
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
    QString error;
    std::map<int, std::vector<uint8_t>> byNumber;  // the first history that held each record
    std::array<int32_t, 3> channelsBefore{};
    // 0 marks the first round, which has nothing earlier to compare with.
    int totalBefore = 0;
    QDateTime newestBefore;
    // The totals must rise, as each round is compared with the one before. 4600 overflows the
    // ring, so that history holds records 601 to 4600.
    for (const int total : {2500, 3000, 3300, 4000, 4600}) {
        const auto options = ParseSimOptions(QStringLiteral("castrations=%1").arg(total), &error);
        ASSERT_TRUE(options) << error.toStdString();
        const MachineHistory h = BuildHistory(*options, now);
        EXPECT_EQ(h.castrationTotal, total);
        int compared = 0;
        for (int slot = 0; slot < CastrationCapacity; ++slot) {
            const auto body = h.castrations.Slot(slot);
            // An erased slot becomes −1 here, so all erased slots share one map entry and none
            // passes for a later castration below.
            const int number = int(NumberIn(h.castrations, slot));
            const std::vector<uint8_t> bytes(body.begin(), body.end());
            // emplace keeps an entry that already exists, so every later history is compared with
            // the first one that held the record.
            const auto [at, fresh] = byNumber.emplace(number, bytes);
            if (!fresh) {
                EXPECT_EQ(at->second, bytes) << "record " << number << " at total " << total;
                ++compared;
            }
            // A castration after the last total's newest came later.
            if (number > totalBefore && totalBefore > 0) {
                CastrationRecord r;
                std::copy(body.begin(), body.end(), r.Body);
                // Decodes from Body, so the bytes have to be copied in first; DatumZeit is read
                // after that.
                DecodeAufzKBody(r);
                EXPECT_GE(r.DatumZeit, newestBefore) << "record " << number;
            }
        }
        if (totalBefore > 0) {
            // Even at 4600, records 601 to 4000 are known from earlier rounds, which makes 3400.
            EXPECT_GT(compared, 1500) << total;
            // The counters went on from where they stood.
            int32_t more = 0;
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(h.perChannel[size_t(c)], channelsBefore[size_t(c)]);
                more += h.perChannel[size_t(c)] - channelsBefore[size_t(c)];
            }
            // Each castration raises one of the three counters, so from 2500 to 3000 they grow by
            // 500 together.
            EXPECT_EQ(more, total - totalBefore);
        }
        channelsBefore = h.perChannel;
        totalBefore = total;
        CastrationRecord newest;
        // The newest record has the total as its number: for 4600 it lies in slot 600, for 4000 in
        // slot 0.
        const auto body = h.castrations.Slot(total % CastrationCapacity);
        std::copy(body.begin(), body.end(), newest.Body);
        DecodeAufzKBody(newest);
        newestBefore = newest.DatumZeit;
        EXPECT_LT(newestBefore.date(), now.date()) << total;  // none yet today
    }
}

}  // namespace
}  // namespace kv4100
