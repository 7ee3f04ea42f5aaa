#pragma once

#include <QDateTime>
#include <array>
#include <cstdint>

namespace kv4100 {

inline constexpr int DailyBodySize = 16;
inline constexpr int CastrationBodySize = 24;
using DailyBody = std::array<uint8_t, DailyBodySize>;
using CastrationBody = std::array<uint8_t, CastrationBodySize>;

// What the gas sensor reported at one moment.
struct GasSnapshot {
    uint16_t sensorMilliVolt = 0;
    uint16_t referenceMilliVolt = 0;
    uint16_t currentTenthsMilliAmp = 0;
    uint8_t sensorId = 0;
    uint8_t flags = 0;  // same bits as the gas sensor's status frame
};

// One day of the daily log: the counter reading at the start of the day.
struct DailyEntry {
    int32_t number = 0;
    QDate date;
    int32_t counterAtStart = 0;
};

// One treatment of the castration log.
struct CastrationEntry {
    int32_t number = 0;
    QDateTime when;
    uint16_t gassingTenths = 0;   // gas flowing
    uint16_t insertedTenths = 0;  // animal in the chamber
    uint8_t channel = 1;          // 1 left, 2 right, 3 middle
    GasSnapshot gas;
};

// The bodies as the main board stores them, the CRC-8 over all other bytes in the last byte.
DailyBody EncodeDailyBody(const DailyEntry& entry);
CastrationBody EncodeCastrationBody(const CastrationEntry& entry);

// Replaces the date of a stored body by one that is no calendar date (variant picks which
// kind), as a flash cell gone bad would; the CRC is recomputed, so only the date is wrong.
void BreakDate(uint8_t* body, int size, int variant);
inline constexpr int BrokenDateVariants = 4;

void SealCrc(uint8_t* body, int size);

}  // namespace kv4100
