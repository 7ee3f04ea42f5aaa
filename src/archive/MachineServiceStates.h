#pragma once

#include <QDate>
#include <vector>

#include "archive/ArchiveStore.h"
#include "history/DueMachines.h"
#include "history/ParamHistory.h"

namespace kv4100 {

// Every machine in the archive, with or without records, as the machines list shows it: its
// newest read-out or snapshot, the castrations of the 30 days up to `today` from both logs, and
// the service date and remaining count of its newest snapshot. By serial number.
std::vector<MachineServiceState> MachineServiceStates(ArchiveStore& store, QDate today);

// The history of a machine's settings from its archived snapshots and writes.
std::vector<ParamChange> ArchivedParamHistory(ArchiveStore& store, const QString& serial);

}  // namespace kv4100
