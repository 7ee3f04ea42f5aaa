#pragma once

#include <QDate>
#include <QLocale>
#include <QObject>
#include <vector>

#include "archive/ArchiveDays.h"
#include "report/DayBuckets.h"

class QCategoryAxis;
class QChart;

namespace kv4100 {

// The archive page's bar chart: a period's castrations per day, week or month (the size in the
// title), the part counted from daily records stacked in grey, and as many date labels as the
// chart's width holds, on round dates. An empty period says so in the title.
class DayChart final : public QObject {
    Q_OBJECT

  public:
    DayChart(QChart& chart, QLocale locale);

    void Show(const std::vector<ArchivedDay>& days, QDate from, QDate to);
    BucketSize Size() const { return size_; }
    const std::vector<DayBucket>& Buckets() const { return buckets_; }

  private:
    // Labels as many buckets as fit the plot's width.
    void Relabel();

    QChart& chart_;
    QLocale locale_;
    BucketSize size_ = BucketSize::Day;
    std::vector<DayBucket> buckets_;
    QCategoryAxis* dates_ = nullptr;
    int labelStep_ = 0;
};

}  // namespace kv4100
