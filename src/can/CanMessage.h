#pragma once

#include <cstddef>
#include <cstdint>

namespace kv4100 {

// One CAN frame as the adapter library exchanges it. The layout is the library's own message
// record (16 bytes, 4-byte aligned), so a driver can hand a pointer to it straight through.
struct CanMessage {
    uint32_t id = 0;     // right-aligned: 11 bits standard, 29 bits extended
    uint8_t type = 0;    // FrameType
    uint8_t length = 0;  // 0 to 8
    uint8_t data[8] = {};
};

static_assert(sizeof(CanMessage) == 16);
static_assert(alignof(CanMessage) == 4);
static_assert(offsetof(CanMessage, type) == 4);
static_assert(offsetof(CanMessage, length) == 5);
static_assert(offsetof(CanMessage, data) == 6);

namespace FrameType {
inline constexpr uint8_t Standard = 0x00;
inline constexpr uint8_t Remote = 0x01;
inline constexpr uint8_t Extended = 0x02;
inline constexpr uint8_t Status = 0x80;
}  // namespace FrameType

}  // namespace kv4100
