#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>
#include <vector>

#include "archive/ReadOut.h"

namespace kv4100 {

// The rules of a report's period. A report is the handover of its period's records to the farm,
// and the next report starts after it: a period that reached into the future would leave the
// castrations made until its end out of every later report.

// What the machine's clock reads now, as far as the archive knows it: the device time of the
// newest read-out that heard it, carried forward by the time the PC's clock has run since.
// Nothing when no read-out heard it.
std::optional<QDateTime> MachineClockNow(const QDateTime& pcNow,
                                         const std::vector<ArchivedReadOut>& readOuts);

// The last day a period may end on: today by the later of the PC's clock and the machine's.
QDate LatestPeriodDay(const QDateTime& pcNow, const std::optional<QDateTime>& machineNow);

// The first day of the default period: the day after the last handover to the farm, but not
// after the latest day: a handover that ended today (or, written before this rule, later) is
// followed by a period that holds today again, since what is castrated after a report of today
// belongs to the next one. Without a handover the machine's first day, and the latest day for a
// machine without records.
QDate DefaultPeriodStart(const std::optional<QDate>& lastHandoverTo, QDate firstDay, QDate latest);

// The last day of the default period from `from`: the machine's last day, but not after the
// latest day. Before `from` when the period is empty.
QDate DefaultPeriodEnd(QDate from, QDate lastDay, QDate latest);

}  // namespace kv4100
