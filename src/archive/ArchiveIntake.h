#pragma once

#include <QString>
#include <vector>

#include "archive/ArchiveOutcome.h"
#include "archive/ReadOut.h"
#include "history/ServiceRecords.h"
#include "records/CastrationRecord.h"
#include "records/DailyRecord.h"
#include "records/FinishedDownload.h"

namespace kv4100 {

// What a device session puts into the archive: each finished download, merged as a read-out of
// its log, and the service history it records while the parameters are read and written. The
// few calls the session makes of the whole store (ArchiveStore), so that it depends on no more.
class ArchiveIntake {
  public:
    virtual ~ArchiveIntake() = default;

    // A castration record is held once per serial number, record number, date-time and
    // channel; records with a number of 0 or below are skipped. `origin` says where the records
    // come from; its counts of added and corrected records are the store's to fill. The records
    // the device held but that could not be read are kept once per log and number, unless the
    // archive holds a readable record of that number.
    virtual ArchiveOutcome MergeCastrations(
        const QString& serial, const std::vector<CastrationRecord>& records, const ReadOut& origin,
        const std::vector<UnreadableRecord>& unreadable = {}) = 0;
    // A daily record is held once per serial number and date; a later download with a known
    // count replaces the one held.
    virtual ArchiveOutcome MergeDaily(const QString& serial,
                                      const std::vector<DailyRecord>& records,
                                      const ReadOut& origin,
                                      const std::vector<UnreadableRecord>& unreadable = {}) = 0;

    // The service history: snapshots of a machine's parameters and the tool's writes, kept under
    // the serial number they name; like the records, never changed or deleted.
    virtual ArchiveOutcome AddParamSnapshot(const ParamSnapshot& snapshot) = 0;
    virtual ArchiveOutcome AddParamWrite(const ParamWrite& write) = 0;
};

}  // namespace kv4100
