#include <gtest/gtest.h>

#include "archive/ArchiveDays.h"

namespace kv4100 {
namespace {

const QDate D(2024, 3, 1);

// A day counts from its castration records where the archive holds them, from its daily record
// otherwise; where both exist and disagree it shows both.
TEST(ArchiveDays, EachDayFromTheLogThatHoldsIt) {
    const std::vector<CastrationDay> records = {
        {D.addDays(1), 30, 10, 10, 10},  // records only
        {D.addDays(2), 40, 20, 19, 0},   // agrees with its daily count; one without channel
        {D.addDays(3), 37, 12, 12, 13},  // disagrees: the ring began during the day
        {D.addDays(5), 5, 5, 0, 0},      // its daily count is unknown
    };
    const std::vector<DailyCount> daily = {
        {D, 12},
        {D.addDays(2), 40},
        {D.addDays(3), 40},
        {D.addDays(4), std::nullopt},
        {D.addDays(5), std::nullopt},
    };
    const std::vector<DayNote> notes = {{D.addDays(-1), "vor dem Zeitraum", "", "", {}},
                                        {D.addDays(3), "Ferkel nachbeatmet", "anna", "pc", {}}};
    const std::vector<ArchivedDay> days = CombineDays(records, daily, notes);
    const struct {
        std::optional<int> castrations;
        std::optional<int> daily;
        bool dailyRecord;
        DaySource source;
        int counted;
    } expected[] = {
        {std::nullopt, 12, true, DaySource::Daily, 12},
        {30, std::nullopt, false, DaySource::Records, 30},
        {40, 40, true, DaySource::Records, 40},
        {37, 40, true, DaySource::Both, 37},
        {std::nullopt, std::nullopt, true, DaySource::Daily, 0},
        {5, std::nullopt, true, DaySource::Records, 5},
    };
    ASSERT_EQ(days.size(), std::size(expected));
    for (size_t i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(days[i].date, D.addDays(qint64(i)));
        EXPECT_EQ(days[i].castrations, expected[i].castrations);
        EXPECT_EQ(days[i].daily, expected[i].daily);
        EXPECT_EQ(days[i].dailyRecord, expected[i].dailyRecord);
        EXPECT_EQ(days[i].source, expected[i].source);
        EXPECT_EQ(days[i].Counted(), expected[i].counted);
        EXPECT_EQ(days[i].note.has_value(), i == 3);
    }
    EXPECT_EQ(days[3].note->text, "Ferkel nachbeatmet");

    // The totals add up: every day once, the records' part by channel.
    const DayTotals t = SumDays(days);
    EXPECT_EQ(t.days, 6);
    EXPECT_EQ(t.counted, 12 + 30 + 40 + 37 + 0 + 5);
    EXPECT_EQ(t.fromRecords, 30 + 40 + 37 + 5);
    EXPECT_EQ(t.fromDaily, 12);
    EXPECT_EQ(t.left + t.right + t.middle + t.withoutChannel, t.fromRecords);
    EXPECT_EQ(t.withoutChannel, 1);
    EXPECT_EQ(t.middle, 23);
}

}  // namespace
}  // namespace kv4100
