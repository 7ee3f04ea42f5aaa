/*
 * Translates between raw CAN frames and the values the tool works with. A received identifier is
 * sorted twice, independently: NodeOfIdentifier says which board it stands for, RouteOf which
 * decoder fits. The decoders never look at the frame's length, so a caller must first compare it
 * with PayloadBytesNeeded. Numbers of several bytes travel lowest byte first, and dates and times
 * as BCD, two decimal digits to a byte.
 */
#include "can/Protocol.h"

#include "core/Bcd.h"

namespace kv4100 {
namespace {

// The payload starts zeroed, so bytes an encoder leaves alone go out as 0.
CanMessage StandardFrame(uint32_t id) {
    CanMessage m;
    m.id = id;
    m.type = FrameType::Standard;
    m.length = 8;
    return m;
}

// Shifting instead of copying memory keeps the wire order independent of the host: 0x12345678
// becomes 78 56 34 12.
void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Value in bytes 0 to 3, index in 4 and 5, write flag in 6. Writing 17 March 2024 to parameter 58
// gives 17 03 24 00 3A 00 01 00 in hex.
CanMessage ParamRequestFrame(uint16_t index, int32_t value, bool write) {
    CanMessage m = StandardFrame(Id::ParamRequest);
    PutLe32(m.data, static_cast<uint32_t>(value));
    m.data[4] = static_cast<uint8_t>(index);
    m.data[5] = static_cast<uint8_t>(index >> 8);
    m.data[6] = write ? 1 : 0;
    return m;
}

}  // namespace

// An identifier not listed belongs to no board, and NoteFrame then stamps none.
std::optional<Node> NodeOfIdentifier(uint32_t id) {
    switch (id) {
        case 0x010:
        case 0x012:
        case 0x020:
        case 0x022:
        case 0x101:
        case 0x103:
        case 0x110:
        case 0x200:
        case 0x202:
        case 0x204:
        case 0x206:
        case 0x210:
        case 0x212:
            return Node::MainBoard;
        case 0x201:
        case 0x203:
        case 0x205:
        case 0x207:
        case 0x211:
        case 0x213:
            return Node::DisplayNode;
        case 0x021:
        case 0x023:
            return Node::HeaterNode;
        case 0x011:
        case 0x013:
            return Node::GasSensorNode;
        default:
            return std::nullopt;
    }
}

Route RouteOf(uint32_t id) {
    switch (id) {
        case Id::ParamReply:
            return Route::ParamReply;
        case Id::ClockBroadcast:
            return Route::ClockBroadcast;
        case Id::DisplayIndicators:
            return Route::DisplayIndicators;
        case Id::DisplayDigitsMiddle:
        case Id::DisplayDigitsLeft:
        case Id::DisplayDigitsRight:
            return Route::DisplayDigits;
        case Id::PulseIndicator:
            return Route::PulseIndicator;
        case Id::HeaterStatus:
            return Route::HeaterStatus;
        case Id::GasSensorStatus:
            return Route::GasSensorStatus;
        default:
            break;
    }
    if (id >= Id::RecordFrameBase && id < Id::RecordFrameEnd) {
        // The last hex digit of the identifier tells the two record kinds apart: 0 to 3 is daily,
        // 4 to F castration.
        return (id & 0xF) <= 3 ? Route::DailyRecordFrame : Route::CastrationRecordFrame;
    }
    return Route::Ignored;
}

// For the routes decoded here this is the highest byte index read plus one: the clock broadcast is
// read up to data[6] and needs 7. Lower it and a decoder would take bytes the sender never sent.
int PayloadBytesNeeded(Route route) {
    switch (route) {
        case Route::Ignored:
            return 0;
        case Route::ParamReply:
            return 6;
        case Route::ClockBroadcast:
            return 7;
        case Route::DisplayIndicators:
            return 3;
        case Route::DisplayDigits:
            return 4;
        case Route::PulseIndicator:
            return 1;
        case Route::HeaterStatus:
            return 3;
        case Route::GasSensorStatus:
            return 8;
        case Route::DailyRecordFrame:
        case Route::CastrationRecordFrame:
            return 8;
    }
    // A value outside the enum asks for a full frame, the strictest demand.
    return 8;
}

CanMessage EncodeParamRead(uint16_t index) {
    return ParamRequestFrame(index, 0, false);
}

CanMessage EncodeParamWrite(uint16_t index, int32_t value) {
    return ParamRequestFrame(index, value, true);
}

// Day in the lowest byte, then month, then year: 17 March 2024 gives 0x240317. The year must lie
// between 2000 and 2099, as just two digits fit its byte.
int32_t BcdDateRaw(const QDate& date) {
    return int32_t(BcdByte(unsigned(date.day())) | (BcdByte(unsigned(date.month())) << 8) |
                   (BcdByte(unsigned(date.year() - 2000)) << 16));
}

// Seconds sit lowest: 14:05:09 gives 0x140509.
int32_t BcdTimeRaw(const QTime& time) {
    return int32_t(BcdByte(unsigned(time.second())) | (BcdByte(unsigned(time.minute())) << 8) |
                   (BcdByte(unsigned(time.hour())) << 16));
}

CanMessage EncodeClockDate(const QDate& date) {
    return ParamRequestFrame(Param::ClockDate, BcdDateRaw(date), true);
}

CanMessage EncodeClockTime(const QTime& time) {
    return ParamRequestFrame(Param::ClockTime, BcdTimeRaw(time), true);
}

// Sent as an extended frame, unlike the parameter requests. First record 300 and count 16 give 2C
// 01 00 00 10 00 00 00 in hex.
CanMessage EncodeRecordRequest(uint32_t firstRecord, uint16_t count) {
    CanMessage m;
    m.id = Id::RecordRequest;
    m.type = FrameType::Extended;
    m.length = 8;
    PutLe32(m.data, firstRecord);
    m.data[4] = static_cast<uint8_t>(count);
    m.data[5] = static_cast<uint8_t>(count >> 8);
    return m;
}

// Mirrors the layout of ParamRequestFrame; the cast back to signed restores negative values.
ParamReply DecodeParamReply(const CanMessage& m) {
    return {Le16(m.data + 4), static_cast<int32_t>(Le32(m.data))};
}

// Reads day, month, year, then second, minute, hour, and skips byte 3. Nothing is returned for a
// byte that is not BCD or for a date or time that does not exist, such as 31 February.
std::optional<QDateTime> DecodeClockBroadcast(const CanMessage& m) {
    const auto day = BcdValue(m.data[0]);
    const auto month = BcdValue(m.data[1]);
    const auto year = BcdValue(m.data[2]);
    const auto second = BcdValue(m.data[4]);
    const auto minute = BcdValue(m.data[5]);
    const auto hour = BcdValue(m.data[6]);
    if (!day || !month || !year || !second || !minute || !hour) {
        return std::nullopt;
    }
    const QDate date(2000 + *year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    // UTC serves as a zone without daylight saving, so the device's digits stay as sent; in local
    // time an hour skipped in spring could not be represented.
    return QDateTime(date, time, Qt::UTC);
}

DisplayIndicators DecodeDisplayIndicators(const CanMessage& m) {
    return {m.data[0] != 0, m.data[1] != 0, m.data[2] != 0};
}

// Always four characters, each display character followed by its point or a space. With data[1] =
// 0x02, data[2] = '3' and data[3] = '7' the text is "3.7 ".
QString DecodeDisplayDigits(const CanMessage& m) {
    const auto character = [](uint8_t code) {
        // Control codes become spaces so that the text keeps its width.
        return code < 0x20 ? QChar(u' ') : QChar(QLatin1Char(static_cast<char>(code)));
    };
    QString text(4, u' ');
    text[0] = character(m.data[2]);
    text[1] = (m.data[1] & 0x02) ? u'.' : u' ';
    text[2] = character(m.data[3]);
    text[3] = (m.data[1] & 0x01) ? u'.' : u' ';
    return text;
}

bool DecodePulseIndicator(const CanMessage& m) {
    return m.data[0] != 0;
}

HeaterStatus DecodeHeaterStatus(const CanMessage& m) {
    return {Le16(m.data), m.data[2]};
}

GasSensorStatus DecodeGasSensorStatus(const CanMessage& m) {
    return {Le16(m.data), Le16(m.data + 2), Le16(m.data + 4), m.data[6], m.data[7]};
}

// Builds the frames RouteOf sorts as records. The parameter is really a pointer, so the caller
// must provide eight readable bytes; the compiler does not check it.
CanMessage EncodeRecordFrame(uint16_t record, uint8_t piece, const uint8_t bytes[8]) {
    CanMessage m;
    m.id = RecordFrameIdentifier(record, piece);
    m.type = FrameType::Extended;
    m.length = 8;
    for (int i = 0; i < 8; ++i) {
        m.data[i] = bytes[i];
    }
    return m;
}

}  // namespace kv4100
