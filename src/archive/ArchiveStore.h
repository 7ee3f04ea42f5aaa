#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "records/CastrationRecord.h"
#include "records/DailyRecord.h"

namespace kv4100 {

// A machine in the archive: its serial number and the span of its castration records.
struct ArchivedMachine {
    QString serial;
    QDate first;
    QDate last;
    int64_t castrations = 0;
};

// One day of a machine's archived castrations.
struct ArchivedDay {
    QDate date;
    int castrations = 0;
    int left = 0;
    int right = 0;
};

// What a store operation did. A failed one says why in one sentence of the installed language that
// names the file.
struct ArchiveOutcome {
    bool ok = true;
    QString message;
    int added = 0;      // records the archive did not hold before
    int corrected = 0;  // daily records whose count a later download changed
};

// The archive of every record downloaded from any machine, kept past the device's rings.
// Records are only ever added (a daily count may be corrected), never deleted. Each merge is
// all or nothing: a failed one leaves the archive as it was.
class ArchiveStore {
  public:
    virtual ~ArchiveStore() = default;

    // Where the archive lives, as the messages name it.
    virtual QString Location() const = 0;
    // Opens the archive, creating or upgrading it as needed. A failed open leaves the store
    // unusable until the next Open.
    virtual ArchiveOutcome Open() = 0;
    virtual bool IsOpen() const = 0;

    // A castration record is held once per serial number, record number, date-time and
    // channel; records with a number of 0 or below are skipped.
    virtual ArchiveOutcome MergeCastrations(const QString& serial,
                                            const std::vector<CastrationRecord>& records) = 0;
    // A daily record is held once per serial number and date; a later download with a known
    // count replaces the one held.
    virtual ArchiveOutcome MergeDaily(const QString& serial,
                                      const std::vector<DailyRecord>& records) = 0;

    // Every machine with castration records, by serial number.
    virtual std::vector<ArchivedMachine> Machines() = 0;
    // The days from `from` to `to` (both included) that have castrations, in date order.
    virtual std::vector<ArchivedDay> DayCounts(const QString& serial, QDate from, QDate to) = 0;
    // The castration records of those days in time order, decoded from their stored bodies.
    virtual std::vector<CastrationRecord> Castrations(const QString& serial, QDate from,
                                                      QDate to) = 0;
    // The archived daily record of `date`, if any.
    virtual std::optional<DailyRecord> Daily(const QString& serial, QDate date) = 0;
};

// The archive file: KV4100_ARCHIVE when set, otherwise kv4100-archive.sqlite in the user's
// application data folder.
QString DefaultArchivePath();

}  // namespace kv4100
