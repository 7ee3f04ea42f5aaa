// Which working days are still open, and which day a download offers to document.
#include <gtest/gtest.h>

#include "archive/DayDuties.h"

namespace kv4100 {
namespace {

const QDate Monday(2024, 3, 4);

// The offset is fixed at one hour ahead of UTC, so the cases give the same result in whatever time
// zone the test machine runs. Only the time and the log are set; the other fields keep their
// defaults.
ArchivedReadOut ReadOutAt(QDate day, QTime time, ReadOutLog log = ReadOutLog::Castrations) {
    ArchivedReadOut r;
    r.readOut.pcTime = QDateTime(day, time, Qt::OffsetFromUTC, 3600);
    r.readOut.log = log;
    return r;
}

// Nothing but the date is filled in: for these tests an entry counts by being there, whatever it
// says.
DayComplications EntryOf(QDate date) {
    DayComplications c;
    c.date = date;
    return c;
}

struct DutyCase {
    const char* name;
    // Empty means the records give no count, which is not the same as a count of 0.
    std::optional<int> castrations;  // from the day's records
    std::optional<int> daily;        // from its daily record
    bool entered;
    std::vector<ArchivedReadOut> readOuts;
    std::vector<MissingDuty> missing;  // nothing: the day is not open
};

TEST(DayDuties, ADayIsOpenUntilItsComplicationsAreEnteredAndItWasReadOutThatDay) {
    using enum MissingDuty;
    // 18:30 here is 17:30 UTC, the same date either way, so these cases do not depend on which of
    // the two dates is taken.
    const QTime evening(18, 30);
    const DutyCase cases[] = {
        {"documented and read out", 38, {}, true, {ReadOutAt(Monday, evening)}, {}},
        {"no entry", 38, {}, false, {ReadOutAt(Monday, evening)}, {Complications}},
        {"read out the next morning",
         38,
         {},
         true,
         {ReadOutAt(Monday.addDays(1), QTime(7, 0))},
         {ReadOut}},
        {"neither", 38, {}, false, {}, {Complications, ReadOut}},
        {"the daily log read out that day counts",
         38,
         {},
         true,
         {ReadOutAt(Monday, evening, ReadOutLog::Daily)},
         {}},
        {"the upgrade of an old archive was no read-out",
         38,
         {},
         true,
         {ReadOutAt(Monday, evening, ReadOutLog::Upgrade)},
         {ReadOut}},
        {"only the daily count knows the castrations",
         {},
         12,
         false,
         {ReadOutAt(Monday, evening)},
         {Complications}},
        {"a day without castrations owes nothing", 0, 0, false, {}, {}},
        {"a daily record with an unknown count owes nothing", {}, {}, false, {}, {}},
    };
    for (const DutyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArchivedDay day;
        day.date = Monday;
        day.castrations = c.castrations;
        // This asks whether the count is absent, not whether it is zero: a case with 0 castrations
        // gets no daily record, one with {} does.
        day.dailyRecord = !c.castrations;
        day.daily = c.daily;
        if (c.entered) {
            day.complications = EntryOf(Monday);
        }
        // Just one day goes in, so the result holds either nothing or that day.
        const std::vector<OpenDay> open = OpenDays({day}, c.readOuts);
        if (c.missing.empty()) {
            EXPECT_TRUE(open.empty());
            continue;
        }
        // Stops the test before open[0] is read from an empty list.
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].date, Monday);
        EXPECT_EQ(open[0].castrations, day.Counted());
        // The order counts too: Complications comes before ReadOut when both are missing.
        EXPECT_EQ(open[0].missing, c.missing);
    }
}

// The read-out's day is the laptop's date where it was made, not the UTC date: a read-out at
// 00:30 in winter time was made on the day it names.
TEST(DayDuties, AReadOutCountsForTheLocalDateItWasMadeOn) {
    ArchivedDay day;
    day.date = Monday;
    day.castrations = 5;
    // With the entry in place, the read-out's date alone decides whether Monday is open.
    day.complications = EntryOf(Monday);
    ArchivedReadOut justAfterMidnight;
    justAfterMidnight.readOut.pcTime =
        QDateTime(Monday, QTime(0, 30), Qt::OffsetFromUTC, 3600);  // Sunday 23:30 UTC
    justAfterMidnight.readOut.log = ReadOutLog::Castrations;
    EXPECT_TRUE(OpenDays({day}, {justAfterMidnight}).empty());
}

TEST(DayDuties, ADownloadOffersTodayOrTheNewestDayWithoutAnEntry) {
    // The second value is the day's count, and the three after it add up to it, as 20 + 18 + 0 =
    // 38.
    const std::vector<CastrationDay> days = {{Monday, 20, 10, 10, 0},
                                             {Monday.addDays(1), 31, 31, 0, 0},
                                             {Monday.addDays(2), 38, 20, 18, 0}};
    struct Case {
        const char* name;
        std::vector<QDate> entered;
        QDate today;
        std::optional<QDate> offered;
        // Left at 0 where no day is offered, since the count is then not compared.
        int castrations = 0;
    };
    // In the second case today is Saturday, which has no castrations. Wednesday is entered, so
    // Tuesday with its 31 is offered, ahead of Monday, which has no entry either.
    const Case cases[] = {
        {"today, though entered: new castrations may have come",
         {Monday.addDays(2)},
         Monday.addDays(2),
         Monday.addDays(2),
         38},
        {"the newest day without an entry",
         {Monday.addDays(2)},
         Monday.addDays(5),
         Monday.addDays(1),
         31},
        {"every day documented",
         {Monday, Monday.addDays(1), Monday.addDays(2)},
         Monday.addDays(5),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DayComplications> entered;
        for (const QDate d : c.entered) {
            entered.push_back(EntryOf(d));
        }
        const auto offer = DayToOffer(days, entered, c.today);
        // Both must be present or both absent, so c.offered can be dereferenced below once there
        // is an offer.
        ASSERT_EQ(offer.has_value(), c.offered.has_value());
        if (offer) {
            EXPECT_EQ(offer->date, *c.offered);
            EXPECT_EQ(offer->castrations, c.castrations);
        }
    }
}

}  // namespace
}  // namespace kv4100
