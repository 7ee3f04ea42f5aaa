#pragma once

#include <algorithm>
#include <cstdint>

#include "records/CastrationLog.h"
#include "records/DailyLog.h"

namespace kv4100 {

// How far a download is, counted in what its list will show: `done` records listed so far of the
// `total` that can still be. Slots that come back empty (a ring not yet full) or damaged beyond
// repair in the device are answered like records but listed as nothing, so a ring of 2500 records
// ends at 2500 of 2500, not 4000. A download the main board broke off counts nothing until a
// record that still arrives resumes it.
struct DownloadProgress {
    bool running = false;  // started and not yet finished: its bar is shown
    int done = 0;
    int total = 0;
    bool operator==(const DownloadProgress&) const = default;
};

// The progress of either log (DailyLog, CastrationLog) from its slots.
template <typename Log>
DownloadProgress ProgressOf(const Log& log) {
    if (!log.ProgressVisible()) {
        return {};
    }
    // The status bit of a record that went through completion in this download, in either log.
    constexpr uint32_t Completed = RecordTransfer<CastrationLogTraits>::CompleteBit;
    static_assert(Completed == RecordTransfer<DailyLogTraits>::CompleteBit);
    int listed = 0;
    int empty = 0;
    for (int slot = 0; slot < Log::Capacity; ++slot) {
        const auto& record = log.Record(slot);
        if ((record.Status & Completed) != 0) {
            ++(record.Nummer > 0 ? listed : empty);
        }
    }
    const int total = std::max(log.Expected() - empty, listed);
    return {true, log.Active() ? listed : 0, total};
}

}  // namespace kv4100
