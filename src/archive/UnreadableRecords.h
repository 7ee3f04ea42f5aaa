#pragma once

#include <QSet>
#include <vector>

#include "archive/ArchiveStore.h"
#include "archive/EvidenceChain.h"
#include "archive/ReadOut.h"
#include "records/FinishedDownload.h"

namespace kv4100 {

// The numbers of a download's unreadable records, for the store to say which of them it holds
// already (readable, or as unreadable from any read-out).
QSet<int64_t> UnreadableNumbers(const std::vector<UnreadableRecord>& found);

// What a merge keeps of the records of `log` that the device held but that could not be read:
// each record with a number once, unless the archive holds that number already (`held`), in the
// order the read-out's link takes them.
std::vector<StoredUnreadable> UnreadableToKeep(ReadOutLog log,
                                               const std::vector<UnreadableRecord>& found,
                                               const QSet<int64_t>& held);

// How a store lists them again.
ArchivedUnreadable ListedUnreadable(const StoredUnreadable& stored);

}  // namespace kv4100
