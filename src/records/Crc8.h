#pragma once

#include <cstddef>
#include <cstdint>

namespace kv4100 {

// CRC-8 of the device's record bodies: polynomial 0x07, MSB first, initial value 0x4A, no final
// XOR. "abc" gives 0x5E, "123456789" gives 0xDD.
uint8_t Crc8(const uint8_t* bytes, std::size_t count);

}  // namespace kv4100
