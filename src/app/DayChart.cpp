/*
 * Turns archived days into a stacked bar chart whose date labels follow the available width.
 * Show() rebuilds series and axes from scratch and keeps the buckets; Relabel() then names only
 * some of them on the date axis. It runs at the end of Show() and again whenever the plot area
 * changes, so it has to cope with a chart that has no axis or no width yet.
 */
#include "app/DayChart.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace kv4100 {
namespace {

const QColor RecordsColour(0, 110, 180);
const QColor DailyColour(160, 160, 160);

}  // namespace

DayChart::DayChart(QChart& chart, QLocale locale) : chart_(chart), locale_(std::move(locale)) {
    chart_.legend()->setAlignment(Qt::AlignTop);
    connect(&chart_, &QChart::plotAreaChanged, this, &DayChart::Relabel);
}

void DayChart::Show(const std::vector<ArchivedDay>& days, QDate from, QDate to) {
    chart_.removeAllSeries();
    for (QAbstractAxis* axis : chart_.axes()) {
        chart_.removeAxis(axis);
        // removeAxis() hands ownership back to the caller, so the axis must be deleted here.
        delete axis;
    }
    // The title and legend changes below can move the plot area and call Relabel(), which must not
    // find the deleted axis. A step of 0 makes the next Relabel() write labels even if the step
    // comes out as before.
    dates_ = nullptr;
    labelStep_ = 0;
    size_ = BucketSizeFor(from, to);
    buckets_ = BucketDays(days, from, to, size_);
    int64_t most = 0;
    bool anyDaily = false;
    QList<qreal> fromRecords;
    QList<qreal> fromDaily;
    fromRecords.reserve(qsizetype(buckets_.size()));
    fromDaily.reserve(qsizetype(buckets_.size()));
    for (const DayBucket& b : buckets_) {
        most = std::max(most, b.Total());
        anyDaily = anyDaily || b.fromDaily > 0;
        fromRecords.append(qreal(b.fromRecords));
        fromDaily.append(qreal(b.fromDaily));
    }
    if (most == 0) {
        chart_.setTitle(EmptyChartTitle(from, to, locale_));
        chart_.legend()->hide();
        return;
    }
    chart_.setTitle(ChartTitle(size_, from, to, locale_));
    auto* records = new QBarSet(tr("Einzelaufzeichnungen"));
    records->setColor(RecordsColour);
    records->setBorderColor(RecordsColour);
    records->append(fromRecords);
    auto* series = new QStackedBarSeries();
    series->setBarWidth(0.8);
    series->append(records);
    if (anyDaily) {
        auto* daily = new QBarSet(tr("Tageszähler"));
        daily->setColor(DailyColour);
        daily->setBorderColor(DailyColour);
        daily->append(fromDaily);
        series->append(daily);
    }
    // With only one kind of bar there is nothing to tell apart, so the legend is hidden.
    chart_.legend()->setVisible(anyDaily);
    chart_.addSeries(series);

    // Bar i stands at i on a value axis, whose categories name only the buckets that get a
    // label: a label per bar would overlap at a few dozen bars.
    dates_ = new QCategoryAxis();
    dates_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a unit at each end leaves room for the whole outer bars: 7 buckets stand at 0 to 6 on a
    // range of -0.5 to 6.5.
    dates_->setRange(-0.5, qreal(buckets_.size()) - 0.5);
    dates_->setGridLineVisible(false);
    auto* counts = new QValueAxis();
    const int64_t step = NiceStep(most, 5);
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(qreal(step));
    // Rounds up to a whole step, so the top tick is never below the highest bar: with a step of 5,
    // 23 gives (23 + 4) / 5 * 5 = 25, and 25 stays 25.
    counts->setRange(0, qreal((most + step - 1) / step * step));
    counts->setLabelFormat(QStringLiteral("%.0f"));
    chart_.addAxis(dates_, Qt::AlignBottom);
    chart_.addAxis(counts, Qt::AlignLeft);
    series->attachAxis(dates_);
    series->attachAxis(counts);
    Relabel();
}

void DayChart::Relabel() {
    if (!dates_ || buckets_.empty()) {
        return;
    }
    const int width = qRound(chart_.plotArea().width());
    // Not laid out yet; the plotAreaChanged signal calls again once there is a width.
    if (width <= 0) {
        return;
    }
    const QFontMetrics metrics(dates_->labelsFont());
    const int step =
        LabelStep(size_, int(buckets_.size()),
                  metrics.horizontalAdvance(WidestBucketLabel(size_, 1, locale_)), width);
    if (step == labelStep_) {
        return;
    }
    // Stored before the labels change: if the new labels shift the plot area and this runs again,
    // the same step ends it at once.
    labelStep_ = step;
    for (const QString& label : dates_->categoriesLabels()) {
        dates_->remove(label);
    }
    for (size_t i = 0; i < buckets_.size(); ++i) {
        if (LabelledBucket(buckets_[i], size_, step)) {
            // The axis takes only new labels at rising values, so the buckets are visited in order
            // and their labels must differ.
            dates_->append(BucketLabel(buckets_[i], size_, step, locale_), qreal(i));
        }
    }
}

}  // namespace kv4100
