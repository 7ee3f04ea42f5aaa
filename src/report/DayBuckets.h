#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <vector>

#include "archive/ArchiveDays.h"

namespace kv4100 {

// How many days a bar of the chart sums: days up to about three months, weeks up to about two
// years, months beyond, so that a period of any length shows at most about 120 bars.
enum class BucketSize { Day, Week, Month };

BucketSize BucketSizeFor(QDate from, QDate to);

// One bar: the castrations of its days counted from records and from daily records.
struct DayBucket {
    QDate first;
    QDate last;
    int64_t fromRecords = 0;
    int64_t fromDaily = 0;
    int64_t Total() const { return fromRecords + fromDaily; }
};

// Every bucket of the period in order, empty ones too; weeks start on Monday and months on the
// first, cut to the period at both ends.
std::vector<DayBucket> BucketDays(const std::vector<ArchivedDay>& days, QDate from, QDate to,
                                  BucketSize size);

// Every how many buckets a label fits, when `count` buckets share `width` pixels and a label
// takes `labelWidth`: a step that keeps labels on round dates (a week, a quarter, a year).
int LabelStep(BucketSize size, int count, int labelWidth, int width);

// Whether a bucket gets a label at that step: labels stand on round dates (Mondays, the first
// week of a run of weeks, January), the same whatever the period's first day.
bool LabelledBucket(const DayBucket& bucket, BucketSize size, int step);

// The label of a bucket, written with `step` in mind (a year alone at a step of twelve months).
QString BucketLabel(const DayBucket& bucket, BucketSize size, int step, const QLocale& locale);
// The widest label of that kind, for measuring.
QString WidestBucketLabel(BucketSize size, int step, const QLocale& locale);

// "Kastrationen pro Woche, 01.03.2022 bis 28.02.2024" in the installed language.
QString ChartTitle(BucketSize size, QDate from, QDate to, const QLocale& locale);
// The same when the period has nothing to show.
QString EmptyChartTitle(QDate from, QDate to, const QLocale& locale);

// A step of 1, 2 or 5 times a power of ten that divides 0 to `most` into at most `ticks` parts.
int64_t NiceStep(int64_t most, int ticks);

// The regional short date with a four-digit year (German: 07.03.2024).
QString FullDate(QDate date, const QLocale& locale);

}  // namespace kv4100
