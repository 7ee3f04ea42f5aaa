#pragma once

#include <cstdint>

#include "can/CanMessage.h"

namespace kv4100 {

// One two-character field of the device display.
struct DisplayField {
    char first = ' ';
    char second = ' ';
    bool pointAfterFirst = false;
    bool pointAfterSecond = false;
};

struct DisplayContent {
    DisplayField left;
    DisplayField middle;
    DisplayField right;
    bool heaterLamp = false;
    bool gasRed = false;
    bool gasGreen = false;
};

// What the machine shows for its state.
struct MachineView {
    bool startPhase;  // heater not yet ready: "St" and the temperature
    uint16_t temperatureTenths;
    bool heating;
    bool sensorWarmingUp;
    uint8_t gassingChannel;  // 0 when no chamber is gassed
    int remainingTenths;     // of the running gassing
    int countToday;
};
DisplayContent ComposeDisplay(const MachineView& view);

CanMessage EncodeDisplayField(uint32_t id, const DisplayField& field);
CanMessage EncodeDisplayIndicators(const DisplayContent& content);

}  // namespace kv4100
