#pragma once

#include <chrono>
#include <cstdint>

namespace kv4100 {

// The heater board: warms the gas from room temperature to its set point with a two-point
// control and runs the start phase (first reach the temperature, then wait the switch-on delay)
// before the machine may gas.
class HeaterModel {
  public:
    static constexpr double RoomCelsius = 21.5;

    // setPointTenths: parameter 8; startDelaySeconds: parameter 19.
    void Step(std::chrono::milliseconds dt, int setPointTenths, int startDelaySeconds);

    uint16_t TemperatureTenths() const;
    uint8_t Flags() const;  // bit 0 heating, 1 IO, 2 start phase running, 3 / 4 its two stages
    bool Heating() const { return heating_; }
    bool StartPhaseDone() const { return phase_ == Phase::Done; }

  private:
    enum class Phase { Temperature, Delay, Done };

    double celsius_ = RoomCelsius;
    bool heating_ = true;
    Phase phase_ = Phase::Temperature;
    std::chrono::milliseconds delayed_{0};
};

}  // namespace kv4100
