#pragma once

#include <chrono>

#include "can/CanMessage.h"

namespace kv4100 {

inline constexpr int BusBitRate = 250000;

// Bits one frame occupies on the wire: the frame itself (47 bits around the data of a standard
// frame, 67 of an extended one) plus an average of one stuff bit in eight.
int FrameBits(const CanMessage& m);

// Time one frame occupies a 250 kbit/s bus: about 0.5 ms standard, 0.6 ms extended with 8 bytes.
std::chrono::microseconds WireTime(const CanMessage& m);

}  // namespace kv4100
