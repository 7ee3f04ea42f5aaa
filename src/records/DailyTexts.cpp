/*
 * Words a daily record for the list, the detail edits and the CSV file, each with its own sign for
 * an unknown count.
 */
#include "records/DailyTexts.h"

namespace kv4100 {

QString DailyListLine(const DailyRecord& record, const RegionalFormats& formats) {
    return QString::number(record.Nummer) + u' ' + formats.ShortDate(record.Datum) +
           QLatin1String(" Z ") + QString::number(record.ZStand) + QLatin1String(" Cnt ") +
           (record.AnzahlKnown ? QString::number(record.Anzahl) : QStringLiteral("?"));
}

QString AnzahlText(const DailyRecord& record) {
    // The flag decides, not the value, so a real count of 0 still shows as "0".
    return record.AnzahlKnown ? QString::number(record.Anzahl) : QString();
}

DailyDetail DescribeDaily(const DailyRecord& record) {
    return {QString::number(record.Nummer), RegionalFormats::FixedDate(record.Datum),
            AnzahlText(record)};
}

}  // namespace kv4100
