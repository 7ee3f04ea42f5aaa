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

}  // namespace kv4100
