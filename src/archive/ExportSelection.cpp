/*
 * Works out what an export holds from lists the caller has already read: which machines, how far
 * each chain of read-outs goes, and how far the numbered entries go. The functions keep no state
 * and do not call each other; only the choice of entries looks at the period itself, through
 * Touches.
 */
#include "archive/ExportSelection.h"

#include <algorithm>

namespace kv4100 {

bool ExportRequest::Touches(QDate first, QDate last) const {
    // Both ends count, and an open side passes: a period from 5 March is touched by 1 to 5 March,
    // but not by 1 to 4 March.
    return (!to || !first.isValid() || first <= *to) && (!from || !last.isValid() || last >= *from);
}

QStringList MissingSerials(const std::vector<MachineOfFarm>& machines,
                           const ExportRequest& request) {
    QStringList missing;
    for (const QString& serial : request.serials) {
        const bool held = std::any_of(machines.begin(), machines.end(),
                                      [&](const MachineOfFarm& m) { return m.serial == serial; });
        // A serial number asked for twice is reported once.
        if (!held && !missing.contains(serial)) {
            missing << serial;
        }
    }
    return missing;
}

QStringList MachinesToExport(const std::vector<MachineOfFarm>& machines,
                             const ExportRequest& request) {
    QStringList chosen;
    for (const MachineOfFarm& m : machines) {
        if ((request.serials.isEmpty() || request.serials.contains(m.serial)) &&
            (!request.farm || m.farm.trimmed() == request.farm->trimmed())) {
            chosen << m.serial;
        }
    }
    return chosen;
}

std::map<QString, int> ChainEndsToExport(const std::vector<ReadOutRef>& ofPeriod) {
    std::map<QString, int> ends;
    for (const ReadOutRef& r : ofPeriod) {
        // A chain not seen before starts at 0 here, so the first sequence replaces it; sequences
        // 3, 7, 5 give 7.
        int& end = ends[r.origin];
        end = std::max(end, r.sequence);
    }
    return ends;
}

int64_t EntriesEndToExport(const std::vector<DatedEntry>& entries, const ExportRequest& request) {
    int64_t end = 0;
    for (const DatedEntry& e : entries) {
        if (request.Touches(e.first, e.last)) {
            end = std::max(end, e.number);
        }
    }
    return end;
}

}  // namespace kv4100
