#pragma once

#include <QString>

namespace kv4100 {

// What a store operation did. A failed one says why in one sentence of the installed language that
// names the file.
struct ArchiveOutcome {
    bool ok = true;
    QString message;
    int added = 0;      // records the archive did not hold before
    int corrected = 0;  // daily records whose count a later download changed
    int readOut = 0;    // the sequence number the merge was recorded under
    // Not a failure of the store: what was handed to it contradicts what it holds (another
    // store's read-out that does not fit its chain here).
    bool refused = false;
};
}  // namespace kv4100
