/*
 * Estimates how long a CAN frame keeps the bus busy.
 */
#include "sim/WireTiming.h"

namespace kv4100 {

int FrameBits(const CanMessage& m) {
    const int length = m.length > 8 ? 8 : m.length;
    const int raw = (m.type & FrameType::Extended ? 67 : 47) + 8 * length;
    // Standard frame, 8 bytes: 111 + 13 = 124 bits, 496 µs.
    return raw + raw / 8;
}

std::chrono::microseconds WireTime(const CanMessage& m) {
    return std::chrono::microseconds(FrameBits(m) * 1000000LL / BusBitRate);
}

}  // namespace kv4100
