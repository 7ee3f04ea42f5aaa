#pragma once

#include <QString>
#include <memory>

#include "can/TPCANBasic.h"
#include "core/Clock.h"
#include "sim/SimDevice.h"
#include "sim/SimOptions.h"

namespace kv4100 {

// The adapter library's seven calls with the simulated machine on the other end of the cable,
// in the tool's own process. Time comes from the tool's clock; the machine starts when the
// adapter is made. An unplug fault makes the hardware vanish like a pulled USB plug: the open
// channel answers 0x1400 until it is closed and opened again, and opening fails while the
// adapter is out.
class SimAdapter final : public TPCANBasic {
  public:
    SimAdapter(const Clock& clock, const SimOptions& options);

    TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate bitrate, uint8_t hardwareType,
                               uint32_t ioPort, uint16_t interrupt) override;
    TPCANStatus CAN_Uninitialize(TPCANHandle channel) override;
    TPCANStatus CAN_GetStatus(TPCANHandle channel) override;
    TPCANStatus CAN_Read(TPCANHandle channel, CanMessage& message) override;
    TPCANStatus CAN_Write(TPCANHandle channel, const CanMessage& message) override;
    TPCANStatus CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override;
    TPCANStatus CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                             uint32_t length) override;

    SimDevice& Device() { return device_; }
    uint32_t SendDelayMicros() const { return sendDelayMicros_; }

  private:
    bool Unplugged() const;
    // Notices a pull of the plug; the status every channel call answers before its own work.
    std::optional<TPCANStatus> ChannelTrouble(TPCANHandle channel);
    void DropWhatPassedUnheard();

    const Clock& clock_;
    SimOptions options_;
    MonoTime start_;
    SimDevice device_;
    bool open_ = false;
    bool lost_ = false;  // the hardware vanished under an open channel
    uint32_t sendDelayMicros_ = 0;
};

// The in-process driver chosen by KV4100_CAN=sim; options is the KV4100_SIM text. Nothing and a
// sentence in the installed language in *error when the options are not valid.
std::unique_ptr<TPCANBasic> CreateSimAdapter(const Clock& clock, const QString& options,
                                             QString* error);

}  // namespace kv4100
