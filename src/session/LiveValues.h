#pragma once

#include <QDateTime>
#include <optional>

#include "can/Protocol.h"
#include "core/Clock.h"

namespace kv4100 {

// The last value of each board's live status the session has received; nothing before the first.
// The boards repeat them many times a second, so these are what the machine shows now.
struct LiveValues {
    std::optional<HeaterStatus> heater;
    std::optional<GasSensorStatus> gasSensor;
    // The device clock as its last broadcast said it, its digits held in UTC, and when that
    // broadcast arrived.
    std::optional<QDateTime> deviceClock;
    MonoTime deviceClockAt{};
};

}  // namespace kv4100
