#pragma once

#include <QString>

#include "core/RegionalFormats.h"
#include "records/DailyRecord.h"

namespace kv4100 {

// "<Nummer> <short date> Z <ZStand> Cnt <Anzahl>"; an unknown count shows as "?".
QString DailyListLine(const DailyRecord& record, const RegionalFormats& formats);

// The day's count in decimal, or empty while it is unknown (the detail edit and the CSV field).
QString AnzahlText(const DailyRecord& record);

// The texts of the detail edits of one daily record.
struct DailyDetail {
    QString nummer;  // edAufzNummer
    QString datum;   // edAufzDatum, "dd.mm.yy"
    QString anzahl;  // edAufzZAnzahl
};
DailyDetail DescribeDaily(const DailyRecord& record);

}  // namespace kv4100
