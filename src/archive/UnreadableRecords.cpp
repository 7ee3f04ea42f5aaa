/*
 * Chooses which of a download's unreadable records a merge still has to store, and turns stored
 * ones back into the form a listing shows.
 */
#include "archive/UnreadableRecords.h"

#include <algorithm>

#include "archive/ArchiveStore.h"
#include "archive/StoreKeys.h"

namespace kv4100 {

QSet<int64_t> UnreadableNumbers(const std::vector<UnreadableRecord>& found) {
    QSet<int64_t> numbers;
    for (const UnreadableRecord& r : found) {
        // A record without a positive number cannot be matched with a held one, so it is neither
        // asked for here nor kept below.
        if (r.nummer > 0) {
            numbers.insert(r.nummer);
        }
    }
    return numbers;
}

std::vector<StoredUnreadable> UnreadableToKeep(ReadOutLog log,
                                               const std::vector<UnreadableRecord>& found,
                                               const QSet<int64_t>& held) {
    std::vector<StoredUnreadable> keep;
    // One set refuses both kinds of repeat: with 7 held and 7, 9, 9 found, only the first 9 is
    // kept.
    QSet<int64_t> taken = held;
    for (const UnreadableRecord& r : found) {
        if (r.nummer <= 0 || taken.contains(r.nummer)) {
            continue;
        }
        taken.insert(r.nummer);
        keep.push_back({ReadOutLogText(log), r.nummer, store::DateKey(r.day), r.body});
    }
    std::sort(keep.begin(), keep.end(), UnreadableBefore);
    return keep;
}

ArchivedUnreadable ListedUnreadable(const StoredUnreadable& stored) {
    return {ReadOutLogFromText(stored.log), stored.nummer,
            QDate::fromString(stored.datum, store::DateFormat)};
}

}  // namespace kv4100
