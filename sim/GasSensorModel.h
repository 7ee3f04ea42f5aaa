#pragma once

#include <chrono>

#include "sim/RecordBodies.h"
#include "sim/SimRandom.h"

namespace kv4100 {

// The gas sensor board: after switch-on its heated cell warms up (voltage and heater current
// climb, the warm-up bit is set), then it reports a steady baseline that rises while gas flows.
class GasSensorModel {
  public:
    static constexpr uint8_t SensorId = 7;
    static constexpr uint16_t BaselineMilliVolt = 1950;

    explicit GasSensorModel(uint64_t seed) : noise_(seed, 20) {}

    void Step(std::chrono::milliseconds dt, bool gasFlowing);

    GasSnapshot Snapshot() const { return snapshot_; }
    bool WarmingUp() const { return warmed_ < WarmUp; }

  private:
    static constexpr std::chrono::milliseconds WarmUp{45000};

    SimRandom noise_;
    std::chrono::milliseconds warmed_{0};
    double milliVolt_ = 300;
    double currentTenths_ = 0;
    GasSnapshot snapshot_{300, 2500, 0, SensorId, 0xC1};
};

}  // namespace kv4100
