#pragma once

#include <QString>
#include <vector>

#include "records/CastrationRecord.h"
#include "records/DailyRecord.h"

namespace kv4100 {

enum class LogKind { Daily, Castrations };

// The end of one log's download as a value: every record the device still holds, in ring order
// from the oldest, with the slot of the ring each came from. An empty log is a finished download
// too. A day whose count is not known yet (the newest day waits for the piece counters) says so
// in its record; the session attaches the machine's serial number once the main board has
// answered for it.
template <typename Record>
struct FinishedDownload {
    std::vector<Record> records;
    std::vector<int> listedSlots;
    QString serial;  // empty until known

    // Where the record from `slot` stands, or -1 when it is not listed.
    int PositionOf(int slot) const {
        for (size_t i = 0; i < listedSlots.size(); ++i) {
            if (listedSlots[i] == slot) {
                return int(i);
            }
        }
        return -1;
    }
};

using DailyDownload = FinishedDownload<DailyRecord>;
using CastrationDownload = FinishedDownload<CastrationRecord>;

}  // namespace kv4100
