/*
 * Keeps all slots of a ring log in one byte vector, slot after slot, and finds them by
 * multiplication.
 */
#include "sim/RecordLog.h"

#include <algorithm>

namespace kv4100 {

RecordLog::RecordLog(int capacity, int bodySize)
    : capacity_(capacity), bodySize_(bodySize), bytes_(size_t(capacity * bodySize), 0xFF) {}

// The number must not be negative, as % keeps the sign. A short body leaves the slot's remaining
// bytes as they were.
void RecordLog::Write(int64_t number, std::span<const uint8_t> body) {
    auto slot = MutableSlot(int(number % capacity_));
    std::copy_n(body.begin(), std::min(body.size(), slot.size()), slot.begin());
}

std::span<const uint8_t> RecordLog::Slot(int slot) const {
    return {bytes_.data() + size_t(slot * bodySize_), size_t(bodySize_)};
}

std::span<uint8_t> RecordLog::MutableSlot(int slot) {
    return {bytes_.data() + size_t(slot * bodySize_), size_t(bodySize_)};
}

}  // namespace kv4100
