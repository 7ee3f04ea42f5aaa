#pragma once

#include <optional>

#include "can/AdapterReason.h"
#include "can/TPCANBasic.h"
#include "core/Clock.h"
#include "diagnostics/TraceWriter.h"

namespace kv4100 {

// Sits between the link and the adapter and hands every frame read or sent to the trace writer
// while it records; otherwise it only passes the calls on.
class RecordingAdapter final : public TPCANBasic, public AdapterReason {
  public:
    RecordingAdapter(TPCANBasic& adapter, TraceWriter& writer, const Clock& clock)
        : adapter_(adapter),
          reason_(dynamic_cast<const AdapterReason*>(&adapter)),
          writer_(writer),
          clock_(clock) {}

    QString FailureReason() const override {
        return reason_ ? reason_->FailureReason() : QString();
    }
    bool FailureIsFinal() const override { return reason_ && reason_->FailureIsFinal(); }

    TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate bitrate, uint8_t type,
                               uint32_t port, uint16_t interrupt) override {
        return adapter_.CAN_Initialize(channel, bitrate, type, port, interrupt);
    }
    TPCANStatus CAN_Uninitialize(TPCANHandle channel) override {
        return adapter_.CAN_Uninitialize(channel);
    }
    TPCANStatus CAN_GetStatus(TPCANHandle channel) override {
        return adapter_.CAN_GetStatus(channel);
    }
    // The frames of one read run share the time of its first: the adapter gives no time of its
    // own, so the tool knows only when it read them, and that is the same moment for every frame
    // of a run (asking the clock for each frame cost more than the rest of the recording).
    TPCANStatus CAN_Read(TPCANHandle channel, CanMessage& message) override {
        const TPCANStatus status = adapter_.CAN_Read(channel, message);
        if (status != Pcan::Ok) {
            runTime_.reset();
        } else if (writer_.Recording()) {
            if (!runTime_) {
                runTime_ = clock_.Monotonic();
            }
            writer_.Append(*runTime_, message);
        }
        return status;
    }
    TPCANStatus CAN_Write(TPCANHandle channel, const CanMessage& message) override {
        const TPCANStatus status = adapter_.CAN_Write(channel, message);
        if (status == Pcan::Ok && writer_.Recording()) {
            writer_.Append(clock_.Monotonic(), message);
        }
        return status;
    }
    TPCANStatus CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override {
        return adapter_.CAN_GetValue(channel, parameter, buffer, length);
    }
    TPCANStatus CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override {
        return adapter_.CAN_SetValue(channel, parameter, buffer, length);
    }

  private:
    TPCANBasic& adapter_;
    const AdapterReason* reason_;
    TraceWriter& writer_;
    const Clock& clock_;
    std::optional<MonoTime> runTime_;
};

}  // namespace kv4100
