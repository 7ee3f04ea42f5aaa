#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "archive/ArchiveStore.h"

namespace kv4100 {

// What recomputing one chain of a machine found: the read-outs one archive recorded of it. A
// change to a stored record, a record removed or one added with a read-out's number breaks that
// read-out's link; a read-out removed leaves a gap in the numbers and breaks the link of the one
// after it.
struct ChainOfOrigin {
    QString origin;
    int readOuts = 0;
    std::optional<ArchivedReadOut> newest;
    // The first read-out whose link no longer matches its fields, its records and the link
    // before it.
    std::optional<ArchivedReadOut> firstBroken;
    int firstMissing = 0;  // the first sequence number missing from the chain; 0: none

    bool Intact() const { return !firstBroken && firstMissing == 0; }
};

// What recomputing a machine's chains found: one per archive whose read-outs the store holds (a
// laptop's archive has its own and those it brought from the server; the server has every
// laptop's), and the counts the pages show against the records.
struct ChainCheck {
    QString serial;
    std::vector<ChainOfOrigin> chains;  // by origin
    int64_t withoutReadOut = 0;         // records that name no read-out of the machine
    std::vector<QDate> miscountedDays;  // days whose kept counts are not their records'
    bool machineMiscounted = false;     // the machine list's count is not its records'
    // Claims of a read-out to a castration the archive does not hold (ClaimCheck).
    int64_t claimsWithoutRecord = 0;
    // Days whose daily versions are not as the stores leave them (CheckDayVersions).
    std::vector<QDate> misplacedDailyDays;
    // The machine list's span of days or count of daily records is not its records'.
    bool machineSpanWrong = false;
    QString failure;  // the archive could not be read; nothing else is known then

    bool Intact() const {
        return failure.isEmpty() && withoutReadOut == 0 && miscountedDays.empty() &&
               !machineMiscounted && claimsWithoutRecord == 0 && misplacedDailyDays.empty() &&
               !machineSpanWrong &&
               std::all_of(chains.begin(), chains.end(),
                           [](const ChainOfOrigin& c) { return c.Intact(); });
    }
};

// What the check found, as lines in the installed language: one when the chain is intact, a
// first line and one per finding otherwise. `when` writes a read-out's time.
QStringList ChainCheckLines(const ChainCheck& check,
                            const std::function<QString(const QDateTime&)>& when);

// Recomputes the chain of one machine from what the store holds.
ChainCheck CheckChain(ArchiveStore& store, const QString& serial);
// Every machine's, by serial number; one check without a serial number and with the failure when
// the machines cannot be read.
std::vector<ChainCheck> CheckChains(ArchiveStore& store);

}  // namespace kv4100
