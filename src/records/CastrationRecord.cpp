/*
 * Decodes the body of a castration record into its number, time, durations and channel. A record
 * with a non-negative number is filled only once its date and time hold; otherwise it is marked
 * invalid as a whole.
 */
#include "records/CastrationRecord.h"

#include "records/BodyBytes.h"

namespace kv4100 {
namespace {

bool DigitsPlausible(const uint8_t* body) {
    const auto datePlausible = [](uint8_t b) { return b >= 1 && b <= 0x9F; };
    // Only a coarse test: month 0x13 passes here and fails in BcdDate. The mask on the number's
    // top byte also refuses numbers from 0x40000000 up.
    return datePlausible(body[4]) && datePlausible(body[5]) && datePlausible(body[6]) &&
           body[8] < 0xA0 && body[9] < 0xA0 && body[10] < 0xA0 && (body[3] & 0xC0) == 0;
}

void MarkInvalid(CastrationRecord& record) {
    record.Nummer = -1;
    record.DatumZeit = QDateTime();
    record.DauerBegas = 0;
    record.DauerEingelegt = 0;
    record.Kanal = 0;
}

}  // namespace

void DecodeAufzKBody(CastrationRecord& record) {
    const uint8_t* body = record.Body;
    record.Nummer = BodyI32(body);
    if (record.Nummer >= 0) {
        const QDate date = DigitsPlausible(body) ? BcdDate(body[4], body[5], body[6]) : QDate();
        const QTime time = BcdTime(body[10], body[9], body[8]);
        if (!date.isValid() || !time.isValid()) {
            MarkInvalid(record);
            return;
        }
        record.DatumZeit = QDateTime(date, time, Qt::UTC);
        record.DauerBegas = BodyU16(body + 20);
        // The two bytes are not adjacent: 0x2C in byte 7 and 0x01 in byte 11 give 300, which is
        // 30.0 seconds.
        record.DauerEingelegt = body[7] | (body[11] << 8);
        record.Kanal = body[22] & 3;
    }
    // A negative number keeps the date of an earlier record; one from before 2000 (or none)
    // cannot belong to this device.
    static const QDateTime firstPossible(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    if (!record.DatumZeit.isValid() || record.DatumZeit < firstPossible) {
        MarkInvalid(record);
    }
}

}  // namespace kv4100
