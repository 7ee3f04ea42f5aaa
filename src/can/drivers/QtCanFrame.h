#pragma once

#include <QCanBusFrame>
#include <optional>

#include "can/CanMessage.h"

namespace kv4100 {

// A received Qt frame as the adapter record, or nothing for a frame the tool never sees from the
// adapter library: error frames, remote requests, invalid frames and CAN FD payloads over 8 bytes.
std::optional<CanMessage> ToCanMessage(const QCanBusFrame& frame);

// The record as a Qt data frame (the tool sends data frames only): type bit Extended selects the
// 29-bit format, length (at most 8) the payload bytes.
QCanBusFrame ToQCanBusFrame(const CanMessage& message);

}  // namespace kv4100
