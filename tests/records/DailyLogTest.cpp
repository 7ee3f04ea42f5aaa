#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "RecordTestSupport.h"
#include "core/Bcd.h"
#include "records/CsvExport.h"
#include "records/DailyLog.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;
using test::FramesOf;
using test::LogHarness;
using test::MakeDailyBody;
using test::SentRequest;

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

class DailyLogTest : public ::testing::Test {
  protected:
    LogHarness bus;
    test::FixedCounts counts{0, 0};
    int32_t& newest = counts.newest;
    std::optional<int32_t>& pieceMax = counts.pieceMax;
    DailyLog log{bus.clock, bus, bus, counts, German};

    // Record at `position` numbered like its position, one day per record from 01.01.2024,
    // with the counter reading 1000 + 10 * position.
    static test::DailyBody Day(int position) {
        const QDate d = QDate(2024, 1, 1).addDays(position - 1);
        return MakeDailyBody(position, BcdByte(d.day()), BcdByte(d.month()),
                             BcdByte(d.year() - 2000), 1000 + 10 * position);
    }
    void Deliver(int position, const test::DailyBody& body) {
        for (const CanMessage& m : FramesOf(uint16_t(position), 1, body)) {
            log.HandleFrame(m);
        }
    }
    void Deliver(int position) { Deliver(position, Day(position)); }
    void Tick() {
        bus.clock.Advance(100ms);
        log.RetryTick();
    }
};

TEST_F(DailyLogTest, StartAsksForRecordsOneToTheNewestAtMost1500) {
    for (const auto& [param28, count] : {std::pair{7, 7}, {1500, 1500}, {2000, 1500}}) {
        bus.sent.clear();
        log.SetPending(true);
        log.Start(param28);
        EXPECT_EQ(bus.Requests(), (std::vector<SentRequest>{{1, uint16_t(count)}}));
        EXPECT_EQ(log.Expected(), count);
        EXPECT_TRUE(log.Active());
        EXPECT_TRUE(log.ProgressVisible());
        EXPECT_FALSE(log.Pending());
    }
}

TEST_F(DailyLogTest, NoRecordsIsStillAskedForAndEndsTheDownloadAtOnce) {
    bus.list.push_back({"alt", 3});
    for (const int32_t param28 : {0, -4}) {
        bus.sent.clear();
        log.SetPending(true);
        log.Start(param28);
        EXPECT_EQ(bus.Requests(), (std::vector<SentRequest>{{1, 0}})) << param28;
        EXPECT_FALSE(log.Active());
        EXPECT_FALSE(log.ProgressVisible());
        EXPECT_FALSE(log.Pending());
        EXPECT_TRUE(bus.list.empty());
        EXPECT_EQ(log.Expected(), 0);
    }
    bus.sent.clear();
    for (int i = 0; i < 5; ++i) {
        Tick();
    }
    EXPECT_TRUE(bus.Requests().empty());
}

TEST_F(DailyLogTest, RecordsLandInTheirSlotsAndTheLastOneFillsTheList) {
    newest = 1500;
    log.Start(1500);
    for (int position = 1; position <= 1500; ++position) {
        Deliver(position);
    }
    EXPECT_EQ(log.Record(1499).Nummer, 1499);
    EXPECT_EQ(log.Record(0).Nummer, 1500);
    EXPECT_FALSE(log.Active());
    EXPECT_FALSE(log.ProgressVisible());
    ASSERT_EQ(bus.list.size(), 1500u);
    EXPECT_EQ(bus.list.front().slot, 1);
    EXPECT_EQ(bus.list.back().slot, 0);
}

TEST_F(DailyLogTest, PartTwoBeforePartOneAssemblesTheSameRecord) {
    log.Start(3);
    const auto frames = FramesOf(2, 1, Day(2));
    log.HandleFrame(frames[1]);
    EXPECT_EQ(log.Record(2).Status, 2u);
    log.HandleFrame(frames[0]);
    EXPECT_EQ(log.Record(2).Status, 11u);
    EXPECT_EQ(log.Record(2).Nummer, 2);
    EXPECT_EQ(log.Record(2).Datum, QDate(2024, 1, 2));
    EXPECT_EQ(log.Record(2).ZStand, 1020);
}

TEST_F(DailyLogTest, RetriesOnlyRecordsThatWereAskedFor) {
    log.Start(5);
    Deliver(1);
    Deliver(2);
    Deliver(4);
    Deliver(5);
    bus.sent.clear();
    for (int i = 0; i < 4; ++i) {
        Tick();
    }
    EXPECT_EQ(bus.Requests(), (std::vector<SentRequest>{{3, 1}, {3, 1}}));
    Deliver(3);
    EXPECT_FALSE(log.Active());
    EXPECT_EQ(bus.list.size(), 5u);
}

// A retry names the slot, 0 to 1499, as the castration retry does: slot 0 holds the record at
// position 1500, and the main board need not answer a request for 1500.
TEST_F(DailyLogTest, MissingRecordOfSlotZeroIsAskedForBySlotNumber) {
    log.Start(1500);
    for (int position = 1; position < 1500; ++position) {
        Deliver(position);
    }
    bus.sent.clear();
    for (int i = 0; i < 3; ++i) {
        Tick();
    }
    EXPECT_EQ(bus.Requests(), (std::vector<SentRequest>{{0, 1}}));
    Deliver(0, Day(1500));
    EXPECT_FALSE(log.Active());
    EXPECT_EQ(bus.list.size(), 1500u);
}

TEST_F(DailyLogTest, NewestRecordCountsUpToThePieceCounters) {
    newest = 3;
    pieceMax = 1075;
    log.Start(3);
    Deliver(1);
    Deliver(2);
    Deliver(3);
    EXPECT_EQ(log.Record(1).Anzahl, 10);
    EXPECT_EQ(log.Record(2).Anzahl, 10);
    EXPECT_EQ(log.Record(3).ZStandNext, 1075);
    EXPECT_EQ(log.Record(3).Anzahl, 45);
    EXPECT_EQ(bus.list.at(2).text, "3 03.01.24 Z 1030 Cnt 45");

    pieceMax = 2000;  // a later counter reading leaves a known count as it is
    log.PieceCountersChanged();
    EXPECT_EQ(log.Record(3).Anzahl, 45);
    EXPECT_EQ(bus.list.at(2).text, "3 03.01.24 Z 1030 Cnt 45");
}

// Until every piece counter has been read the newest day has no second reading: its count is
// unknown, and it is filled in, list line included, when the counters arrive.
TEST_F(DailyLogTest, NewestRecordCountIsUnknownUntilThePieceCountersAreRead) {
    newest = 3;
    pieceMax = std::nullopt;
    log.Start(3);
    Deliver(1);
    Deliver(2);
    Deliver(3);
    ASSERT_EQ(bus.list.size(), 3u);
    EXPECT_EQ(bus.list[2].text, "3 03.01.24 Z 1030 Cnt ?");
    EXPECT_EQ(log.DetailTexts(3)->anzahl, "");
    EXPECT_EQ(bus.list[1].text, "2 02.01.24 Z 1020 Cnt 10");

    log.PieceCountersChanged();  // still not all read
    EXPECT_EQ(bus.list[2].text, "3 03.01.24 Z 1030 Cnt ?");

    pieceMax = 1075;
    log.PieceCountersChanged();
    EXPECT_EQ(bus.list[2].text, "3 03.01.24 Z 1030 Cnt 45");
    EXPECT_EQ(log.DetailTexts(3)->anzahl, "45");
    EXPECT_EQ(bus.list[1].text, "2 02.01.24 Z 1020 Cnt 10");
}

// A day whose successor holds no real reading (its body failed the CRC every time, or holds an
// impossible date) has no count: the list shows "?", the detail edit and the CSV field stay
// empty. The predecessor of the damaged day is unaffected. The damaged day itself is named
// among the records the device holds that could not be read, under the day before it.
TEST_F(DailyLogTest, DayBeforeADamagedDayHasAnUnknownCount) {
    newest = 4;
    pieceMax = 1100;
    auto brokenCrc = Day(3);
    brokenCrc[15] ^= 0x01;
    const test::DailyBody damaged[] = {brokenCrc, MakeDailyBody(3, 0x31, 0x02, 0x24, 1030)};
    for (const test::DailyBody& third : damaged) {
        log.Start(4);
        Deliver(1);
        Deliver(2);
        for (int attempt = 0; attempt < RecordTransfer<DailyLogTraits>::CrcAttempts; ++attempt) {
            Deliver(3, third);
        }
        Deliver(4);
        ASSERT_EQ(bus.ListedSlots(), (std::vector<int>{1, 2, 4}));
        ASSERT_EQ(bus.daily->unreadable.size(), 1u);
        const UnreadableRecord& unreadable = bus.daily->unreadable.front();
        EXPECT_EQ(unreadable.nummer, 3);
        EXPECT_EQ(unreadable.slot, 3);
        EXPECT_EQ(unreadable.day, QDate(2024, 1, 2));
        EXPECT_EQ(unreadable.damaged, &third == &damaged[0]);
        EXPECT_EQ(unreadable.body, QByteArray(reinterpret_cast<const char*>(third.data()), 16));
        EXPECT_EQ(bus.list[0].text, "1 01.01.24 Z 1010 Cnt 10");
        EXPECT_EQ(bus.list[1].text, "2 02.01.24 Z 1020 Cnt ?");
        EXPECT_EQ(bus.list[2].text, "4 04.01.24 Z 1040 Cnt 60");
        EXPECT_EQ(log.DetailTexts(2)->anzahl, "");
        EXPECT_EQ(BuildDailyCsv(bus.daily->records, QDate(2024, 3, 7), "41007").mid(2),
                  (QStringList{"1;01.01.24;1010;10", "2;02.01.24;1020;", "4;04.01.24;1040;60"}));
    }
}

// The counts of every record must not depend on the order in which the records complete: a
// lost record fetched later, or a burst that arrives out of order, gives the numbers of a clean
// ascending download. Record 3 has an impossible date and passes on a reading of 0. Each order
// uses other counter readings, so counts left over from the last download cannot pass for
// fresh ones.
TEST_F(DailyLogTest, CountsDoNotDependOnTheCompletionOrder) {
    newest = 5;
    std::vector<int> order = {1, 2, 3, 4, 5};
    int32_t scale = 1;
    do {
        const auto reading = [scale](int position) { return 1000 * scale + 10 * scale * position; };
        pieceMax = reading(5) + 30;
        // ZStandNext of slots 1 to 5 after an ascending download; slot 3 is invalid.
        const int32_t next[] = {0, reading(2), 0, 0, reading(5), *pieceMax};
        // Record 2's successor is invalid: its count stays unknown.
        const auto settled = [&](int slot) {
            const DailyRecord& r = log.Record(slot);
            return r.ZStandNext == next[slot] && r.Anzahl == next[slot] - reading(slot) &&
                   r.AnzahlKnown == (slot != 2);
        };

        log.Start(5);
        for (const int position : order) {
            Deliver(position, position == 3
                                  ? MakeDailyBody(3, 0x31, 0x04, 0x24, reading(3))
                                  : MakeDailyBody(position, 0x01, 0x01, 0x24, reading(position)));
            const bool successorIn = position == 5 || log.Record(position + 1).Status == 11;
            if (position != 3 && successorIn) {
                EXPECT_TRUE(settled(position)) << "record " << position << " scale " << scale;
            }
            const int pred = position - 1;
            if (pred >= 1 && pred != 3 && log.Record(pred).Status == 11) {
                EXPECT_TRUE(settled(pred)) << "record " << pred << " scale " << scale;
            }
        }
        for (const int slot : {1, 2, 4, 5}) {
            EXPECT_TRUE(settled(slot)) << "record " << slot << " scale " << scale;
        }
        ++scale;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(log.Record(2).Anzahl, -log.Record(2).ZStand) << "an invalid successor reads 0";
    EXPECT_FALSE(log.Record(2).AnzahlKnown);
    EXPECT_EQ(log.Record(5).Anzahl, 30);
}

TEST_F(DailyLogTest, ANewDownloadListsNothingOfTheLastOne) {
    newest = 5;
    log.Start(5);
    for (int position = 1; position <= 5; ++position) {
        Deliver(position);
    }
    ASSERT_EQ(bus.list.size(), 5u);

    log.Start(3);
    EXPECT_EQ(log.Record(4).Nummer, 0);
    for (int position = 1; position <= 3; ++position) {
        Deliver(position);
    }
    EXPECT_EQ(bus.ListedSlots(), (std::vector<int>{1, 2, 3}));
}

TEST_F(DailyLogTest, ListStartsAtTheOldestRecordAndLeavesOutInvalidOnes) {
    newest = 5;
    log.Start(5);
    const int32_t numbers[] = {0, 1498, 1499, 1500, 1, -1};
    for (int position = 1; position <= 5; ++position) {
        auto body = MakeDailyBody(numbers[position], 0x01, 0x02, 0x24, 7);
        if (position == 2) {
            body[15] ^= 0xFF;  // damaged in the device's memory: every try fails
            for (int tries = 1; tries < RecordTransfer<DailyLogTraits>::CrcAttempts; ++tries) {
                Deliver(position, body);
            }
        }
        Deliver(position, body);
    }
    EXPECT_EQ(log.Record(2).Nummer, 0);
    EXPECT_EQ(bus.ListedSlots(), (std::vector<int>{4, 1, 3}));
    // The damaged one is named by its place between 1498 and 1500; the negative one is no record.
    ASSERT_EQ(bus.daily->unreadable.size(), 1u);
    EXPECT_EQ(bus.daily->unreadable[0].nummer, 1499);
    EXPECT_EQ(bus.daily->unreadable[0].day, QDate(2024, 2, 1));
}

// The main board's lamp is only re-evaluated after the frames of a tick are read, so the record
// that ends a resumed download may arrive while it still shows red.
TEST_F(DailyLogTest, LastRecordWhileTheLampIsStillRedFillsTheListOnce) {
    newest = 3;
    log.Start(3);
    Deliver(1);
    Deliver(2);
    bus.alive = false;
    Tick();
    log.AbortOnMainBoardTimeout();
    Deliver(3);
    EXPECT_FALSE(log.Active());
    EXPECT_EQ(log.Received(), 3);
    EXPECT_EQ(bus.ListedSlots(), (std::vector<int>{1, 2, 3}));

    Tick();      // still red: the count falls to 0
    Deliver(7);  // a record nobody asked for changes nothing of the finished list
    bus.alive = true;
    Tick();
    EXPECT_EQ(bus.batches, 1);
    EXPECT_EQ(bus.list.size(), 3u);
}

TEST_F(DailyLogTest, MainBoardTimeoutEndsAWaitingOrRunningDownload) {
    log.SetPending(true);
    EXPECT_TRUE(log.Busy());
    log.AbortOnMainBoardTimeout();
    EXPECT_FALSE(log.Busy());

    log.Start(5);
    EXPECT_TRUE(log.Busy());
    log.AbortOnMainBoardTimeout();
    EXPECT_FALSE(log.Active());
    EXPECT_FALSE(log.Busy());
}

struct DailyTextCase {
    QLocale locale;
    QString line;
};
void PrintTo(const DailyTextCase& c, std::ostream* os) {
    *os << c.locale.name().toStdString();
}

class DailyTextTest : public ::testing::TestWithParam<DailyTextCase> {};

TEST_P(DailyTextTest, ListLineUsesTheShortDateAndDetailsUseFixedPatterns) {
    LogHarness bus;
    test::FixedCounts counts(2, 1234605);
    bus.formats = RegionalFormats(GetParam().locale);
    DailyLog log(bus.clock, bus, bus, counts, GetParam().locale);
    log.Start(2);
    for (const CanMessage& m : FramesOf(1, 1, MakeDailyBody(1, 0x23, 0x12, 0x24, 1234500))) {
        log.HandleFrame(m);
    }
    for (const CanMessage& m : FramesOf(2, 1, MakeDailyBody(2, 0x24, 0x12, 0x24, 1234567))) {
        log.HandleFrame(m);
    }
    ASSERT_EQ(bus.list.size(), 2u);
    EXPECT_EQ(bus.list[1].text, GetParam().line);
    const auto detail = log.DetailTexts(2);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->nummer, "2");
    EXPECT_EQ(detail->datum, "24.12.24");
    EXPECT_EQ(detail->anzahl, "38");
    EXPECT_FALSE(log.DetailTexts(1500));
    EXPECT_FALSE(log.DetailTexts(-1));
}

INSTANTIATE_TEST_SUITE_P(Locales, DailyTextTest,
                         ::testing::Values(DailyTextCase{German, "2 24.12.24 Z 1234567 Cnt 38"},
                                           DailyTextCase{English, "2 12/24/24 Z 1234567 Cnt 38"}),
                         [](const auto& info) { return info.index == 0 ? "German" : "English"; });

}  // namespace
}  // namespace kv4100
