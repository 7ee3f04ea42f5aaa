/*
 * Translates requested record numbers into log slots and cuts stored bodies into 8-byte CAN
 * frames. A request is resolved number by number into targets, and each target then labels the
 * frames of its body.
 */
#include "sim/RecordBurst.h"

#include <algorithm>

#include "can/Protocol.h"
#include "sim/RecordLog.h"

namespace kv4100 {

RecordTarget ResolveRecordNumber(uint64_t requestNumber) {
    const bool castration = requestNumber >= CastrationRequestBase;
    const LogKind log = castration ? LogKind::Castration : LogKind::Daily;
    const int capacity = castration ? CastrationCapacity : DailyCapacity;
    const uint64_t position = castration ? requestNumber - CastrationRequestBase : requestNumber;
    // Request 105500 is castration position 5500, so slot 1500 of 4000; the frame still carries
    // 5500.
    const int slot = int(position % uint64_t(capacity));
    // The position itself where its 16 bits still name the slot (every request the tool makes);
    // beyond that the slot index, which always does.
    const auto truncated = uint16_t(position & 0xFFFF);
    // Daily position 70000 has slot 1000, but its low 16 bits are 4464, which lead to slot 1464;
    // the frame then carries 1000.
    const bool fits = truncated % capacity == slot;
    return {log, slot, fits ? truncated : uint16_t(slot)};
}

std::vector<RecordTarget> ResolveRecordRequest(uint32_t first, uint16_t count) {
    const int capacity = first >= CastrationRequestBase ? CastrationCapacity : DailyCapacity;
    const int n = std::min<int>(count, capacity);
    std::vector<RecordTarget> targets;
    targets.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Added in 64 bits, so a first number near the 32-bit limit doesn't wrap to 0.
        targets.push_back(ResolveRecordNumber(uint64_t(first) + uint64_t(i)));
    }
    return targets;
}

std::vector<CanMessage> RecordPieces(const RecordTarget& target, std::span<const uint8_t> body) {
    const uint8_t firstPiece = target.log == LogKind::Daily ? 1 : 5;
    const size_t pieces = body.size() / 8;
    std::vector<CanMessage> frames;
    frames.reserve(pieces);
    for (size_t p = 0; p < pieces; ++p) {
        frames.push_back(
            EncodeRecordFrame(target.frameNumber, uint8_t(firstPiece + p), body.data() + 8 * p));
    }
    return frames;
}

}  // namespace kv4100
