/*
 * Paints the bar chart of a period into a rectangle of any painter. The days are summed into
 * buckets first, because the highest bar decides the count axis and the presence of daily counts
 * decides whether a legend needs room. From these follow the plot rectangle, then the grid, the
 * bars, the date labels and the legend. Sizes derive from the text height and the font's metrics
 * on the painter's device, so the same code serves different resolutions.
 */
#include "report/ReportChart.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include "report/DayBuckets.h"

namespace kv4100 {
namespace {

const QColor RecordsColour(0, 110, 180);
const QColor DailyColour(160, 160, 160);
const QColor GridColour(215, 215, 215);

struct ChartText {
    Q_DECLARE_TR_FUNCTIONS(ArchiveChart)
};

}  // namespace

void PaintDayChart(QPainter& painter, const QRectF& area, const std::vector<ArchivedDay>& days,
                   QDate from, QDate to, const QLocale& locale, qreal textHeight) {
    // Font and pen are changed below, so each way out has to call restore, the early return
    // included.
    painter.save();
    QFont font = painter.font();
    // Qt accepts only pixel sizes above zero, hence the lower bound of 1.
    font.setPixelSize(std::max(1, qRound(textHeight)));
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const qreal gap = textHeight / 2;

    const BucketSize size = BucketSizeFor(from, to);
    const std::vector<DayBucket> buckets = BucketDays(days, from, to, size);
    int64_t most = 0;
    bool anyDaily = false;
    for (const DayBucket& b : buckets) {
        most = std::max(most, b.Total());
        anyDaily = anyDaily || b.fromDaily > 0;
    }
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    // The legend, where there is one, takes a line under the title.
    const QRectF titleArea(area.left(), area.top(), area.width(),
                           metrics.height() * (anyDaily ? 2.6 : 1.4));
    // An invalid or reversed period gives no buckets and ends here as well. The code below relies
    // on that: it divides by the top of the axis and by the number of buckets.
    if (most == 0) {
        painter.drawText(area, Qt::AlignCenter, EmptyChartTitle(from, to, locale));
        painter.restore();
        return;
    }
    painter.drawText(titleArea, Qt::AlignHCenter | Qt::AlignTop,
                     ChartTitle(size, from, to, locale));
    painter.setFont(font);

    // The axis ends on the first multiple of the step that covers the highest bar. For most = 137
    // the step is 50 and top is (137 + 49) / 50 * 50 = 150, with grid lines at 0, 50, 100 and 150.
    const int64_t step = NiceStep(most, 5);
    const int64_t top = (most + step - 1) / step * step;
    const qreal countWidth = metrics.horizontalAdvance(locale.toString(qlonglong(top)));
    // The height is still 0 here and is set by the next statement, which keeps a line of text and
    // a gap free for the date labels. It must be set before yOf is first called.
    QRectF plot(area.left() + countWidth + gap, titleArea.bottom() + gap,
                area.width() - countWidth - 2 * gap, 0);
    plot.setBottom(area.bottom() - metrics.height() - gap);
    // The height, a floating-point number, is multiplied first; value / top on its own would be an
    // integer division and give 0 for anything below the top.
    const auto yOf = [&](int64_t value) { return plot.bottom() - plot.height() * value / top; };

    // Count axis with its grid.
    for (int64_t value = 0; value <= top; value += step) {
        const qreal y = yOf(value);
        painter.setPen(QPen(GridColour, 0));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(area.left(), y - metrics.height() / 2, countWidth, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, locale.toString(qlonglong(value)));
    }

    // Bars: the part from records, the part from daily records on top of it.
    const qreal slot = plot.width() / qreal(buckets.size());
    for (size_t i = 0; i < buckets.size(); ++i) {
        const DayBucket& b = buckets[i];
        // A bar fills 80 % of its slot with 10 % free on either side. The lower bound on the width
        // keeps bars visible when the slots get very narrow.
        const qreal x = plot.left() + slot * (qreal(i) + 0.1);
        const qreal w = std::max<qreal>(slot * 0.8, 0.5);
        painter.fillRect(QRectF(x, yOf(b.fromRecords), w, yOf(0) - yOf(b.fromRecords)),
                         RecordsColour);
        painter.fillRect(QRectF(x, yOf(b.Total()), w, yOf(b.fromRecords) - yOf(b.Total())),
                         DailyColour);
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    // Date labels where they fit.
    const int labelStep =
        LabelStep(size, int(buckets.size()),
                  qRound(metrics.horizontalAdvance(WidestBucketLabel(size, 1, locale))),
                  qRound(plot.width()));
    for (size_t i = 0; i < buckets.size(); ++i) {
        if (!LabelledBucket(buckets[i], size, labelStep)) {
            continue;
        }
        const QString label = BucketLabel(buckets[i], size, labelStep, locale);
        const qreal width = metrics.horizontalAdvance(label);
        const qreal centre = plot.left() + slot * (qreal(i) + 0.5);
        painter.drawText(
            QRectF(centre - width / 2, plot.bottom() + gap / 2, width + 1, metrics.height()),
            Qt::AlignCenter, label);
    }

    if (anyDaily) {
        const QString names[] = {ChartText::tr("Einzelaufzeichnungen"),
                                 ChartText::tr("Tageszähler")};
        const QColor colours[] = {RecordsColour, DailyColour};
        // Laid out from the right edge leftwards, so the last name comes first: its text, its
        // square to the left, then a space before the next entry.
        qreal x = plot.right();
        for (int i = 1; i >= 0; --i) {
            x -= metrics.horizontalAdvance(names[i]);
            const qreal baseline = titleArea.top() + metrics.height() * 1.3 + metrics.ascent();
            painter.drawText(QPointF(x, baseline), names[i]);
            x -= textHeight * 1.2;
            painter.fillRect(
                QRectF(x, baseline - textHeight * 0.8, textHeight * 0.8, textHeight * 0.8),
                colours[i]);
            x -= textHeight;
        }
    }
    painter.restore();
}

}  // namespace kv4100
