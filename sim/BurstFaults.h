#pragma once

#include <vector>

#include "can/CanMessage.h"
#include "sim/SimOptions.h"
#include "sim/SimRandom.h"

namespace kv4100 {

// The transmission faults of the simulated machine, each drawn from its own seeded stream so
// that the same seed brings the same faults in the same places.
class BurstFaults {
  public:
    explicit BurstFaults(const SimOptions& options);

    // Turns the pieces of one record into what actually goes out: a flipped body bit (CRC no
    // longer fits), pieces in another order, doubled pieces, lost pieces.
    std::vector<CanMessage> Apply(std::vector<CanMessage> pieces);

    bool LoseReply() { return replyLoss_.Chance(options_.loss); }
    bool LoseStatus() { return statusLoss_.Chance(options_.statusLoss); }

  private:
    SimOptions options_;
    SimRandom crc_;
    SimRandom reorder_;
    SimRandom dup_;
    SimRandom loss_;
    SimRandom replyLoss_;
    SimRandom statusLoss_;
};

}  // namespace kv4100
