#pragma once

namespace kv4100::Param {

// The main board's parameters whose meaning the tool or the simulated device relies on, by their
// index in its table of 64.
inline constexpr int FirstPieceCounter = 0;  // the piece counters are parameters 0 to 7
inline constexpr int PieceCounterCount = 8;
inline constexpr int PieceCounterTotal = 0;     // every castration
inline constexpr int PieceCounterChannel1 = 1;  // 1 to 3: per chamber
inline constexpr int PieceCounterSinceService = 4;
inline constexpr int HeaterSetPoint = 8;
inline constexpr int GasThreshold = 9;
inline constexpr int FanOverrun = 12;
inline constexpr int StartDelay = 19;
inline constexpr int ClockSetDate = 21;  // when the clock was last set
inline constexpr int ClockSetTime = 22;
inline constexpr int ServiceDate = 24;
inline constexpr int ServiceCounter = 25;  // the piece count at which the next service is due
inline constexpr int NewestDailyDate = 27;
inline constexpr int NewestDailyRecord = 28;  // the number of the newest daily record
inline constexpr int SerialNumber = 31;
inline constexpr int ClockDate = 58;
inline constexpr int ClockTime = 59;

inline constexpr bool IsPieceCounter(int index) {
    return index >= FirstPieceCounter && index < FirstPieceCounter + PieceCounterCount;
}

}  // namespace kv4100::Param
