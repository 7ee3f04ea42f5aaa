#pragma once

#include <QDateTime>
#include <cstdint>

namespace kv4100 {

// One slot of the castration log. Body layout (little-endian): 0-3 Nummer, 4 day, 5 month,
// 6 year - 2000, 8 seconds, 9 minutes, 10 hours (BCD), 7 and 11 low and high byte of
// DauerEingelegt, 12-19 the gas sensor snapshot, 20-21 DauerBegas, 22 channel in bits 0-1,
// 23 CRC-8 over bytes 0-22.
struct CastrationRecord {
    uint32_t Status = 0;
    uint8_t Body[24] = {};
    int32_t Nummer = 0;  // 0: failed CRC or not yet received, -1: failed validity tests
    // The device's own wall-clock time, held in UTC so that no daylight-saving rule of this PC
    // can move or reject it; null stands for the device's zero date.
    QDateTime DatumZeit;
    int32_t DauerBegas = 0;      // tenths of a second
    int32_t DauerEingelegt = 0;  // tenths of a second
    int32_t Kanal = 0;           // 1 left, 2 right, 3 middle
};

// Sets Nummer, DatumZeit, the durations and the channel from a body whose CRC matched.
// Implausible or impossible date and time bytes and dates before 2000 mark the record with
// Nummer -1 and zero fields.
void DecodeAufzKBody(CastrationRecord& record);

// The castration log's constants for the record engine.
struct CastrationLogTraits {
    using Record = CastrationRecord;
    static constexpr int Capacity = 4000;
    static constexpr uint8_t FirstPart = 5;
    static constexpr int PartCount = 3;
    static constexpr uint32_t LastAcceptedId = 0x010FFFF7;
    // The main board tells the castration log from the daily log by record numbers from 100000.
    static constexpr uint32_t RecordNumberBase = 100000;
    static uint32_t RetryRecordNumber(int slot) { return RecordNumberBase + slot; }
    static void Decode(CastrationRecord& record) { DecodeAufzKBody(record); }
    static QDate DayOf(const CastrationRecord& record) { return record.DatumZeit.date(); }
};

}  // namespace kv4100
