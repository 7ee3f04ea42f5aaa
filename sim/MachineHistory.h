#pragma once

#include <QDateTime>
#include <array>
#include <cstdint>

#include "sim/RecordBodies.h"
#include "sim/RecordLog.h"
#include "sim/SimOptions.h"

namespace kv4100 {

// Everything the machine has done before the simulation starts: both logs filled consistently
// (each daily record holds the counter reading at the start of its day, the castrations of that
// day carry the numbers that follow it) and the counters they add up to.
struct MachineHistory {
    RecordLog daily{DailyCapacity, DailyBodySize};
    RecordLog castrations{CastrationCapacity, CastrationBodySize};
    int32_t newestDailyNumber = 0;  // 0: no daily record yet
    QDate newestDailyDate;
    int32_t castrationTotal = 0;  // the machine's piece counter
    std::array<int32_t, 3> perChannel{};
};

// The newest daily record is today's, begun this morning with no castration yet; the older days
// share the castrations. Seeded: the same options give the same history.
MachineHistory BuildHistory(const SimOptions& options, const QDateTime& now);

}  // namespace kv4100
