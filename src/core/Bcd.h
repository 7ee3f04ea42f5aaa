#pragma once

#include <cstdint>
#include <optional>

namespace kv4100 {

// Packed BCD: tens in the high nibble, units in the low nibble (59 is 0x59). A value of 100 or
// more keeps only its last two decimal digits.
constexpr uint8_t BcdByte(unsigned v) {
    return static_cast<uint8_t>((((v / 10) % 10) << 4) | (v % 10));
}

// The value of a packed-BCD byte, or nothing when a nibble is above 9.
constexpr std::optional<int> BcdValue(uint8_t b) {
    const int high = b >> 4;
    const int low = b & 0x0F;
    if (high > 9 || low > 9) {
        return std::nullopt;
    }
    return high * 10 + low;
}

}  // namespace kv4100
