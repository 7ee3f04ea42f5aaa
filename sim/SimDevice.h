#pragma once

#include <QDateTime>
#include <optional>
#include <vector>

#include "can/CanMessage.h"
#include "core/Clock.h"
#include "sim/BurstFaults.h"
#include "sim/DeviceClock.h"
#include "sim/DisplayContent.h"
#include "sim/GasSensorModel.h"
#include "sim/HeaterModel.h"
#include "sim/MachineActivity.h"
#include "sim/MachineHistory.h"
#include "sim/SimOptions.h"
#include "sim/SimParameters.h"
#include "sim/WireScheduler.h"

namespace kv4100 {

// The whole Kestrivon4100 as the bus sees it: four boards sending their status traffic, the
// main board answering parameter and record requests. Driven purely by the monotonic time the
// caller passes in; no threads, no event loop. Frames leave through a queue in which each frame
// becomes available only once its last bit is on the wire.
class SimDevice {
  public:
    // The device clock starts at localStart (its date and time digits) at the moment start.
    SimDevice(const SimOptions& options, const QDateTime& localStart, MonoTime start);

    // A frame from the bus; the device reacts at that moment.
    void Receive(const CanMessage& frame, MonoTime now);
    // Runs the machine up to now: warming, gassing, status traffic, the wire.
    void AdvanceTo(MonoTime now);
    // The next frame complete on the wire by now (the model is advanced to now first).
    bool Pop(CanMessage& frame, MonoTime now);
    std::optional<TimedFrame> PopTimed(MonoTime now);

    // Someone changes a setting on the machine's own panel: the tool learns of it only by reading.
    void SetOnMachine(int index, int32_t raw) { params_.Set(index, raw); }

    // A look inside, at the time the model has reached.
    MonoTime ModelTime() const { return modelTime_; }
    QDateTime DeviceTime() const { return clock_.At(modelTime_); }
    int32_t Parameter(int index) const;
    const RecordLog& DailyLog() const { return history_.daily; }
    const RecordLog& CastrationLog() const { return history_.castrations; }

  private:
    void Step(MonoTime at);
    void EmitDue(MonoTime upTo);
    // Puts on the wire every frame whose transmission starts by `at`.
    void SendUntil(MonoTime at);
    void SendStatus(uint32_t id, MonoTime at);
    CanMessage StatusFrame(uint32_t id, MonoTime at);
    void HandleParamRequest(const CanMessage& frame, MonoTime at);
    void HandleRecordRequest(const CanMessage& frame, MonoTime at);
    void Reply(int index, MonoTime at);
    void CountCastration(const MachineActivity::Castration& done, MonoTime at);
    void StartNewDayIfDue(MonoTime at);
    bool Silent(Node node, MonoTime at) const;
    MachineView View() const;

    SimOptions options_;
    MonoTime start_;
    MonoTime modelTime_;
    MonoTime nextStep_;
    DeviceClock clock_;
    MachineHistory history_;
    SimParameters params_;
    HeaterModel heater_;
    GasSensorModel gas_;
    MachineActivity activity_;
    BurstFaults faults_;
    WireScheduler wire_;
    std::vector<MonoTime> nextDue_;  // per entry of the status schedule
    MonoTime pulseUntil_{};
    MonoTime lastPulseOff_{};
    MonoTime fanUntil_{};
    int countToday_ = 0;
    uint8_t rolling_ = 0;  // keep-alive counter the boards put into their frames
};

}  // namespace kv4100
