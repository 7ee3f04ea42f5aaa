#include "DailyTexts.h"

namespace kv4100 {

QString DailyListLine(const DailyRecord& record, const RegionalFormats& formats) {
    return QString::number(record.Nummer) + u' ' + formats.ShortDate(record.Datum) +
           QLatin1String(" Z ") + QString::number(record.ZStand) + QLatin1String(" Cnt ") +
           QString::number(record.Anzahl);
}

DailyDetail DescribeDaily(const DailyRecord& record) {
    return {QString::number(record.Nummer), RegionalFormats::FixedDate(record.Datum),
            QString::number(record.Anzahl)};
}

}  // namespace kv4100
