#pragma once

#include "can/CanMessage.h"

namespace kv4100 {

// What the parameter transfer and the record logs need of the adapter link: a way to send a
// frame and the two health predicates. CanLink is the tool's; tests put in recorders.
class DeviceLink {
  public:
    virtual ~DeviceLink() = default;
    // Hands a frame to the adapter; the result is not looked at (the pacing steps repeat).
    virtual void SendFrame(const CanMessage& message) = 0;
    // The adapter channel is open.
    virtual bool AdapterConnected() const = 0;
    // The main board was heard within the last 3 seconds: its lamp is lit.
    virtual bool MainBoardAlive() const = 0;
    // The main board sent anything at all within the last 3 seconds, record frames included. A
    // main board busy with a long record burst may hold its status frames back meanwhile.
    virtual bool MainBoardHeard() const { return MainBoardAlive(); }
};

}  // namespace kv4100
