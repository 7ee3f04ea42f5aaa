#pragma once

#include <bitset>
#include <vector>

#include "core/Clock.h"
#include "history/ServiceRecords.h"
#include "params/ParamTransfer.h"
#include "params/ParamWriteObserver.h"

namespace kv4100 {

// Records finished since the last TakeFinished.
struct FinishedServiceRecords {
    std::vector<ParamSnapshot> snapshots;
    std::vector<ParamWrite> writes;
    bool Empty() const { return snapshots.empty() && writes.empty(); }
};

// Turns what the parameter transfer does into the service history's records: a snapshot of the
// 64 values when a read-all has run to its end, and one write event per write once its read-back
// has come. The session tells it what happens and takes what is finished at the end of each main
// tick.
//
// A read-all ends once every index holds a value and 64 replies have been counted, poll replies
// among them, so the last few replies to the read-all itself may still be on the way: the snapshot
// waits for them up to FreshPatience. A read-all cut short by a silent main board leaves none.
// A write's read-back is the first reply for its index that arrives a tick after the write went
// out (a reply in between may answer a read sent before the write); for the clock set the device's
// clock broadcast counts as well. Without one within ReadBackPatience the event is kept without.
class ServiceCapture final : public ParamWriteObserver {
  public:
    static constexpr milliseconds FreshPatience{1000};
    static constexpr milliseconds ReadBackPatience{3000};

    ServiceCapture(const Clock& clock, const ParamTransfer& params);

    // Where the writes from now on come from.
    void SetOrigin(WriteOrigin origin) { origin_ = origin; }
    void ReadAllStarted();
    void ReplyArrived(int index, int32_t raw);
    // The device clock as a broadcast tells it.
    void ClockHeard(const QDateTime& deviceClock);
    // The end of a main tick: finishes what is complete or has waited long enough.
    void TickEnded(bool mainBoardAlive);
    FinishedServiceRecords TakeFinished() { return std::exchange(finished_, {}); }

    // Nothing waits to be finished.
    bool Settled() const { return !watchingReadAll_ && pending_.empty() && finished_.Empty(); }
    // A write waits for the serial number, which nothing has read yet.
    bool NeedsSerialNumber() const;

    // ParamWriteObserver
    void ParamWriteSent(int index, std::optional<int32_t> before, int32_t written) override;

  private:
    struct PendingWrite {
        ParamWrite write;
        bool armed = false;  // replies from now on answer a read sent after the write
        MonoTime armedAt{};
    };

    void FinishSnapshot();
    // The machine's serial number as the main board last answered it; empty before.
    QString SerialNumber() const;

    const Clock& clock_;
    const ParamTransfer& params_;
    WriteOrigin origin_ = WriteOrigin::Entry;
    bool watchingReadAll_ = false;
    std::bitset<ParamCount> fresh_;  // indices answered since the read-all started
    std::optional<MonoTime> readAllEndedAt_;
    std::vector<PendingWrite> pending_;
    FinishedServiceRecords finished_;
};

}  // namespace kv4100
