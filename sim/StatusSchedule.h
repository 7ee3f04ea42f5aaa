#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "can/Protocol.h"

namespace kv4100 {

// One frame a board sends on its own, again and again.
struct PeriodicFrame {
    uint32_t id;
    Node sender;
    std::chrono::milliseconds period;
    std::chrono::milliseconds phase;  // offset of the first sending, so boards don't all collide
};

// Every identifier of the node table plus the clock broadcast, at the boards' rates.
std::span<const PeriodicFrame> StatusSchedule();

}  // namespace kv4100
