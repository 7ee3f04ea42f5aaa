/*
 * Drives a castration log through whole downloads, frame by frame, with a clock the tests move
 * themselves. Start sends one request for the ring of 4000 slots; the delivered frames then
 * assemble into records, and when the last slot is counted the harness receives the list. Gaps are
 * closed by RetryTick, which stays quiet for a while after the last completed record and then asks
 * for one slot at a time. The tests cover this path along with damaged copies, unreadable records,
 * a silent main board and the order of the list.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordTestSupport.h"
#include "records/CastrationLog.h"
#include "records/DailyLog.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;
using test::CastrationFields;
using test::FramesOf;
using test::LogHarness;
using test::MakeCastrationBody;
using test::MakeDailyBody;
using test::SentRequest;

// The locale decides the decimal sign in the texts: a duration of 125 tenths is expected as
// "12,5".
const QLocale German(QLocale::German, QLocale::Germany);

class CastrationTransferTest : public ::testing::Test {
  protected:
    // Must be declared before the log, which gets references to it: members are built in this
    // order and destroyed in reverse. The harness is passed twice because it serves both as the
    // device link and as the view of the download.
    LogHarness bus;
    CastrationLog log{bus.clock, bus, bus, German};

    // Everything but the number keeps its default, so these records share the date 07.03.2024.
    static CastrationFields Numbered(int32_t nummer) {
        CastrationFields f;
        f.nummer = nummer;
        return f;
    }
    // Does not move the clock, so even a full ring arrives within one instant of test time.
    void Deliver(const std::vector<CanMessage>& frames) {
        for (const CanMessage& m : frames) {
            log.HandleFrame(m);
        }
    }
    // The whole ring as the main board sends it: positions 1 to 4000, record n in slot n % 4000,
    // numbered so that the oldest record sits in `oldestSlot`.
    void DeliverRing(int oldestSlot, int skipSlot = -1) {
        // Position 4000 wraps to slot 0, which is therefore delivered last. With the oldest record
        // in slot 3990, that slot gets number 1, slot 3999 gets 10, slot 0 gets 11 and slot 3989
        // gets 4000. Adding 4000 before the remainder keeps it from going negative. The skipped
        // entry is given as a slot, so position 4000 is left out with 0.
        for (int position = 1; position <= 4000; ++position) {
            const int slot = position % 4000;
            if (slot == skipSlot) {
                continue;
            }
            const int32_t nummer = 1 + (slot - oldestSlot + 4000) % 4000;
            Deliver(FramesOf(uint16_t(position), 5, MakeCastrationBody(Numbered(nummer))));
        }
    }
    // The clock moves first, so the first tick after a delivery sees 100 ms of silence.
    void Tick() {
        bus.clock.Advance(100ms);
        log.RetryTick();
    }
};

// Addresses are offset by 100000. The ring is asked for from position 1 on, while a later request
// for a single record uses the slot, so slot 0 is 100000 and not 104000.
TEST_F(CastrationTransferTest, StartAsksForTheWholeRing) {
    log.Start();
    EXPECT_EQ(bus.Requests(), (std::vector<SentRequest>{{100001, 4000}}));
    EXPECT_EQ(bus.sent.at(0).type, FrameType::Extended);
    EXPECT_TRUE(log.Active());
    EXPECT_TRUE(log.ProgressVisible());
    EXPECT_EQ(log.Expected(), 4000);
}

TEST_F(CastrationTransferTest, PartsAssembleInAnyOrder) {
    log.Start();
    const auto frames = FramesOf(12, 5, MakeCastrationBody());
    // Must start sorted, or next_permutation would not reach all six orders.
    std::vector<int> order = {0, 1, 2};
    uint16_t position = 100;
    do {
        for (int i : order) {
            CanMessage m = frames[i];
            // The same payload is reused under a new identifier, so each order fills a slot of its
            // own, 100 to 105, and six records count as received.
            m.id = RecordFrameIdentifier(position, uint8_t(5 + i));
            log.HandleFrame(m);
        }
        const CastrationRecord& r = log.Record(position);
        EXPECT_EQ(r.Status, 15u);
        EXPECT_TRUE(std::equal(std::begin(r.Body), std::end(r.Body), MakeCastrationBody().begin()));
        EXPECT_EQ(r.Nummer, 42);
        EXPECT_EQ(r.DauerEingelegt, 4660);
        ++position;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(log.Received(), 6);
}

TEST_F(CastrationTransferTest, ForeignFramesChangeNothing) {
    log.Start();
    const auto body = MakeCastrationBody();
    CanMessage m = EncodeRecordFrame(9, 5, body.data());
    // Castration pieces are 5 to 7, so pieces 1, 4, 8 and 15 belong to something else. The last
    // two identifiers lie just outside the range on either side, and 0x010FFFF8 is piece 8 of
    // position 65535.
    for (uint32_t id :
         {RecordFrameIdentifier(9, 1), RecordFrameIdentifier(9, 4), RecordFrameIdentifier(9, 8),
          RecordFrameIdentifier(9, 15), 0x010FFFF8u, 0x00FFFFF5u, 0x02000005u}) {
        m.id = id;
        log.HandleFrame(m);
    }
    EXPECT_EQ(log.Record(9).Status, 0u);
    EXPECT_EQ(log.Record(1535).Status, 0u);
    // The highest identifier of the range is piece 5 of position 65535, slot 1535.
    m.id = 0x010FFFF5;
    // Positions beyond the ring are reduced modulo 4000: 65535 - 16 * 4000 = 1535. One piece alone
    // sets status 1; a complete record has 15.
    log.HandleFrame(m);
    EXPECT_EQ(log.Record(1535).Status, 1u);
}

TEST_F(CastrationTransferTest, DuplicatePartAfterCompletionOnlyRefreshesTheBody) {
    log.Start();
    Deliver(FramesOf(3, 5, MakeCastrationBody()));
    ASSERT_EQ(log.Received(), 1);

    // This copy is sealed with a correct CRC, so it is the earlier completion that keeps the
    // decoded number and duration, not a rejection of the new bytes.
    CastrationFields changed;
    changed.nummer = 99;
    changed.dauerBegas = 1;
    changed.gasMilliVolt = 1000;
    Deliver(FramesOf(3, 5, MakeCastrationBody(changed)));

    const CastrationRecord& r = log.Record(3);
    EXPECT_EQ(log.Received(), 1);
    EXPECT_EQ(r.Status, 15u);
    EXPECT_EQ(r.Nummer, 42);
    EXPECT_EQ(r.DauerBegas, 125);
    EXPECT_EQ(log.DetailTexts(3)->gasSensor, "1000") << "gas values are read from the body";
    EXPECT_EQ(log.DetailTexts(3)->dauerBegas, "12,5");
}

TEST_F(CastrationTransferTest, RecordDamagedOnTheWayIsFetchedAgainAndListedWhole) {
    log.Start();
    auto damaged = MakeCastrationBody(Numbered(8));
    // Turns the hour from 0x13 into 0x12, still a valid time, so nothing but the CRC can reveal
    // the damage.
    damaged[10] ^= 0x01;
    Deliver(FramesOf(7, 5, damaged));
    EXPECT_EQ(log.Record(7).Status, 0u) << "not counted, waiting for another copy";
    EXPECT_EQ(log.Received(), 0);

    // The ring leaves slot 7 open, so the download cannot finish yet. Two ticks fall into the
    // quiet period and the third sends the single request.
    DeliverRing(1, 7);
    bus.sent.clear();
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(bus.Requests(), (std::vector<SentRequest>(1, {100007, 1})));
    Deliver(FramesOf(7, 5, MakeCastrationBody(Numbered(8))));
    EXPECT_FALSE(log.Active());
    EXPECT_EQ(log.Record(7).Nummer, 8);
    EXPECT_EQ(bus.list.size(), 4000u);
}

// Whatever bit a bus error flips, the record is asked for again: the number in a damaged body
// may itself be damaged, into a negative number or into 0.
TEST_F(CastrationTransferTest, DamagedCopyIsAskedForAgainWhereverTheDamageSits) {
    struct Damage {
        const char* where;
        int byte;
        uint8_t mask;
    };
    for (const Damage d :
         {Damage{"sign bit of the number", 3, 0x80}, Damage{"number turned into 0", 0, 0x08},
          Damage{"hours", 10, 0x01}, Damage{"CRC byte", 23, 0x40}}) {
        SCOPED_TRACE(d.where);
        // Starting again clears slot 7, so each kind of damage is met as a first copy.
        log.Start();
        auto damaged = MakeCastrationBody(Numbered(8));
        damaged[size_t(d.byte)] ^= d.mask;
        Deliver(FramesOf(7, 5, damaged));
        EXPECT_EQ(log.Received(), 0);
        EXPECT_EQ(log.Record(7).Status, 0u);
        Deliver(FramesOf(7, 5, MakeCastrationBody(Numbered(8))));
        EXPECT_EQ(log.Received(), 1);
        EXPECT_EQ(log.Record(7).Nummer, 8);
    }
}

// A body that comes back three times in a row with the same wrong bytes is damaged in the
// device's memory: it counts as received and is not listed, but the finished download names it,
// by the number its place in the ring gives (its own bytes are not to be trusted), under the day
// of the record before it.
TEST_F(CastrationTransferTest, RecordDamagedInMemoryCountsAfterThreeSameCopiesAndIsNamed) {
    log.Start();
    CastrationFields fields = Numbered(8);
    // Differs from the 7th that the neighbours carry. The day check below would fail if the date
    // were taken from the damaged body instead of from slot 6.
    fields.day = 0x05;
    fields.month = 0x03;
    auto damaged = MakeCastrationBody(fields);
    // Changes 8 into 72, which no neighbour confirms, so the number has to come from the position
    // in the ring.
    damaged[0] ^= 0x40;  // the number itself is what broke
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Deliver(FramesOf(7, 5, damaged));
        EXPECT_EQ(log.Received(), attempt == 3 ? 1 : 0) << attempt;
    }
    EXPECT_EQ(log.Record(7).Nummer, 0);
    EXPECT_EQ(log.Record(7).Status, 15u);

    // Slot 7 already counts as received, so the other 3999 records complete the download and the
    // ticks find nothing to ask for.
    DeliverRing(1, 7);
    bus.sent.clear();
    Tick();
    Tick();
    EXPECT_TRUE(bus.sent.empty());
    EXPECT_FALSE(log.Active());
    EXPECT_EQ(bus.list.size(), 3999u);
    const std::vector<int> listed = bus.ListedSlots();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 7), 0);
    ASSERT_TRUE(bus.castrations);
    ASSERT_EQ(bus.castrations->unreadable.size(), 1u);
    const UnreadableRecord& named = bus.castrations->unreadable.front();
    EXPECT_EQ(named.nummer, 7);  // between 6 in slot 6 and 8 in slot 8
    EXPECT_EQ(named.slot, 7);
    EXPECT_TRUE(named.damaged);
    EXPECT_EQ(named.day, log.Record(6).DatumZeit.date());
    EXPECT_EQ(named.body, QByteArray(reinterpret_cast<const char*>(damaged.data()), 24));
    EXPECT_EQ(UnreadableRecordsText(bus.castrations->unreadable),
              "1 Aufzeichnungen im Gerät beschädigt: Nr. 7");
}

// Copies garbled on the way differ from one another: the record is asked for again, however
// often, until a whole copy comes or twenty copies have failed (a memory cell that reads
// differently each time).
TEST_F(CastrationTransferTest, DifferentlyDamagedCopiesAreAskedForUpToTwentyTimes) {
    for (const bool wholeAtLast : {true, false}) {
        SCOPED_TRACE(wholeAtLast);
        log.Start();
        for (int attempt = 1; attempt <= 19; ++attempt) {
            auto garbled = MakeCastrationBody(Numbered(8));
            // Flips a different byte each time, so consecutive copies differ and the count of
            // equal copies starts over.
            garbled[size_t(attempt)] ^= 0x10;
            Deliver(FramesOf(7, 5, garbled));
            // Two copies garbled alike in a row are not yet three.
            if (attempt == 10) {
                Deliver(FramesOf(7, 5, garbled));
                // The extra copy uses up a number: nine copies before, two here and eight after
                // make 19 broken ones, one short of the limit.
                ++attempt;
            }
        }
        EXPECT_EQ(log.Received(), 0);
        auto last = MakeCastrationBody(Numbered(8));
        if (!wholeAtLast) {
            // The 20th broken copy. The flipped bit does not change the channel, which is in the
            // low two bits, but the CRC covers it. The slot then counts as received with number 0.
            last[22] ^= 0x80;
        }
        Deliver(FramesOf(7, 5, last));
        EXPECT_EQ(log.Received(), 1);
        EXPECT_EQ(log.Record(7).Nummer, wholeAtLast ? 8 : 0);
        EXPECT_EQ(log.BrokenCopies(7), wholeAtLast ? 19 : 20);
    }
}

// What the device holds and cannot be read, and what is no record at all: a sound body whose
// date is none is named by its own number; erased memory and a negative number are nothing.
TEST_F(CastrationTransferTest, RecordsWithoutADateAreNamedByTheirOwnNumber) {
    log.Start();
    for (int position = 1; position <= 4000; ++position) {
        CastrationFields f = Numbered(position);
        if (position == 112 || position == 907 || position == 3001) {
            // Month 13 is put in before sealing, so the CRC matches and the record is reported as
            // undated rather than damaged.
            f.month = 0x13;
        }
        if (position == 2000) {
            f.nummer = -5;
        }
        auto body = MakeCastrationBody(f);
        if (position == 4000) {
            // Overwrites the CRC byte as well, as in erased memory. Of the 4000 slots, three
            // undated ones, one negative and one erased drop out, which leaves 3995 listed.
            body.fill(0xFF);
        }
        Deliver(FramesOf(uint16_t(position), 5, body));
    }
    EXPECT_FALSE(log.Active());
    ASSERT_TRUE(bus.castrations);
    EXPECT_EQ(bus.castrations->records.size(), 3995u);
    std::vector<int32_t> numbers;
    for (const UnreadableRecord& r : bus.castrations->unreadable) {
        numbers.push_back(r.nummer);
        EXPECT_FALSE(r.damaged);
    }
    EXPECT_EQ(numbers, (std::vector<int32_t>{112, 907, 3001}));
    EXPECT_EQ(UnreadableRecordsText(bus.castrations->unreadable),
              "3 Aufzeichnungen im Gerät beschädigt: Nr. 112, 907, 3001");
    // The second argument limits how many numbers are written out; the remaining 3 - 2 = 1 is
    // given as a count.
    EXPECT_EQ(UnreadableRecordsText(bus.castrations->unreadable, 2),
              "3 Aufzeichnungen im Gerät beschädigt: Nr. 112, 907 und 1 weitere");
}

// Erased memory does not have to come back three times like a damaged body: one copy settles the
// slot, with number 0.
TEST_F(CastrationTransferTest, ErasedSlotIsTakenAtOnce) {
    log.Start();
    std::array<uint8_t, 24> erased;
    erased.fill(0xFF);
    Deliver(FramesOf(7, 5, erased));
    EXPECT_EQ(log.Received(), 1);
    EXPECT_EQ(log.Record(7).Nummer, 0);
}

// A request names a whole record, even if a single piece is missing. The pieces already there are
// kept, so the middle one alone completes the record and ends the download.
TEST_F(CastrationTransferTest, LostPartIsAskedForEveryTickAfterTheQuietPeriodUntilItArrives) {
    log.Start();
    const auto missing = FramesOf(17, 5, MakeCastrationBody(Numbered(17)));
    DeliverRing(1, 17);
    log.HandleFrame(missing[0]);
    log.HandleFrame(missing[2]);  // the middle piece is lost
    bus.sent.clear();

    Tick();  // 100 ms since the last completed record
    Tick();  // 200 ms: still within the quiet period
    EXPECT_TRUE(bus.sent.empty());
    EXPECT_FALSE(log.Retrying());

    // These ticks come at 300, 400 and 500 ms, and each repeats the request because the slot is
    // still open.
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(bus.Requests(), (std::vector<SentRequest>(3, {100017, 1})));
    EXPECT_TRUE(log.Retrying());
    EXPECT_TRUE(bus.list.empty());

    log.HandleFrame(missing[1]);
    EXPECT_FALSE(log.Active());
    EXPECT_FALSE(log.ProgressVisible());
    EXPECT_EQ(log.Received(), 4000);
    EXPECT_EQ(bus.batches, 1);
    EXPECT_EQ(bus.list.size(), 4000u);
    // A finished download sends nothing more, so the count of requests stays at three.
    Tick();
    EXPECT_EQ(bus.Requests().size(), 3u);
}

// The record completes at 150 ms and the lone frame comes at 300 ms. At 350 ms exactly 200 ms have
// passed, which is still quiet; at 351 ms the request goes out. Measured from the lone frame it
// would be 51 ms and nothing would be sent.
TEST_F(CastrationTransferTest, QuietPeriodRunsFromTheLastCompletedRecordNotTheLastFrame) {
    log.Start();
    bus.clock.Advance(150ms);
    Deliver(FramesOf(1, 5, MakeCastrationBody()));
    bus.clock.Advance(150ms);
    const auto second = FramesOf(2, 5, MakeCastrationBody());
    log.HandleFrame(second[0]);  // a frame, but no completed record
    bus.clock.Advance(50ms);
    log.RetryTick();  // exactly 200 ms after the completion
    EXPECT_EQ(bus.Requests().size(), 1u);

    bus.clock.Advance(1ms);
    log.RetryTick();
    EXPECT_EQ(bus.Requests().back(), (SentRequest{100000, 1})) << "slot 0 is the first gap";
}

// The gaps are slots 0, 5 and 9. Ticks three and four ask for slot 0; once it arrives, the next
// tick asks for 5 at once, so a completed record does not bring back the quiet period while
// retrying. Slot 9 arrives before its turn and is not asked for.
TEST_F(CastrationTransferTest, RetryScanMovesOnInAscendingSlotOrder) {
    log.Start();
    for (int position = 1; position <= 4000; ++position) {
        if (position != 5 && position != 9 && position != 4000) {
            Deliver(FramesOf(uint16_t(position), 5, MakeCastrationBody(Numbered(position))));
        }
    }
    bus.sent.clear();
    Tick();
    Tick();
    Tick();
    Tick();
    Deliver(FramesOf(4000, 5, MakeCastrationBody(Numbered(4000))));  // slot 0 arrives
    Tick();
    Deliver(FramesOf(9, 5, MakeCastrationBody(Numbered(9))));  // ahead of the cursor
    Tick();
    Deliver(FramesOf(5, 5, MakeCastrationBody(Numbered(5))));
    Tick();
    EXPECT_EQ(bus.Requests(),
              (std::vector<SentRequest>{{100000, 1}, {100000, 1}, {100005, 1}, {100005, 1}}));
    EXPECT_FALSE(log.Active());
}

TEST_F(CastrationTransferTest, SilentMainBoardStopsTheDownloadAndALateRecordResumesIt) {
    log.Start();
    Deliver(FramesOf(1, 5, MakeCastrationBody()));
    Deliver(FramesOf(2, 5, MakeCastrationBody()));
    bus.alive = false;
    bus.sent.clear();
    // The first tick without a living main board already stops the download and sets the count to
    // 0, but the assembled records stay in their slots. That is why a late third record brings the
    // count to 3 and not to 1.
    Tick();
    Tick();
    Tick();
    EXPECT_FALSE(log.Active());
    EXPECT_EQ(log.Received(), 0);
    EXPECT_TRUE(log.ProgressVisible()) << "the bar keeps its visibility";
    EXPECT_TRUE(bus.sent.empty());

    // Stopping a download that has already stopped must change nothing.
    log.AbortOnMainBoardTimeout();
    EXPECT_FALSE(log.Active());

    Deliver(FramesOf(3, 5, MakeCastrationBody()));
    EXPECT_TRUE(log.Active()) << "records are still missing";
    EXPECT_EQ(log.Received(), 3) << "every record already there counts";
    bus.alive = true;
    // The resumed download waits again after its late record: two ticks stay quiet and the third
    // asks for slot 0, the first gap.
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(bus.Requests(), (std::vector<SentRequest>{{100000, 1}}));
}

// With the count reset to 0, counting up from there would end at 1 and the download would hang.
// The count has to be taken from the slots, so that the last record brings it to 4000.
TEST_F(CastrationTransferTest, DownloadResumedByALateRecordStillEnds) {
    log.Start();
    DeliverRing(0, /*skipSlot=*/7);
    bus.alive = false;
    // One tick is enough, since the check for a living main board does not wait for the quiet
    // period.
    Tick();
    EXPECT_EQ(log.Received(), 0);
    bus.alive = true;
    Deliver(FramesOf(7, 5, MakeCastrationBody(Numbered(8))));
    EXPECT_EQ(log.Received(), 4000);
    EXPECT_FALSE(log.Active());
    EXPECT_EQ(bus.list.size(), 4000u);
}

TEST_F(CastrationTransferTest, ListStartsAtTheSmallestNumberAndWraps) {
    log.Start();
    DeliverRing(3990);
    ASSERT_EQ(bus.list.size(), 4000u);
    EXPECT_EQ(bus.list.front().slot, 3990);
    EXPECT_EQ(bus.list[9].slot, 3999);
    EXPECT_EQ(bus.list[10].slot, 0);
    EXPECT_EQ(bus.list.back().slot, 3989);
    // The space after the digit matters: without it numbers such as 10 or 1000 would pass as well.
    EXPECT_TRUE(bus.list.front().text.startsWith("1 "));
}

// Start has to clear the slots themselves, since records left from before would count as received
// and close the new download too early.
TEST_F(CastrationTransferTest, NewStartForgetsTheLastDownload) {
    log.Start();
    DeliverRing(0);
    ASSERT_EQ(bus.list.size(), 4000u);
    log.Start();
    EXPECT_TRUE(bus.list.empty());
    EXPECT_EQ(log.Received(), 0);
    EXPECT_EQ(log.Record(5).Nummer, 0);
    EXPECT_EQ(log.Record(5).Status, 0u);
    EXPECT_FALSE(log.Retrying());
}

}  // namespace
}  // namespace kv4100
