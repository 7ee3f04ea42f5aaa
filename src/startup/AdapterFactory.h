#pragma once

#include <QString>
#include <memory>

#include "can/TPCANBasic.h"
#include "core/Clock.h"

namespace kv4100 {

// Picks the adapter driver from the KV4100_CAN choice: empty or "pcan" the vendor library,
// "sim" the simulated device (options in simOptions), "replay:FILE[@4x]" a recorded trace played
// back, "PLUGIN:INTERFACE" a Qt CAN bus device.
// An unknown choice or bad simulator options give an adapter that never opens, and a warning
// that names the accepted forms; the tool still starts.
std::unique_ptr<TPCANBasic> CreateAdapter(const QString& choice, const QString& simOptions,
                                          const Clock& clock, QString* warning);

}  // namespace kv4100
