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

// The machine's pace: each working day (a day with a daily record before today) it castrates
// this many, seeded per day.
inline constexpr int MinCastrationsPerDay = 4;
inline constexpr int MaxCastrationsPerDay = 20;

// How many castrations the working days of `options.days` hold at the machine's pace.
int CastrationsTheDaysHold(const SimOptions& options);

// The newest daily record is today's, begun this morning with no castration yet; the days before
// it take the castrations in turn at the machine's pace, the oldest first, and those after the
// last castration none. Castration record k is a function of k, the seed and the days (which end
// today): a larger `castrations` is the same machine later, its first records as they were.
// Seeded: the same options give the same history.
MachineHistory BuildHistory(const SimOptions& options, const QDateTime& now);

}  // namespace kv4100
