#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kv4100 {

// One ring store of the main board's flash: record number k lives in slot k mod capacity, so
// the newest records overwrite the oldest. Slots never written read as erased memory (0xFF).
class RecordLog {
  public:
    RecordLog(int capacity, int bodySize);

    int Capacity() const { return capacity_; }
    int BodySize() const { return bodySize_; }

    void Write(int64_t number, std::span<const uint8_t> body);
    std::span<const uint8_t> Slot(int slot) const;
    std::span<uint8_t> MutableSlot(int slot);

  private:
    int capacity_;
    int bodySize_;
    std::vector<uint8_t> bytes_;
};

inline constexpr int DailyCapacity = 1500;
inline constexpr int CastrationCapacity = 4000;

}  // namespace kv4100
