#pragma once

#include <QByteArray>
#include <QString>

#include "can/CanLink.h"
#include "cli/CliViews.h"
#include "core/RegionalFormats.h"

namespace kv4100 {

// The status command's result: the boards' liveness, the device clock, the heater and the gas
// sensor, as lines in the installed language and the user's regional format, or as JSON with plain
// numbers.
QString StatusText(const CanLink& link, const StatusSnapshot& status,
                   const RegionalFormats& formats);
QByteArray StatusJson(const CanLink& link, const StatusSnapshot& status);

}  // namespace kv4100
