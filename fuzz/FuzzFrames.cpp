/*
 * Turns fuzzer input into CAN frames, singly or as the answer to a log download. The log functions
 * build one record body from the input, then send it for slot after slot with the number counted
 * up, so that a few bytes of input can yield thousands of frames. The two kinds of log differ in
 * ring size, pieces per record and piece numbers.
 */
#include "FuzzFrames.h"

#include <algorithm>
#include <array>

#include "ScriptedAdapter.h"
#include "can/Protocol.h"
#include "records/Crc8.h"

namespace kv4100 {
namespace {

// Identifiers the tool gives a meaning to, so that the fuzzer reaches the handlers quickly.
constexpr std::array<uint32_t, 34> KnownIds = {0x000,
                                               0x00F,
                                               0x010,
                                               0x011,
                                               0x012,
                                               0x013,
                                               0x020,
                                               0x021,
                                               0x022,
                                               0x023,
                                               0x101,
                                               0x102,
                                               0x103,
                                               0x104,
                                               0x110,
                                               0x200,
                                               0x201,
                                               0x202,
                                               0x203,
                                               0x204,
                                               0x205,
                                               0x206,
                                               0x207,
                                               0x210,
                                               0x211,
                                               0x212,
                                               0x213,
                                               Id::RecordRequest,
                                               Id::RecordFrameBase,
                                               Id::RecordFrameEnd - 1,
                                               Id::RecordFrameEnd,
                                               0x01000003,
                                               0x01000004,
                                               0xFFFFFFFF};

// Picks one of four sources: any 32-bit value, a known identifier, a record frame with any 16-bit
// record and a piece from 0 to 15, or the range from RecordFrameBase to 0x200 above it.
uint32_t ChooseIdentifier(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in.ConsumeIntegral<uint32_t>();
        case 1:
            return in.PickValueInArray(KnownIds);
        case 2: {
            const auto record = in.ConsumeIntegral<uint16_t>();
            return RecordFrameIdentifier(record, in.ConsumeIntegralInRange<uint8_t>(0, 15));
        }
        default:
            return Id::RecordFrameBase + in.ConsumeIntegralInRange<uint32_t>(0, 0x200);
    }
}

}  // namespace

CanMessage ChooseFrame(FuzzedDataProvider& in) {
    CanMessage m;
    m.id = ChooseIdentifier(in);
    m.type = in.ConsumeIntegral<uint8_t>();
    m.length = in.ConsumeBool() ? 8 : in.ConsumeIntegral<uint8_t>();  // also beyond 8
    for (uint8_t& b : m.data) {
        b = in.ConsumeIntegral<uint8_t>();
    }
    return m;
}

CanMessage ParamReplyFrame(uint16_t index, int32_t value) {
    // Both fields go out low byte first: value 1500, which is 0x5DC, becomes DC 05 00 00, and
    // index 28 becomes 1C 00.
    return Frame(Id::ParamReply, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                  uint8_t(value >> 24), uint8_t(index), uint8_t(index >> 8), 0, 0});
}

CanMessage ChooseParamReply(FuzzedDataProvider& in) {
    const auto index = in.ConsumeIntegralInRange<uint16_t>(0, 70);
    return ParamReplyFrame(index, in.ConsumeIntegral<int32_t>());
}

void SendWholeLog(FuzzedDataProvider& in, bool castration, bool plausible, const FrameSink& send) {
    SendPartOfLog(in, castration, 0, castration ? 4000 : 1500, plausible, send);
}

void SendPartOfLog(FuzzedDataProvider& in, bool castration, int first, int count, bool plausible,
                   const FrameSink& send) {
    const int pieces = castration ? 3 : 2;
    const int records = castration ? 4000 : 1500;
    const uint8_t firstPiece = castration ? 5 : 1;
    std::array<uint8_t, 24> body{};
    // ConsumeBytes returns fewer bytes when the input runs short; the rest of body stays zero from
    // its initialisation.
    const auto bytes = in.ConsumeBytes<uint8_t>(size_t(pieces * 8));
    std::copy(bytes.begin(), bytes.end(), body.begin());
    const bool sealed = plausible || in.ConsumeBool();
    if (plausible) {
        // Puts the tens in the high and the units in the low four bits, so 28 becomes 0x28.
        const auto bcd = [](int v) { return uint8_t((v / 10) << 4 | v % 10); };
        // Clearing the top three bits keeps the first number at or below 0x1FFFFFFF, so counting
        // up through a whole ring stays clear of the sign bit.
        body[3] &= 0x1F;
        // Days stop at 28 so that the date exists in every month: a byte of 55 leaves 27, gives
        // day 28 and is stored as 0x28.
        body[4] = bcd(1 + body[4] % 28);
        body[5] = bcd(1 + body[5] % 12);
        body[6] = bcd(body[6] % 100);
        if (castration) {
            body[8] = bcd(body[8] % 60);
            body[9] = bcd(body[9] % 60);
            body[10] = bcd(body[10] % 24);
        }
    }
    const int32_t firstNumber = int32_t(body[0] | body[1] << 8 | body[2] << 16 | body[3] << 24);
    for (int i = 0; i < count; ++i) {
        // Slots wrap at the ring's end while the number keeps counting: in a ring of 4000, first
        // 3998 and count 4 fill slots 3998, 3999, 0 and 1.
        const int slot = (first + i) % records;
        const auto number = uint32_t(firstNumber) + uint32_t(i);
        for (int b = 0; b < 4; ++b) {
            body[size_t(b)] = uint8_t(number >> (8 * b));
        }
        if (sealed) {
            // The last byte seals the bytes before it, 23 or 15 of them, and is computed anew for
            // each record because the number has changed.
            body[size_t(pieces * 8 - 1)] = Crc8(body.data(), size_t(pieces * 8 - 1));
        }
        for (int p = 0; p < pieces; ++p) {
            CanMessage m =
                EncodeRecordFrame(uint16_t(slot), uint8_t(firstPiece + p), body.data() + p * 8);
            m.type = FrameType::Extended;
            send(m);
        }
    }
}

// Splits records and wraps slots as SendPartOfLog does, but sets no number or CRC, since an erased
// slot holds 0xFF in every byte.
void SendEmptySlots(bool castration, int first, int count, const FrameSink& send) {
    const int pieces = castration ? 3 : 2;
    const int records = castration ? 4000 : 1500;
    const uint8_t firstPiece = castration ? 5 : 1;
    std::array<uint8_t, 8> erased;
    erased.fill(0xFF);
    for (int i = 0; i < count; ++i) {
        for (int p = 0; p < pieces; ++p) {
            CanMessage m = EncodeRecordFrame(uint16_t((first + i) % records),
                                             uint8_t(firstPiece + p), erased.data());
            m.type = FrameType::Extended;
            send(m);
        }
    }
}

}  // namespace kv4100
