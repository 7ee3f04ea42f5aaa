/*
 * Decodes a daily record's body and rejects one whose date cannot be real.
 */
#include "records/DailyRecord.h"

#include "records/BodyBytes.h"

namespace kv4100 {

void DecodeAufzBody(DailyRecord& record) {
    const uint8_t* body = record.Body;
    record.Nummer = BodyI32(body);
    if (record.Nummer < 0) {
        return;
    }
    // Only the upper BCD digit is tested here, so 0x9F passes and 0xA0 fails; the mask on byte 3
    // keeps numbers below 0x40000000.
    const bool digitsPlausible =
        body[4] < 0xA0 && body[5] < 0xA0 && body[6] < 0xA0 && (body[3] & 0xC0) == 0;
    const QDate date = digitsPlausible ? BcdDate(body[4], body[5], body[6]) : QDate();
    if (!date.isValid()) {
        record.Nummer = -1;
        record.Datum = QDate();
        record.ZStand = 0;
        return;
    }
    record.Datum = date;
    record.ZStand = BodyI32(body + 8);
}

}  // namespace kv4100
