#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "history/ServiceRecords.h"

namespace kv4100 {

// What the machines list knows of a machine: its newest read-out, the castrations of the last
// 30 days in the archive, and the service date and remaining count of its newest snapshot.
struct MachineServiceState {
    QString serial;
    QDateTime lastReadOut;  // invalid: none
    int castrationsLast30Days = 0;
    std::optional<QDate> serviceDate;
    std::optional<int64_t> remaining;  // castrations until the service counter is reached
    bool operator==(const MachineServiceState&) const = default;
};

// The service date (parameter 24; 00.00.00 is none) and the remaining count (the service counter,
// parameter 25, less the highest piece counter; none while the counter is 0) of a snapshot, as the
// status page's "Service Infos" show them.
void TakeServiceInfo(const ParamSnapshot& snapshot, MachineServiceState& state);

// Why a machine is due.
enum DueMark : unsigned {
    NotDue = 0,
    PastDue = 1,       // the service date has passed
    DueSoon = 2,       // the service date is within DueSoonDays
    FewRemaining = 4,  // fewer than FewRemainingCount castrations remain
};
inline constexpr int DueSoonDays = 30;
inline constexpr int64_t FewRemainingCount = 500;

struct DueMachine {
    MachineServiceState machine;
    unsigned marks = NotDue;
    // The day the service falls due: the service date, or sooner the day the remaining count runs
    // out at the pace of the last 30 days (today when none remain); nothing when neither is known.
    std::optional<QDate> dueBy;
    bool operator==(const DueMachine&) const = default;
};

// The machines by what is due first: by dueBy, then those without one; equal ones by serial number.
std::vector<DueMachine> MachinesByDue(const std::vector<MachineServiceState>& machines,
                                      QDate today);

// The marks as a person reads them, joined by "; ": "überfällig", "bald fällig", "weniger als
// 500 übrig" (or "Servicezähler erreicht").
QString DueMarksText(const DueMachine& machine, const QLocale& locale);

}  // namespace kv4100
