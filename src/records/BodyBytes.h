#pragma once

#include <QDate>
#include <QTime>
#include <cstdint>

#include "core/Bcd.h"

namespace kv4100 {

// Little-endian fields of a record body.
inline uint16_t BodyU16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline int32_t BodyI32(const uint8_t* bytes) {
    return static_cast<int32_t>(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) |
                                (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24));
}

// The calendar date of three packed-BCD bytes, or a null date when they name no real day.
inline QDate BcdDate(uint8_t day, uint8_t month, uint8_t yearSince2000) {
    const auto d = BcdValue(day);
    const auto m = BcdValue(month);
    const auto y = BcdValue(yearSince2000);
    if (!d || !m || !y) {
        return {};
    }
    return QDate(2000 + *y, *m, *d);
}

// The clock time of three packed-BCD bytes, or a null time when they name no real time.
inline QTime BcdTime(uint8_t hours, uint8_t minutes, uint8_t seconds) {
    const auto h = BcdValue(hours);
    const auto m = BcdValue(minutes);
    const auto s = BcdValue(seconds);
    if (!h || !m || !s || !QTime::isValid(*h, *m, *s)) {
        return {};
    }
    return QTime(*h, *m, *s);
}

}  // namespace kv4100
