/*
 * Answers the adapter calls from a simulated device held in the same object, with every time taken
 * from the clock handed in. Two flags carry the channel's state: opening sets open_ and clears
 * lost_, and a pulled plug does the reverse. Status, read and write go through ChannelTrouble
 * first, so whichever comes next notices the pull. Frames leave the device through Pop and enter
 * it through Receive.
 */
#include "sim/SimAdapter.h"

#include <cstring>

namespace kv4100 {
namespace {

// The library's answer for a parameter it does not know.
constexpr TPCANStatus IllegalParameter = 0x4000;

}  // namespace

// device_ is built from start_, so start_ must stay declared before it in the class: members are
// initialised in declaration order.
SimAdapter::SimAdapter(const Clock& clock, const SimOptions& options)
    : clock_(clock),
      options_(options),
      start_(clock.Monotonic()),
      device_(options, clock.LocalNow(), start_) {}

bool SimAdapter::Unplugged() const {
    return options_.Unplugged(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Monotonic() - start_));
}

std::optional<TPCANStatus> SimAdapter::ChannelTrouble(TPCANHandle channel) {
    // The plug is sampled at call time. Once lost_ is set it outlasts the plug's return, until
    // CAN_Uninitialize or a successful CAN_Initialize clears it.
    if (Unplugged() && open_) {
        open_ = false;
        lost_ = true;
    }
    if (channel != Pcan::FirstUsbChannel || lost_ || Unplugged()) {
        return Pcan::HardwareGone;
    }
    if (!open_) {
        return Pcan::NotInitialized;
    }
    return std::nullopt;
}

// Frames that crossed the bus while no channel listened never reach the receive queue.
void SimAdapter::DropWhatPassedUnheard() {
    CanMessage ignored;
    // The condition does the work: each Pop discards one frame until none is left for the present
    // moment.
    while (device_.Pop(ignored, clock_.Monotonic())) {
    }
}

TPCANStatus SimAdapter::CAN_Initialize(TPCANHandle channel, TPCANBaudrate, uint8_t, uint32_t,
                                       uint16_t) {
    if (channel != Pcan::FirstUsbChannel || Unplugged()) {
        return Pcan::HardwareGone;
    }
    // Emptied before the channel opens, so the first read can't return frames from the time it was
    // closed.
    DropWhatPassedUnheard();
    open_ = true;
    lost_ = false;
    return Pcan::Ok;
}

TPCANStatus SimAdapter::CAN_Uninitialize(TPCANHandle channel) {
    if (channel != Pcan::FirstUsbChannel) {
        return Pcan::HardwareGone;
    }
    // A channel lost to a pulled plug still counts as open here, so closing it succeeds once; a
    // second close answers NotInitialized.
    const bool wasOpen = open_ || lost_;
    open_ = false;
    lost_ = false;
    return wasOpen ? Pcan::Ok : Pcan::NotInitialized;
}

TPCANStatus SimAdapter::CAN_GetStatus(TPCANHandle channel) {
    // Has to run before open_ is tested, since it may clear open_ itself. Polling the status of a
    // closed channel thus also keeps old frames from piling up.
    const auto trouble = ChannelTrouble(channel);
    if (!open_) {
        DropWhatPassedUnheard();
    }
    return trouble.value_or(Pcan::Ok);
}

TPCANStatus SimAdapter::CAN_Read(TPCANHandle channel, CanMessage& message) {
    if (const auto trouble = ChannelTrouble(channel)) {
        return *trouble;
    }
    return device_.Pop(message, clock_.Monotonic()) ? Pcan::Ok : Pcan::ReceiveQueueEmpty;
}

TPCANStatus SimAdapter::CAN_Write(TPCANHandle channel, const CanMessage& message) {
    if (const auto trouble = ChannelTrouble(channel)) {
        return *trouble;
    }
    device_.Receive(message, clock_.Monotonic());
    return Pcan::Ok;
}

TPCANStatus SimAdapter::CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                                     uint32_t length) {
    if (channel != Pcan::FirstUsbChannel) {
        return Pcan::HardwareGone;
    }
    // Neither the open state nor the plug matters for this query, so it works before
    // CAN_Initialize. Exactly four bytes are written, even into a larger buffer.
    if (parameter != Pcan::ParamChannelFeatures || !buffer || length < sizeof(uint32_t)) {
        return IllegalParameter;
    }
    const uint32_t features = Pcan::FeatureDelayCapable;
    std::memcpy(buffer, &features, sizeof features);
    return Pcan::Ok;
}

TPCANStatus SimAdapter::CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                                     uint32_t length) {
    if (channel != Pcan::FirstUsbChannel) {
        return Pcan::HardwareGone;
    }
    if (parameter != Pcan::ParamInterframeDelay || !buffer || length < sizeof(uint32_t)) {
        return IllegalParameter;
    }
    // Copied bytewise because a void buffer promises no alignment. The delay is kept for
    // SendDelayMicros(); CAN_Write does not wait by it.
    std::memcpy(&sendDelayMicros_, buffer, sizeof sendDelayMicros_);
    return Pcan::Ok;
}

std::unique_ptr<TPCANBasic> CreateSimAdapter(const Clock& clock, const QString& options,
                                             QString* error) {
    const auto parsed = ParseSimOptions(options, error);
    if (!parsed) {
        return nullptr;
    }
    return std::make_unique<SimAdapter>(clock, *parsed);
}

}  // namespace kv4100
