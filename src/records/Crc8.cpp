/*
 * Computes the checksum byte by byte from a table built at compile time.
 */
#include "records/Crc8.h"

#include <array>

namespace kv4100 {
namespace {

constexpr std::array<uint8_t, 256> MakeTable() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            // For entry 1, seven shifts give 0x80; the eighth drops that bit and leaves 0x07.
            crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ 0x07)
                               : static_cast<uint8_t>(crc << 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr auto Table = MakeTable();
static_assert(Table[1] == 0x07 && Table[2] == 0x0E && Table[3] == 0x09 && Table[7] == 0x15);

}  // namespace

uint8_t Crc8(const uint8_t* bytes, std::size_t count) {
    // With a count of 0 this value is returned unchanged.
    uint8_t crc = 0x4A;
    for (std::size_t i = 0; i < count; ++i) {
        crc = Table[crc ^ bytes[i]];
    }
    return crc;
}

}  // namespace kv4100
