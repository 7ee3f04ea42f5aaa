/*
 * Builds the CAN frames the benchmarks replay, in memory and ahead of the timed loops. One
 * function encodes synthetic records into frame pieces, with values derived from the slot alone so
 * each call yields the same log; the other polls a simulated device on a made-up clock, without
 * waiting.
 */
#include "BenchFrames.h"

#include "sim/RecordBodies.h"
#include "sim/RecordBurst.h"
#include "sim/SimDevice.h"

namespace kv4100 {

std::vector<CanMessage> CastrationBurst() {
    constexpr int Records = 4000;
    const QDateTime firstDay(QDate(2024, 1, 8), QTime(6, 30));
    std::vector<CanMessage> frames;
    frames.reserve(Records * 3);
    for (const RecordTarget& target : ResolveRecordRequest(CastrationRequestBase + 1, Records)) {
        const int slot = target.slot;
        CastrationEntry entry;
        entry.number = 6000 + slot;
        // Entries lie 317 s apart: slot 100 comes 31,700 s after 06:30, at 15:18:20 the same day.
        entry.when = firstDay.addSecs(qint64(slot) * 317);
        entry.gassingTenths = uint16_t(200 + slot % 90);
        entry.insertedTenths = uint16_t(260 + slot % 130);
        entry.channel = uint8_t(1 + slot % 3);
        entry.gas = {uint16_t(1800 + slot % 400), 2500, uint16_t(1200 + slot % 50), 7, 0xC3};
        const CastrationBody body = EncodeCastrationBody(entry);
        for (const CanMessage& piece : RecordPieces(target, body)) {
            frames.push_back(piece);
        }
    }
    return frames;
}

std::vector<CanMessage> StatusTraffic(int seconds) {
    SimOptions options;
    options.fullSpeed = true;
    const MonoTime start{};
    SimDevice device(options, QDateTime(QDate(2024, 3, 7), QTime(9, 0)), start);
    std::vector<CanMessage> frames;
    CanMessage m;
    for (int ms = 0; ms <= seconds * 1000; ++ms) {
        // Drains what is due at this millisecond before time moves on; 60 seconds make 60,001
        // steps, as the end counts too.
        while (device.Pop(m, start + std::chrono::milliseconds(ms))) {
            frames.push_back(m);
        }
    }
    return frames;
}

}  // namespace kv4100
