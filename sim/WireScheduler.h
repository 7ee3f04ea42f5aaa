#pragma once

#include <array>
#include <deque>
#include <optional>

#include "can/CanMessage.h"
#include "core/Clock.h"

namespace kv4100 {

struct TimedFrame {
    CanMessage frame;
    MonoTime doneAt;  // the moment its last bit has left the wire
};

// The shared bus: frames wait in their sender's queue until the bus is free, then occupy it for
// their wire time. Each board sends its own queue in order; when several boards wait, the lowest
// identifier wins as in CAN arbitration. The main board's record bursts come from a background
// queue that the firmware feeds to the controller only when no status frame waits, so status
// traffic keeps flowing (and the boards keep looking alive) during a long download; a main
// board with one transmit queue puts its bursts into its own lane instead.
class WireScheduler {
  public:
    static constexpr int StatusLanes = 4;  // one per board, indexed like Node
    static constexpr int BurstLane = StatusLanes;

    explicit WireScheduler(bool fullSpeed) : fullSpeed_(fullSpeed) {}

    void Enqueue(int lane, const CanMessage& frame, MonoTime ready);
    // Forgets the frames of a lane that have not reached the wire.
    void DropWaiting(int lane);
    // Puts on the wire every frame whose transmission starts by now, in arbitration order.
    void RunUntil(MonoTime now);
    // The next frame completed by now, in wire order.
    std::optional<TimedFrame> PopDone(MonoTime now);
    // When the next frame on the wire completes, if one is on it.
    std::optional<MonoTime> NextDone() const;
    bool Idle() const;

  private:
    struct Waiting {
        CanMessage frame;
        MonoTime ready;
    };
    bool fullSpeed_;
    std::array<std::deque<Waiting>, StatusLanes + 1> lanes_;
    std::deque<TimedFrame> onWire_;
    MonoTime busFreeAt_{};
};

}  // namespace kv4100
