/*
 * Stands in for a CAN driver in tests: the overridden CAN_ methods answer from public fields a
 * test sets beforehand and leave what they were given in other fields for it to check. Frames pass
 * through two separate queues, reads taking them from `incoming` and writes adding them to
 * `written`. Channel handles are ignored, and `open` merely records the last initialize or
 * uninitialize; reads and writes work whatever it says.
 */
#pragma once

#include <deque>
#include <vector>

#include "can/AdapterReason.h"
#include "can/TPCANBasic.h"

namespace kv4100 {

// An adapter whose answers a test sets: it refuses to open, loses its hardware, delivers the
// frames queued for it and keeps every frame written to it; `reason` is the driver's word on why.
class ScriptedAdapter final : public TPCANBasic, public AdapterReason {
  public:
    QString reason;
    TPCANStatus initializeResult = Pcan::Ok;
    TPCANStatus statusResult = Pcan::Ok;
    TPCANStatus getValueResult = Pcan::Ok;
    TPCANStatus setValueResult = Pcan::Ok;
    uint32_t features = Pcan::FeatureDelayCapable;
    std::deque<CanMessage> incoming;
    std::vector<CanMessage> written;
    int initializeCalls = 0;
    int uninitializeCalls = 0;
    uint32_t lastSetValue = 0;
    uint8_t lastSetParameter = 0;
    bool open = false;

    TPCANStatus CAN_Initialize(TPCANHandle, TPCANBaudrate, uint8_t, uint32_t, uint16_t) override {
        ++initializeCalls;
        // A refused attempt still counts as a call, and it leaves `open` false even if the adapter
        // was open before.
        open = initializeResult == Pcan::Ok;
        return initializeResult;
    }
    TPCANStatus CAN_Uninitialize(TPCANHandle) override {
        ++uninitializeCalls;
        open = false;
        return Pcan::Ok;
    }
    TPCANStatus CAN_GetStatus(TPCANHandle) override { return statusResult; }
    QString FailureReason() const override { return reason; }
    TPCANStatus CAN_Read(TPCANHandle, CanMessage& message) override {
        if (incoming.empty()) {
            // A caller that reads until the answer is no longer Ok stops here once the queued
            // frames are used up.
            return Pcan::ReceiveQueueEmpty;
        }
        message = incoming.front();
        incoming.pop_front();
        return Pcan::Ok;
    }
    TPCANStatus CAN_Write(TPCANHandle, const CanMessage& message) override {
        written.push_back(message);
        return Pcan::Ok;
    }
    TPCANStatus CAN_GetValue(TPCANHandle, uint8_t, void* buffer, uint32_t length) override {
        // The parameter is not looked at, so whichever one is asked for, the answer is `features`;
        // a buffer too short for it stays untouched.
        if (getValueResult == Pcan::Ok && length >= sizeof features) {
            *static_cast<uint32_t*>(buffer) = features;
        }
        return getValueResult;
    }
    TPCANStatus CAN_SetValue(TPCANHandle, uint8_t parameter, void* buffer,
                             uint32_t length) override {
        // Recorded whatever setValueResult says, so a test also sees an attempt that was refused.
        lastSetParameter = parameter;
        if (length >= sizeof lastSetValue) {
            lastSetValue = *static_cast<uint32_t*>(buffer);
        }
        return setValueResult;
    }
};

// The length comes from the list: three bytes give length 3. The list must fit into the message's
// data.
inline CanMessage Frame(uint32_t id, std::initializer_list<uint8_t> bytes, uint8_t type = 0) {
    CanMessage m;
    m.id = id;
    m.type = type;
    m.length = static_cast<uint8_t>(bytes.size());
    int i = 0;
    for (uint8_t b : bytes) {
        m.data[i++] = b;
    }
    return m;
}

}  // namespace kv4100
