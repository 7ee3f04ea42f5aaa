/*
 * Lays out log entries as fixed-size byte arrays, with little-endian integers and BCD dates at set
 * offsets, and closes each with a checksum byte. The encoders start from a zeroed array, so bytes
 * they don't assign stay 0. Sealing comes last because the CRC covers every byte before it; a
 * change made afterwards needs a new SealCrc.
 */
#include "sim/RecordBodies.h"

#include "core/Bcd.h"
#include "records/Crc8.h"

namespace kv4100 {
namespace {

void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutLe32(uint8_t* p, int32_t value) {
    const auto v = uint32_t(value);
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}

// One BCD byte each for day, month and year since 2000: 30 April 2024 becomes 0x30 0x04 0x24. Two
// digits hold the years 2000 to 2099.
void PutBcdDate(uint8_t* p, const QDate& date) {
    p[0] = BcdByte(unsigned(date.day()));
    p[1] = BcdByte(unsigned(date.month()));
    p[2] = BcdByte(unsigned(date.year() - 2000));
}

}  // namespace

void SealCrc(uint8_t* body, int size) {
    body[size - 1] = Crc8(body, std::size_t(size - 1));
}

DailyBody EncodeDailyBody(const DailyEntry& entry) {
    DailyBody b{};
    PutLe32(&b[0], entry.number);
    PutBcdDate(&b[4], entry.date);
    PutLe32(&b[8], entry.counterAtStart);
    SealCrc(b.data(), DailyBodySize);
    return b;
}

CastrationBody EncodeCastrationBody(const CastrationEntry& e) {
    CastrationBody b{};
    PutLe32(&b[0], e.number);
    PutBcdDate(&b[4], e.when.date());
    b[7] = uint8_t(e.insertedTenths);
    const QTime t = e.when.time();
    b[8] = BcdByte(unsigned(t.second()));
    b[9] = BcdByte(unsigned(t.minute()));
    b[10] = BcdByte(unsigned(t.hour()));
    // High byte, apart from its low byte in b[7]: 300 tenths (0x012C) store 0x2C there and 0x01
    // here.
    b[11] = uint8_t(e.insertedTenths >> 8);
    PutLe16(&b[12], e.gas.sensorMilliVolt);
    PutLe16(&b[14], e.gas.referenceMilliVolt);
    PutLe16(&b[16], e.gas.currentTenthsMilliAmp);
    b[18] = e.gas.sensorId;
    b[19] = e.gas.flags;
    PutLe16(&b[20], e.gassingTenths);
    b[22] = uint8_t(e.channel & 3);
    SealCrc(b.data(), CastrationBodySize);
    return b;
}

void BreakDate(uint8_t* body, int size, int variant) {
    // Variants beyond the last wrap round: 5 gives case 1.
    switch (variant % BrokenDateVariants) {
        case 0:
            body[5] = 0x13;  // month 13
            break;
        case 1:
            body[4] = 0x31;  // 31st of a 30-day month
            body[5] = 0x04;
            break;
        case 2:
            body[4] = 0x00;  // day and month zero
            body[5] = 0x00;
            break;
        default:
            body[6] = 0xA4;  // a year nibble above 9
            break;
    }
    SealCrc(body, size);
}

}  // namespace kv4100
