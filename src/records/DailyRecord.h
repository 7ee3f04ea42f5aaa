#pragma once

#include <QDate>
#include <cstdint>

namespace kv4100 {

// One slot of the daily log: the day's date and the castration counter at the start of that day.
// Body layout (little-endian): 0-3 Nummer, 4 day, 5 month, 6 year - 2000 (BCD), 8-11 ZStand,
// 15 CRC-8 over bytes 0-14.
struct DailyRecord {
    uint32_t Status = 0;
    uint8_t Body[16] = {};
    int32_t Nummer = 0;  // 0: failed CRC or not yet received, -1: failed validity tests
    QDate Datum;         // null stands for the device's zero date
    int32_t ZStand = 0;
    int32_t ZStandNext = 0;    // counter at the start of the following day
    int32_t Anzahl = 0;        // castrations of the day
    bool AnzahlKnown = false;  // both counter readings behind Anzahl are real
};

// Sets Nummer, Datum and ZStand from a body whose CRC matched. A negative number leaves the
// date and counter as they were; an invalid date marks the record with Nummer -1.
void DecodeAufzBody(DailyRecord& record);

// The daily log's constants for the record engine.
struct DailyLogTraits {
    using Record = DailyRecord;
    static constexpr int Capacity = 1500;
    static constexpr uint8_t FirstPart = 1;
    static constexpr int PartCount = 2;
    static constexpr uint32_t LastAcceptedId = 0x010FFFF3;
    static constexpr uint32_t RecordNumberBase = 0;
    // A retry names the slot, 0 to 1499: slot 0 holds the record at position 1500.
    static uint32_t RetryRecordNumber(int slot) { return uint32_t(slot); }
    static void Decode(DailyRecord& record) { DecodeAufzBody(record); }
    static QDate DayOf(const DailyRecord& record) { return record.Datum; }
};

}  // namespace kv4100
