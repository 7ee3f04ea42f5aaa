/*
 * Checks how a period is cut into bars and which of them get a label. BucketSizeFor picks day,
 * week or month from the length of the period, BucketDays sums the archived days into buckets of
 * that size, and LabelStep, LabelledBucket and BucketLabel turn the buckets into axis labels for a
 * given width. The size and the step have to be the same along the whole chain.
 */
#include <gtest/gtest.h>

#include "report/DayBuckets.h"

namespace kv4100 {
namespace {

ArchivedDay RecordsDay(QDate date, int count) {
    ArchivedDay day;
    day.date = date;
    day.castrations = count;
    return day;
}

// dailyRecord, daily and source are set together, so that the count lands in a bucket's fromDaily.
// RecordsDay leaves them at their defaults and its count lands in fromRecords.
ArchivedDay DailyDay(QDate date, int count) {
    ArchivedDay day;
    day.date = date;
    day.dailyRecord = true;
    day.daily = count;
    day.source = DaySource::Daily;
    return day;
}

// Days up to about three months, weeks up to about two years, months beyond: never more than
// about 120 bars.
TEST(DayBuckets, BarSizeFollowsThePeriod) {
    const QDate from(2020, 1, 1);
    const struct {
        qint64 days;
        BucketSize size;
        // An upper bound, not the exact number: 93 days from Wednesday 1 January 2020 are 5 days
        // of the first week and 88 more, which makes 14 weeks where 15 are allowed.
        size_t most;
    } cases[] = {
        {1, BucketSize::Day, 1},          {92, BucketSize::Day, 92},
        {93, BucketSize::Week, 15},       {731, BucketSize::Week, 106},
        {732, BucketSize::Month, 26},     {3653, BucketSize::Month, 121},
        {36525, BucketSize::Month, 1201},
    };
    for (const auto& c : cases) {
        // Both ends belong to the period, so for one day to equals from.
        const QDate to = from.addDays(c.days - 1);
        EXPECT_EQ(BucketSizeFor(from, to), c.size) << c.days;
        EXPECT_LE(BucketDays({}, from, to, c.size).size(), c.most) << c.days;
    }
}

TEST(DayBuckets, WeeksAndMonthsSumTheirDaysCutToThePeriod) {
    // Wednesday 2024-02-28 to Tuesday 2024-03-12.
    const QDate from(2024, 2, 28);
    const QDate to(2024, 3, 12);
    // The 99s lie one day outside either end and must be dropped. The weeks become 28 February to
    // 3 March, 4 to 10 March and 11 to 12 March; the March bucket holds 7 + 11 + 13 = 31.
    const std::vector<ArchivedDay> days = {DailyDay(QDate(2024, 2, 27), 99),  // before
                                           DailyDay(from, 5),
                                           RecordsDay(QDate(2024, 3, 3), 7),
                                           RecordsDay(QDate(2024, 3, 4), 11),
                                           RecordsDay(to, 13),
                                           RecordsDay(to.addDays(1), 99)};
    const auto weeks = BucketDays(days, from, to, BucketSize::Week);
    ASSERT_EQ(weeks.size(), 3u);
    EXPECT_EQ(weeks[0].first, from);
    EXPECT_EQ(weeks[0].last, QDate(2024, 3, 3));  // Sunday
    EXPECT_EQ(weeks[0].fromDaily, 5);
    EXPECT_EQ(weeks[0].fromRecords, 7);
    EXPECT_EQ(weeks[1].first, QDate(2024, 3, 4));
    EXPECT_EQ(weeks[1].Total(), 11);
    EXPECT_EQ(weeks[2].last, to);
    EXPECT_EQ(weeks[2].Total(), 13);
    const auto months = BucketDays(days, from, to, BucketSize::Month);
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].last, QDate(2024, 2, 29));
    EXPECT_EQ(months[0].Total(), 5);
    EXPECT_EQ(months[1].first, QDate(2024, 3, 1));
    EXPECT_EQ(months[1].Total(), 31);
    // A period that ends before it starts gives no buckets.
    EXPECT_TRUE(BucketDays(days, to, from, BucketSize::Day).empty());
}

// Labels take round dates at a step that fits the width, so they never overlap.
TEST(DayBuckets, LabelsFitTheirWidthOnRoundDates) {
    const QLocale german(QLocale::German);
    const struct {
        QDate from;
        QDate to;
        int width;
        QString firstLabel;
    } cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 10), 600, "01.03"},
        {QDate(2024, 1, 1), QDate(2024, 3, 31), 500, "08.01"},      // every other Monday
        {QDate(2023, 1, 1), QDate(2024, 12, 31), 500, "29.05.23"},  // half-yearly weeks
        {QDate(2015, 3, 1), QDate(2024, 12, 31), 500, "2016"},      // every other January
        {QDate(2015, 3, 1), QDate(2024, 12, 31), 3000, "04.15"},    // quarters
    };
    for (const auto& c : cases) {
        const BucketSize size = BucketSizeFor(c.from, c.to);
        const auto buckets = BucketDays({}, c.from, c.to, size);
        // Allows 8 units of width for each character of the widest label; the labels chosen, times
        // this width, must fit into the whole.
        const int labelWidth = 8 * int(WidestBucketLabel(size, 1, german).size());
        const int step = LabelStep(size, int(buckets.size()), labelWidth, c.width);
        QStringList labels;
        for (const DayBucket& b : buckets) {
            if (LabelledBucket(b, size, step)) {
                labels << BucketLabel(b, size, step, german);
            }
        }
        ASSERT_FALSE(labels.isEmpty()) << c.width;
        EXPECT_EQ(labels.front(), c.firstLabel);
        EXPECT_LE(labels.size() * labelWidth, c.width) << labels.join(' ').toStdString();
        // A set drops duplicates, so equal sizes mean that no label occurs twice.
        EXPECT_EQ(labels.size(), QSet<QString>(labels.begin(), labels.end()).size());
    }
    EXPECT_EQ(FullDate(QDate(2024, 3, 7), german), "07.03.2024");
    EXPECT_EQ(FullDate(QDate(2024, 3, 7), QLocale(QLocale::English, QLocale::UnitedStates)),
              "3/7/2024");
    // Here five steps cover the value: 7 / 5 = 1.4 becomes 2 and 4100 / 5 = 820 becomes 1000. Zero
    // still gives a step of 1.
    EXPECT_EQ(NiceStep(0, 5), 1);
    EXPECT_EQ(NiceStep(7, 5), 2);
    EXPECT_EQ(NiceStep(4100, 5), 1000);
}

}  // namespace
}  // namespace kv4100
