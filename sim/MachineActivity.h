#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "sim/SimRandom.h"

namespace kv4100 {

// The work at the machine: now and then a piglet is put into one of the three chambers and
// gassed; when the gassing ends the castration counts.
class MachineActivity {
  public:
    struct Castration {
        uint8_t channel;  // 1 left, 2 right, 3 middle
        uint16_t gassingTenths;
        uint16_t insertedTenths;
    };

    // meanPause zero: nobody works at the machine.
    MachineActivity(std::chrono::milliseconds meanPause, uint64_t seed);

    // Moves on by dt; a castration starts only while the machine is ready. Gives the castration
    // that has just ended, if one did.
    std::optional<Castration> Step(std::chrono::milliseconds dt, bool ready);

    bool Gassing() const { return gassing_; }
    uint8_t Channel() const { return channel_; }
    int RemainingTenths() const;

  private:
    std::chrono::milliseconds NextPause();

    std::chrono::milliseconds meanPause_;
    SimRandom random_;
    bool gassing_ = false;
    uint8_t channel_ = 0;
    std::chrono::milliseconds left_;  // of the pause or the gassing
    std::chrono::milliseconds gassingTotal_{0};
};

}  // namespace kv4100
