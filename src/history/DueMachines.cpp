/*
 * Works out when each machine's service falls due and sorts the machines by it. TakeServiceInfo
 * fills the date and the remaining count of a state from a snapshot; MachinesByDue derives the
 * marks and the due day from such states and a given day, and DueMarksText words the marks. An
 * unknown value stays empty throughout and is never treated as 0. The marks ignore the pace of
 * use, so a machine can have a near due day and no mark.
 */
#include "history/DueMachines.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "can/ParamIndex.h"
#include "core/Bcd.h"

namespace kv4100 {
namespace {

// The date is packed as two BCD digits each for year, month and day: 0x250314 is 14 March 2025. A
// negative value becomes a large unsigned one and fails the range check; 0x250231 fails as no
// calendar day.
std::optional<QDate> BcdDate(int32_t raw) {
    const auto pattern = static_cast<uint32_t>(raw);
    if (raw == 0 || pattern > 0xFFFFFFu) {
        return std::nullopt;
    }
    const auto year = BcdValue(uint8_t(pattern >> 16));
    const auto month = BcdValue(uint8_t(pattern >> 8));
    const auto day = BcdValue(uint8_t(pattern));
    if (!year || !month || !day || !QDate::isValid(2000 + *year, *month, *day)) {
        return std::nullopt;
    }
    return QDate(2000 + *year, *month, *day);
}

std::optional<QDate> DueBy(const MachineServiceState& m, QDate today) {
    std::optional<QDate> due = m.serviceDate;
    std::optional<QDate> countDue;
    if (m.remaining && *m.remaining <= 0) {
        countDue = today;
    } else if (m.remaining && m.castrationsLast30Days > 0) {
        // With 100 remaining and 45 castrations in 30 days the pace is 1.5 a day, and 66.7 days
        // round up to 67. Without castrations there is no pace and no division.
        const double perDay = m.castrationsLast30Days / 30.0;
        countDue = today.addDays(qint64(std::ceil(double(*m.remaining) / perDay)));
    }
    if (countDue && (!due || *countDue < *due)) {
        due = countDue;
    }
    return due;
}

unsigned MarksOf(const MachineServiceState& m, QDate today) {
    unsigned marks = NotDue;
    // A service date of today is not past but due soon, as is one exactly 30 days ahead. The
    // count's mark is independent and can join either.
    if (m.serviceDate && *m.serviceDate < today) {
        marks |= PastDue;
    } else if (m.serviceDate && today.daysTo(*m.serviceDate) <= DueSoonDays) {
        marks |= DueSoon;
    }
    if (m.remaining && *m.remaining < FewRemainingCount) {
        marks |= FewRemaining;
    }
    return marks;
}

// Serial numbers are numbers on every machine so far; compared as such, "9000" comes before
// "41007".
bool SerialBefore(const QString& a, const QString& b) {
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong x = a.toLongLong(&aNumber);
    const qlonglong y = b.toLongLong(&bNumber);
    // Different spellings of one number, such as "007" and "7", go on to the text comparison.
    if (aNumber && bNumber && x != y) {
        return x < y;
    }
    return a < b;
}

}  // namespace

void TakeServiceInfo(const ParamSnapshot& snapshot, MachineServiceState& state) {
    // Cleared first, so that an early return leaves no value of an older snapshot behind.
    state.serviceDate.reset();
    state.remaining.reset();
    if (snapshot.valid[Param::ServiceDate]) {
        state.serviceDate = BcdDate(snapshot.raw[Param::ServiceDate]);
    }
    const int32_t serviceCounter = snapshot.raw[Param::ServiceCounter];
    if (!snapshot.valid[Param::ServiceCounter] || serviceCounter <= 0) {
        return;
    }
    int32_t highest = 0;
    for (int i = Param::FirstPieceCounter; i < Param::FirstPieceCounter + Param::PieceCounterCount;
         ++i) {
        // The unread counter could be the highest one, and the remaining count would then come out
        // too large.
        if (!snapshot.valid[size_t(i)]) {
            return;
        }
        highest = std::max(highest, snapshot.raw[size_t(i)]);
    }
    // Negative once the counter is passed: 1000 less a highest of 1200 leaves -200.
    state.remaining = int64_t(serviceCounter) - highest;
}

std::vector<DueMachine> MachinesByDue(const std::vector<MachineServiceState>& machines,
                                      QDate today) {
    std::vector<DueMachine> due;
    due.reserve(machines.size());
    for (const MachineServiceState& m : machines) {
        due.push_back({m, MarksOf(m, today), DueBy(m, today)});
    }
    std::stable_sort(due.begin(), due.end(), [](const DueMachine& a, const DueMachine& b) {
        if (a.dueBy.has_value() != b.dueBy.has_value()) {
            return a.dueBy.has_value();
        }
        // Past the first check both have a day or neither has, so testing a alone covers reading
        // b.
        if (a.dueBy && *a.dueBy != *b.dueBy) {
            return *a.dueBy < *b.dueBy;
        }
        return SerialBefore(a.machine.serial, b.machine.serial);
    });
    return due;
}

QString DueMarksText(const DueMachine& machine, const QLocale& locale) {
    QStringList parts;
    if (machine.marks & PastDue) {
        parts << QCoreApplication::translate("DueMachines", "überfällig");
    }
    if (machine.marks & DueSoon) {
        parts << QCoreApplication::translate("DueMachines", "bald fällig");
    }
    if (machine.marks & FewRemaining) {
        // MarksOf sets FewRemaining only when remaining is known; a DueMachine built elsewhere
        // must keep to that, as remaining is read here unchecked.
        parts << (*machine.machine.remaining <= 0
                      ? QCoreApplication::translate("DueMachines", "Servicezähler erreicht")
                      : QCoreApplication::translate("DueMachines", "weniger als %1 übrig")
                            .arg(locale.toString(qlonglong(FewRemainingCount))));
    }
    return parts.join(QStringLiteral("; "));
}

}  // namespace kv4100
