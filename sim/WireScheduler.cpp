/*
 * Turns queued frames into a timed sequence on one simulated bus. Enqueue fills the lanes,
 * RunUntil moves frames to onWire_ with their completion time, and PopDone hands them out once
 * that time has come, so RunUntil(now) has to run before PopDone(now).
 */
#include "sim/WireScheduler.h"

#include <algorithm>

#include "sim/WireTiming.h"

namespace kv4100 {
namespace {

// The lowest key wins. Bit 32 lies above a 29-bit identifier and bit 40 above that, so a burst
// frame yields to every other lane's.
uint64_t ArbitrationKey(int lane, const CanMessage& m) {
    const uint64_t burst = lane == WireScheduler::BurstLane ? 1ull << 40 : 0;
    const uint64_t extended = (m.type & FrameType::Extended) ? 1ull << 32 : 0;
    return burst | extended | m.id;
}

}  // namespace

void WireScheduler::Enqueue(int lane, const CanMessage& frame, MonoTime ready) {
    lanes_[size_t(lane)].push_back({frame, ready});
}

void WireScheduler::DropWaiting(int lane) {
    lanes_[size_t(lane)].clear();
}

void WireScheduler::RunUntil(MonoTime now) {
    for (;;) {
        std::optional<MonoTime> firstReady;
        for (const auto& lane : lanes_) {
            if (!lane.empty() && (!firstReady || lane.front().ready < *firstReady)) {
                firstReady = lane.front().ready;
            }
        }
        if (!firstReady) {
            return;
        }
        // Frames ready at 8 and 9 ms compete with each other if the bus is busy until 10 ms.
        const MonoTime start = std::max(busFreeAt_, *firstReady);
        if (start > now) {
            return;
        }
        int winner = -1;
        for (int i = 0; i < int(lanes_.size()); ++i) {
            const auto& lane = lanes_[size_t(i)];
            if (lane.empty() || lane.front().ready > start) {
                continue;
            }
            // The strict comparison leaves a tie to the lower lane.
            if (winner < 0 || ArbitrationKey(i, lane.front().frame) <
                                  ArbitrationKey(winner, lanes_[size_t(winner)].front().frame)) {
                winner = i;
            }
        }
        auto& lane = lanes_[size_t(winner)];
        const CanMessage frame = lane.front().frame;
        lane.pop_front();
        busFreeAt_ = fullSpeed_ ? start : start + WireTime(frame);
        // busFreeAt_ does not go backwards, so onWire_ stays sorted by doneAt and PopDone need
        // look just at the front.
        onWire_.push_back({frame, busFreeAt_});
    }
}

std::optional<TimedFrame> WireScheduler::PopDone(MonoTime now) {
    if (onWire_.empty() || onWire_.front().doneAt > now) {
        return std::nullopt;
    }
    TimedFrame f = onWire_.front();
    onWire_.pop_front();
    return f;
}

std::optional<MonoTime> WireScheduler::NextDone() const {
    if (onWire_.empty()) {
        return std::nullopt;
    }
    return onWire_.front().doneAt;
}

bool WireScheduler::Idle() const {
    return onWire_.empty() &&
           std::all_of(lanes_.begin(), lanes_.end(), [](const auto& l) { return l.empty(); });
}

}  // namespace kv4100
