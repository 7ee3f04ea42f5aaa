#include "sim/GasSensorModel.h"

#include <algorithm>
#include <cmath>

namespace kv4100 {
namespace {

constexpr double HeaterCurrentTenths = 1300;  // 130.0 mA once warm
constexpr double GasRiseMilliVolt = 650;
constexpr double SettlePerSecond = 0.12;  // share of the way to the target covered per second

}  // namespace

void GasSensorModel::Step(std::chrono::milliseconds dt, bool gasFlowing) {
    const double seconds = std::chrono::duration<double>(dt).count();
    warmed_ = std::min(warmed_ + dt, WarmUp);
    const double settle = 1 - std::exp(-SettlePerSecond * seconds);
    const double target = BaselineMilliVolt + (gasFlowing && !WarmingUp() ? GasRiseMilliVolt : 0);
    milliVolt_ += (target - milliVolt_) * settle;
    currentTenths_ += (HeaterCurrentTenths - currentTenths_) * settle;

    auto reading = [](double v, int noise) {
        return uint16_t(std::clamp(std::lround(v) + noise, 0L, 65535L));
    };
    snapshot_.sensorMilliVolt = reading(milliVolt_, noise_.Between(-4, 4));
    snapshot_.referenceMilliVolt = reading(2500, noise_.Between(-2, 2));
    snapshot_.currentTenthsMilliAmp = reading(currentTenths_, noise_.Between(-3, 3));
    snapshot_.sensorId = SensorId;
    // Sensor on and filter in always; IO once warm, the warm-up bit until then.
    snapshot_.flags = uint8_t(0x81 | (WarmingUp() ? 0x40 : 0x02));
}

}  // namespace kv4100
