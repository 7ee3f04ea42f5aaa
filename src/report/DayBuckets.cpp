/*
 * Turns a period and its archived days into the bars, labels and titles of a castration chart.
 * BucketSizeFor first picks the bar width from the period's length, and BucketDays then lays out
 * the buckets and adds each day to one. LabelStep finds how far apart labels must stand, and
 * LabelledBucket and BucketLabel take that step together with the same size, so a caller passes
 * both on unchanged. The date texts are all derived from the locale's short date pattern.
 */
#include "report/DayBuckets.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace kv4100 {
namespace {

constexpr int MostDailyBars = 92;
constexpr int MostWeeklyBars = 731;

// The first day of the whole bucket that holds the date, before any cut to the period. Qt numbers
// Monday 1 to Sunday 7, so a Wednesday goes back 1 - 3 = -2 days.
QDate BucketStart(QDate date, BucketSize size) {
    switch (size) {
        case BucketSize::Day:
            return date;
        case BucketSize::Week:
            return date.addDays(1 - date.dayOfWeek());
        case BucketSize::Month:
            return QDate(date.year(), date.month(), 1);
    }
    return date;
}

QDate NextBucketStart(QDate start, BucketSize size) {
    switch (size) {
        case BucketSize::Day:
            return start.addDays(1);
        case BucketSize::Week:
            return start.addDays(7);
        case BucketSize::Month:
            return start.addMonths(1);
    }
    return start.addDays(1);
}

// The regional short date without its year or without its day: the run of the letter and the
// separator that joins it to the rest go.
QString Without(QString format, QChar letter) {
    // With 'y', "dd.MM.yy" loses ".yy" and "yyyy-MM-dd" loses "yyyy-". A letter at the start takes
    // the separator after it, any other the one before it, so no separator is left hanging.
    const QString run = QRegularExpression::escape(letter) + u'+';
    const QRegularExpression atStart(u'^' + run + QStringLiteral("[^dMy]*"));
    if (format.contains(atStart)) {
        return format.remove(atStart);
    }
    return format.remove(QRegularExpression(QStringLiteral("[^dMy]*") + run));
}

QString ShortFormat(const QLocale& locale) {
    return locale.dateFormat(QLocale::ShortFormat);
}

QString FourDigitYears(QString format) {
    // The lookarounds match a run of exactly one or two y, so "yy" becomes "yyyy" while a pattern
    // that already has "yyyy" stays as it is.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,2}(?!y)"));
    return format.replace(shortYear, QStringLiteral("yyyy"));
}

struct ChartText {
    Q_DECLARE_TR_FUNCTIONS(ArchiveChart)
};

}  // namespace

// Both end days count, hence the + 1: a period from a day to the same day is one day long.
BucketSize BucketSizeFor(QDate from, QDate to) {
    const qint64 days = from.daysTo(to) + 1;
    return days <= MostDailyBars    ? BucketSize::Day
           : days <= MostWeeklyBars ? BucketSize::Week
                                    : BucketSize::Month;
}

std::vector<DayBucket> BucketDays(const std::vector<ArchivedDay>& days, QDate from, QDate to,
                                  BucketSize size) {
    std::vector<DayBucket> buckets;
    if (!from.isValid() || !to.isValid() || from > to) {
        return buckets;
    }
    // The walk runs over whole buckets and only the stored dates are cut. From Wednesday
    // 06.03.2024 by weeks, it starts on Monday the 4th, but the first bucket holds the 6th to the
    // 10th.
    for (QDate start = BucketStart(from, size); start <= to; start = NextBucketStart(start, size)) {
        buckets.push_back(
            {std::max(start, from), std::min(NextBucketStart(start, size).addDays(-1), to), 0, 0});
    }
    // The bucket index only moves forward, so the days must come in ascending order. A day's whole
    // count goes to one part, chosen by whether it has castration records.
    size_t b = 0;
    for (const ArchivedDay& day : days) {
        if (day.date < from || day.date > to) {
            continue;
        }
        while (b < buckets.size() && buckets[b].last < day.date) {
            ++b;
        }
        if (b == buckets.size()) {
            break;
        }
        (day.castrations ? buckets[b].fromRecords : buckets[b].fromDaily) += day.Counted();
    }
    return buckets;
}

int LabelStep(BucketSize size, int count, int labelWidth, int width) {
    static const std::vector<int> daySteps = {1, 2, 7, 14, 28, 56};
    static const std::vector<int> weekSteps = {1, 2, 4, 8, 13, 26, 52, 104};
    static const std::vector<int> monthSteps = {1, 2, 3, 6, 12, 24, 60};
    const std::vector<int>& steps = size == BucketSize::Day    ? daySteps
                                    : size == BucketSize::Week ? weekSteps
                                                               : monthSteps;
    // A label needs its own width and a little air on either side.
    const int room = labelWidth + labelWidth / 3 + 4;
    // Takes the first step whose labels fit, counting a started run as a label. With 92 days,
    // labels 30 wide and a width of 600, room is 44: step 7 needs 14 * 44 = 616, step 14 needs 7 *
    // 44 = 308 and wins. If none fits, the longest step is used.
    for (const int step : steps) {
        if (qint64((count + step - 1) / step) * room <= width) {
            return step;
        }
    }
    return steps.back();
}

bool LabelledBucket(const DayBucket& bucket, BucketSize size, int step) {
    // Going back to the whole bucket's start undoes the cut at the period's edge. A Monday's day
    // number divides by 7 without remainder: 04.03.2024 is 2460374, week 351482, which gets a
    // label at step 2, and the week after does not.
    const QDate start = BucketStart(bucket.first, size);
    int64_t index = 0;
    switch (size) {
        case BucketSize::Day:
            index = start.toJulianDay();  // day 0 of the count was a Monday
            break;
        case BucketSize::Week:
            index = start.toJulianDay() / 7;
            break;
        case BucketSize::Month:
            index = int64_t(start.year()) * 12 + start.month() - 1;
            break;
    }
    return index % step == 0;
}

QString BucketLabel(const DayBucket& bucket, BucketSize size, int step, const QLocale& locale) {
    switch (size) {
        case BucketSize::Day:
            return locale.toString(bucket.first, Without(ShortFormat(locale), u'y'));
        case BucketSize::Week:
            return locale.toString(bucket.first, ShortFormat(locale));
        case BucketSize::Month:
            return step >= 12 ? QString::number(bucket.first.year())
                              : locale.toString(bucket.first, Without(ShortFormat(locale), u'd'));
    }
    return QString();
}

QString WidestBucketLabel(BucketSize size, int step, const QLocale& locale) {
    // The sample date has two digits in both day and month, so patterns without leading zeros show
    // their longer form too.
    return BucketLabel({QDate(2028, 12, 28), QDate(2028, 12, 28), 0, 0}, size, step, locale);
}

QString ChartTitle(BucketSize size, QDate from, QDate to, const QLocale& locale) {
    const QString period =
        ChartText::tr("%1 bis %2").arg(FullDate(from, locale), FullDate(to, locale));
    switch (size) {
        case BucketSize::Day:
            return ChartText::tr("Kastrationen pro Tag, %1").arg(period);
        case BucketSize::Week:
            return ChartText::tr("Kastrationen pro Woche, %1").arg(period);
        case BucketSize::Month:
            return ChartText::tr("Kastrationen pro Monat, %1").arg(period);
    }
    return QString();
}

QString EmptyChartTitle(QDate from, QDate to, const QLocale& locale) {
    return ChartText::tr("Keine Aufzeichnungen von %1 bis %2")
        .arg(FullDate(from, locale), FullDate(to, locale));
}

// Tries 1, 2, 5, 10, 20, 50 and so on. For most = 137 and 5 ticks, 20 reaches only 100, so 50 is
// returned. A most of 0 gives 1; ticks must be at least 1, or no step would ever reach a positive
// most.
int64_t NiceStep(int64_t most, int ticks) {
    for (int64_t power = 1;; power *= 10) {
        for (const int64_t factor : {1, 2, 5}) {
            if (factor * power * ticks >= most) {
                return factor * power;
            }
        }
    }
}

QString FullDate(QDate date, const QLocale& locale) {
    return date.isValid() ? locale.toString(date, FourDigitYears(ShortFormat(locale)))
                          : QStringLiteral("–");
}

}  // namespace kv4100
