/*
 * Works out which days a report's period may cover, from the PC's clock, the machine's clock and
 * the days that have records. The time MachineClockNow estimates feeds LatestPeriodDay, and that
 * day in turn limits the default end and a start that follows a handover.
 */
#include "archive/ReportPeriod.h"

#include <algorithm>

namespace kv4100 {

std::optional<QDateTime> MachineClockNow(const QDateTime& pcNow,
                                         const std::vector<ArchivedReadOut>& readOuts) {
    const ArchivedReadOut* newest = nullptr;
    for (const ArchivedReadOut& r : readOuts) {
        if (r.readOut.deviceTime.isValid() && r.readOut.pcTime.isValid() &&
            (!newest || r.readOut.pcTime > newest->readOut.pcTime)) {
            newest = &r;
        }
    }
    if (!newest) {
        return std::nullopt;
    }
    // A device that read 10:00 when the PC read 10:05 is taken to read 11:00 when the PC reads
    // 11:05.
    return newest->readOut.deviceTime.addSecs(newest->readOut.pcTime.secsTo(pcNow));
}

QDate LatestPeriodDay(const QDateTime& pcNow, const std::optional<QDateTime>& machineNow) {
    const QDate pc = pcNow.date();
    return machineNow && machineNow->isValid() ? std::max(pc, machineNow->date()) : pc;
}

QDate DefaultPeriodStart(const std::optional<QDate>& lastHandoverTo, QDate firstDay, QDate latest) {
    if (lastHandoverTo && lastHandoverTo->isValid()) {
        return std::min(lastHandoverTo->addDays(1), latest);
    }
    return firstDay.isValid() ? firstDay : latest;
}

QDate DefaultPeriodEnd(QDate from, QDate lastDay, QDate latest) {
    const QDate last = lastDay.isValid() ? lastDay : latest;
    // A last day before `from` is first raised to `from`; the cap comes last, so the latest day
    // wins over both.
    return std::min(std::max(last, from), latest);
}

}  // namespace kv4100
