#pragma once

#include <QDate>
#include <QLocale>
#include <QRectF>
#include <vector>

#include "archive/ArchiveDays.h"

class QPainter;

namespace kv4100 {

// The report's bar chart of a period: the castrations per day, week or month as the window's
// chart buckets them, the part counted from daily records stacked in grey on the part from
// castration records. `textHeight` is the size of its texts in the painter's units.
void PaintDayChart(QPainter& painter, const QRectF& area, const std::vector<ArchivedDay>& days,
                   QDate from, QDate to, const QLocale& locale, qreal textHeight);

}  // namespace kv4100
