#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "can/CanMessage.h"
#include "can/ParamIndex.h"

namespace kv4100 {

// The four boards of the Kestrivon4100, in the order the top bar shows them.
enum class Node { MainBoard = 0, DisplayNode = 1, HeaterNode = 2, GasSensorNode = 3 };
inline constexpr int NodeCount = 4;

namespace Id {
inline constexpr uint32_t ParamRequest = 0x102;
inline constexpr uint32_t ParamReply = 0x103;
inline constexpr uint32_t ClockBroadcast = 0x104;
inline constexpr uint32_t DisplayIndicators = 0x200;
inline constexpr uint32_t DisplayDigitsMiddle = 0x202;
inline constexpr uint32_t DisplayDigitsLeft = 0x204;
inline constexpr uint32_t DisplayDigitsRight = 0x206;
inline constexpr uint32_t PulseIndicator = 0x210;
inline constexpr uint32_t HeaterStatus = 0x021;
inline constexpr uint32_t GasSensorStatus = 0x011;
inline constexpr uint32_t RecordRequest = 0x02000000;
inline constexpr uint32_t RecordFrameBase = 0x01000000;
inline constexpr uint32_t RecordFrameEnd = 0x010FFFF8;  // first identifier past the record range
}  // namespace Id

inline constexpr uint16_t ReadAllIndex = 0xFFFF;
inline constexpr int ParamCount = 64;

// The board whose traffic an identifier proves alive; nothing for the clock broadcast, the
// record frames and every identifier outside the node table.
std::optional<Node> NodeOfIdentifier(uint32_t id);

// Which handler a received frame goes to; chosen by the identifier alone.
enum class Route {
    Ignored,
    ParamReply,
    ClockBroadcast,
    DisplayIndicators,
    DisplayDigits,
    PulseIndicator,
    HeaterStatus,
    GasSensorStatus,
    DailyRecordFrame,
    CastrationRecordFrame,
};
Route RouteOf(uint32_t id);

// Data bytes a handler reads. A shorter frame still proves its node alive, but its payload is
// not used, so no byte of an earlier frame can leak into a value.
int PayloadBytesNeeded(Route route);
inline bool HasPayloadFor(const CanMessage& m, Route route) {
    return m.length >= PayloadBytesNeeded(route);
}

// 0x00YYMMDD and 0x00HHMMSS in packed BCD: the raw layout of date and time parameters.
int32_t BcdDateRaw(const QDate& date);
int32_t BcdTimeRaw(const QTime& time);

// --- frames the tool sends ---------------------------------------------------------------
CanMessage EncodeParamRead(uint16_t index);  // ReadAllIndex asks for all 64
CanMessage EncodeParamWrite(uint16_t index, int32_t value);
CanMessage EncodeClockDate(const QDate& date);  // write of the clock's date
CanMessage EncodeClockTime(const QTime& time);  // write of the clock's time
CanMessage EncodeRecordRequest(uint32_t firstRecord, uint16_t count);

// --- frames the tool reads (the caller has checked HasPayloadFor) --------------------------
struct ParamReply {
    uint16_t index;  // above 63: to be ignored
    int32_t raw;
};
ParamReply DecodeParamReply(const CanMessage& m);

// Nothing when a byte is not packed BCD or the fields name no real date or time. The device's
// clock knows no time zone: its digits are held in UTC, so that no daylight-saving rule of this
// PC moves or drops them (02:30 on the night the clocks go forward is a real device time).
std::optional<QDateTime> DecodeClockBroadcast(const CanMessage& m);

struct DisplayIndicators {
    bool heaterLamp;
    bool gasRed;
    bool gasGreen;
};
DisplayIndicators DecodeDisplayIndicators(const CanMessage& m);

// Four characters: first character, its point, second character, its point.
QString DecodeDisplayDigits(const CanMessage& m);

bool DecodePulseIndicator(const CanMessage& m);

struct HeaterStatus {
    uint16_t tenthsCelsius;
    uint8_t flags;  // bit 0 Heizen, 1 IO, 2 Startphase komplett (inverted lamp), 3, 4 Startphase
};
HeaterStatus DecodeHeaterStatus(const CanMessage& m);

struct GasSensorStatus {
    uint16_t sensorMilliVolt;
    uint16_t referenceMilliVolt;
    uint16_t currentTenthsMilliAmp;
    uint8_t sensorId;
    uint8_t flags;
};
GasSensorStatus DecodeGasSensorStatus(const CanMessage& m);

// A record frame's identifier: 0x01000000 + record × 16 + piece.
struct RecordFrameId {
    uint16_t record;
    uint8_t piece;
};
inline constexpr uint32_t RecordFrameIdentifier(uint16_t record, uint8_t piece) {
    return Id::RecordFrameBase + uint32_t(record) * 16u + piece;
}
inline constexpr RecordFrameId SplitRecordFrameIdentifier(uint32_t id) {
    return {static_cast<uint16_t>((id >> 4) & 0xFFFF), static_cast<uint8_t>(id & 0xF)};
}
CanMessage EncodeRecordFrame(uint16_t record, uint8_t piece, const uint8_t bytes[8]);

}  // namespace kv4100
