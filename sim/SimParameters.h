#pragma once

#include <QDateTime>
#include <array>
#include <cstdint>

#include "can/Protocol.h"
#include "sim/MachineHistory.h"

namespace kv4100 {

// The main board's 64 stored parameter values. Rows the machine measures itself (temperatures,
// sensor readings, states, the clock) are filled in by the device when it answers; the stored
// value of such a row is only its fallback.
class SimParameters {
  public:
    static constexpr int SerialNumber = 41007;

    SimParameters(const MachineHistory& history, const QDateTime& now,
                  int32_t serialNumber = SerialNumber);

    int32_t Get(int index) const { return values_[size_t(index)]; }
    // The device's own bookkeeping (counters, newest record, clock-set stamp).
    void Set(int index, int32_t raw) { values_[size_t(index)] = raw; }

    // The rows a write from the service tool may change: settings, service data, the log's
    // newest-record fields, serial number.
    static bool Writable(int index);

  private:
    std::array<int32_t, ParamCount> values_{};
};

// Indices the device itself keeps up to date.
namespace Param {
inline constexpr int PieceCounterTotal = 0;     // every castration
inline constexpr int PieceCounterChannel1 = 1;  // 1 to 3: per chamber
inline constexpr int PieceCounterSinceService = 4;
inline constexpr int HeaterSetPoint = 8;
inline constexpr int GasThreshold = 9;
inline constexpr int FanOverrun = 12;
inline constexpr int StartDelay = 19;
inline constexpr int ClockSetDate = 21;
inline constexpr int ClockSetTime = 22;
inline constexpr int NewestDailyDate = 27;
inline constexpr int NewestDailyNumber = 28;
}  // namespace Param

}  // namespace kv4100
