#pragma once

#include <cstdint>

#include "can/CanMessage.h"

namespace kv4100 {

using TPCANHandle = uint16_t;
using TPCANStatus = uint32_t;
using TPCANBaudrate = uint16_t;

// Values of the adapter library's binary interface that the tool relies on.
namespace Pcan {
inline constexpr TPCANHandle FirstUsbChannel = 0x51;
inline constexpr TPCANBaudrate Baud250k = 0x011C;  // BTR0 0x01, BTR1 0x1C

inline constexpr TPCANStatus Ok = 0x0;
inline constexpr TPCANStatus ReceiveQueueEmpty = 0x20;
inline constexpr TPCANStatus BusLight = 0x4;
inline constexpr TPCANStatus BusHeavy = 0x8;
inline constexpr TPCANStatus BusOff = 0x10;
inline constexpr TPCANStatus HardwareGone = 0x1400;     // hardware no longer usable
inline constexpr TPCANStatus NotInitialized = 0x40000;  // our drivers' answer for a closed channel

inline constexpr uint8_t ParamChannelFeatures = 0x16;
inline constexpr uint32_t FeatureDelayCapable = 0x02;
inline constexpr uint8_t ParamInterframeDelay = 0x21;  // µs between sent frames
}  // namespace Pcan

// The seven calls of the adapter library. The tool talks to a transport in no other way; every
// driver (vendor library, Qt CAN bus, simulated device) answers them with the library's codes.
class TPCANBasic {
  public:
    virtual ~TPCANBasic() = default;

    virtual TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate bitrate,
                                       uint8_t hardwareType = 0, uint32_t ioPort = 0,
                                       uint16_t interrupt = 0) = 0;
    virtual TPCANStatus CAN_Uninitialize(TPCANHandle channel) = 0;
    virtual TPCANStatus CAN_GetStatus(TPCANHandle channel) = 0;
    // Takes one received frame; no time stamp is asked for.
    virtual TPCANStatus CAN_Read(TPCANHandle channel, CanMessage& message) = 0;
    virtual TPCANStatus CAN_Write(TPCANHandle channel, const CanMessage& message) = 0;
    virtual TPCANStatus CAN_GetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                                     uint32_t length) = 0;
    virtual TPCANStatus CAN_SetValue(TPCANHandle channel, uint8_t parameter, void* buffer,
                                     uint32_t length) = 0;
};

}  // namespace kv4100
