#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "archive/ReadOut.h"

namespace kv4100 {

// What an export for a farm owner is asked to hold. Each choice narrows: without serial numbers
// and farm it holds every machine, without a period all of their records.
struct ExportRequest {
    QStringList serials;
    std::optional<QString> farm;  // only the machines whose farm this is
    std::optional<QDate> from;
    std::optional<QDate> to;

    bool WholeTime() const { return !from && !to; }
    // Whether a span of days touches the period.
    bool Touches(QDate first, QDate last) const;
};

// A machine of the archive with the farm its reports are for (empty: none).
struct MachineOfFarm {
    QString serial;
    QString farm;
};

// The serial numbers asked for that the archive does not hold.
QStringList MissingSerials(const std::vector<MachineOfFarm>& machines,
                           const ExportRequest& request);
// The machines the export holds, in the archive's order.
QStringList MachinesToExport(const std::vector<MachineOfFarm>& machines,
                             const ExportRequest& request);

// A chain verifies from its first read-out on, and a read-out only with all of its records: each
// chain of a machine goes into the export from its first read-out up to the newest one that
// stored a record of the period (a period chooses read-outs, never single records); the later
// ones stay out. `ofPeriod`: the machine's read-outs that stored a record of the period. The
// newest read-out to export, per chain (origin).
std::map<QString, int> ChainEndsToExport(const std::vector<ReadOutRef>& ofPeriod);

// A note or handover as an archive numbered it, with the days it is about.
struct DatedEntry {
    int64_t number = 0;
    QDate first;
    QDate last;
};
// Notes and handovers travel by the number the archive that made them gave them, and a store
// holds of each archive's entries a beginning: they go into the export up to the newest one about
// the period, with those before it. The number of that one; 0 for none.
int64_t EntriesEndToExport(const std::vector<DatedEntry>& entries, const ExportRequest& request);

}  // namespace kv4100
