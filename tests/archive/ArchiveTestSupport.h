#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <vector>

#include "RecordTestSupport.h"
#include "archive/ReadOut.h"
#include "records/CastrationRecord.h"
#include "records/DailyRecord.h"

namespace kv4100::test {

inline uint8_t Bcd(int value) {
    return static_cast<uint8_t>((value / 10) * 16 + value % 10);
}

// A castration record as a download leaves it: a sealed body, decoded.
inline CastrationRecord ArchivableCastration(int32_t nummer, const QDateTime& at, int kanal) {
    CastrationFields f;
    f.nummer = nummer;
    f.day = Bcd(at.date().day());
    f.month = Bcd(at.date().month());
    f.year = Bcd(at.date().year() - 2000);
    f.hours = Bcd(at.time().hour());
    f.minutes = Bcd(at.time().minute());
    f.seconds = Bcd(at.time().second());
    f.kanalByte = static_cast<uint8_t>(kanal);
    const CastrationBody body = MakeCastrationBody(f);
    CastrationRecord record;
    std::copy(body.begin(), body.end(), record.Body);
    DecodeAufzKBody(record);
    return record;
}

// A ring's worth of castrations: `count` records numbered from `firstNumber`, `perDay` a day
// from `firstDay` at 08:00 one minute apart, on the first `channels` channels in turn (left,
// right, middle).
inline std::vector<CastrationRecord> CastrationRun(int32_t firstNumber, int count, QDate firstDay,
                                                   int perDay, int channels = 2) {
    std::vector<CastrationRecord> records;
    records.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QDate day = firstDay.addDays(i / perDay);
        const QTime time = QTime(8, 0).addSecs(60 * (i % perDay));
        records.push_back(
            ArchivableCastration(firstNumber + i, QDateTime(day, time, Qt::UTC), 1 + i % channels));
    }
    return records;
}

inline DailyRecord ArchivableDay(int32_t nummer, QDate date, int32_t zstand, int32_t anzahl,
                                 bool known) {
    DailyRecord record;
    record.Nummer = nummer;
    record.Datum = date;
    record.ZStand = zstand;
    record.Anzahl = anzahl;
    record.AnzahlKnown = known;
    return record;
}

// A read-out from the workshop PC, as the session makes one.
inline ReadOut WorkshopReadOut(ReadOutLog log = ReadOutLog::Castrations,
                               QDateTime pcTime = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30),
                                                            Qt::OffsetFromUTC, 3600)) {
    ReadOut r;
    r.pcTime = pcTime;
    r.deviceTime = QDateTime(pcTime.date(), pcTime.time().addSecs(-1), Qt::UTC);
    r.computer = QStringLiteral("werkstatt");
    r.user = QStringLiteral("anna");
    r.toolVersion = QStringLiteral("1.0.20612");
    r.log = log;
    return r;
}

}  // namespace kv4100::test
