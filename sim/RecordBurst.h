#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "can/CanMessage.h"

namespace kv4100 {

enum class LogKind { Daily, Castration };

// Request numbers from 100000 up address the castration log (100000 + position), all below
// address the daily log.
inline constexpr uint32_t CastrationRequestBase = 100000;

// Where one requested record number leads: the log, its slot, and the 16-bit record number the
// frames carry. The tool files a record under (frame number mod capacity), so the frame number is
// always one that files it back into the slot it came from.
struct RecordTarget {
    LogKind log;
    int slot;
    uint16_t frameNumber;
};
RecordTarget ResolveRecordNumber(uint64_t requestNumber);

// The records of one RecordRequest in the order the main board sends them; a count beyond the
// log's capacity is cut to the capacity (the ring holds no more).
std::vector<RecordTarget> ResolveRecordRequest(uint32_t first, uint16_t count);

// The pieces of one record, in order: 1, 2 for a daily record, 5, 6, 7 for a castration record.
std::vector<CanMessage> RecordPieces(const RecordTarget& target, std::span<const uint8_t> body);

}  // namespace kv4100
