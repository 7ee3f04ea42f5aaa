#pragma once

#include <vector>

#include "can/CanMessage.h"

namespace kv4100 {

// The 12,000 frames of a full castration log as the main board sends them for one request of
// all 4000 records: three pieces per record, each record numbered and dated, CRC intact.
std::vector<CanMessage> CastrationBurst();

// What the four boards send on their own over the given seconds: the status traffic the tool
// handles between downloads, in wire order.
std::vector<CanMessage> StatusTraffic(int seconds);

}  // namespace kv4100
