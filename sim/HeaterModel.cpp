/*
 * Each Step updates the temperature, then the heater switch, then the start phase, so both
 * decisions see the new temperature.
 */
#include "sim/HeaterModel.h"

#include <algorithm>
#include <cmath>

namespace kv4100 {
namespace {

constexpr double HeatingPerSecond = 0.35;  // full power, about a minute to working temperature
constexpr double LossPerSecond = 0.004;    // share of the difference to the room lost per second
constexpr double SwitchOnBelow = 0.3;
constexpr double SwitchOffAbove = 0.2;

}  // namespace

void HeaterModel::Step(std::chrono::milliseconds dt, int setPointTenths, int startDelaySeconds) {
    const double seconds = std::chrono::duration<double>(dt).count();
    const double setPoint = setPointTenths / 10.0;
    if (heating_) {
        celsius_ += HeatingPerSecond * seconds;
    }
    celsius_ -= (celsius_ - RoomCelsius) * LossPerSecond * seconds;
    // Between the two thresholds the heater keeps its state: a set point of 38.0 switches off at
    // 38.2 and on again below 37.7.
    if (celsius_ >= setPoint + SwitchOffAbove) {
        heating_ = false;
    } else if (celsius_ < setPoint - SwitchOnBelow) {
        heating_ = true;
    }

    // The phase only moves forward; cooling down later does not restart it.
    if (phase_ == Phase::Temperature && celsius_ >= setPoint) {
        phase_ = Phase::Delay;
    }
    // No else here: the step that reaches the set point already counts towards the delay, so a
    // zero delay ends at once.
    if (phase_ == Phase::Delay) {
        delayed_ += dt;
        if (delayed_ >= std::chrono::seconds(std::max(startDelaySeconds, 0))) {
            phase_ = Phase::Done;
        }
    }
}

uint16_t HeaterModel::TemperatureTenths() const {
    return uint16_t(std::clamp(std::lround(celsius_ * 10), 0L, 65535L));
}

// Heating up gives 0x0F, waiting out the delay 0x16 or 0x17, and afterwards 0x02 or 0x03.
uint8_t HeaterModel::Flags() const {
    uint8_t f = 0x02;  // IO: the heater reports itself healthy
    if (heating_) {
        f |= 0x01;
    }
    if (phase_ != Phase::Done) {
        f |= 0x04;
    }
    if (phase_ == Phase::Temperature) {
        f |= 0x08;
    }
    if (phase_ == Phase::Delay) {
        f |= 0x10;
    }
    return f;
}

}  // namespace kv4100
