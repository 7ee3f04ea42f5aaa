#include "DailyLog.h"

#include <algorithm>

namespace kv4100 {

DailyLog::DailyLog(const Clock& clock, RecordLogLinks links, DailyCountSources counts,
                   const QLocale& locale)
    : transfer_(clock, links.sendFrame, links.mainBoardAlive),
      links_(std::move(links)),
      counts_(std::move(counts)),
      formats_(locale) {}

void DailyLog::StartAufzDownload(int32_t newestRecordNumber) {
    if (links_.clearList) {
        links_.clearList();
    }
    const int count = std::clamp<int32_t>(newestRecordNumber, 0, Capacity);
    transfer_.Start(FirstRecordNumber, count);
    pending_ = false;
}

void DailyLog::HandleAufzFrame(const CanMessage& frame) {
    const std::optional<int> completed = transfer_.Accept(frame);
    if (!completed) {
        return;
    }
    UpdateAufzCounts(*completed);
    FillAufzList();
}

void DailyLog::AufzRetryTick() {
    transfer_.RetryTick();
}

void DailyLog::AbortOnMainBoardTimeout() {
    transfer_.Abort();
    pending_ = false;
}

// A day's count needs the counter reading of the following day, so a completion settles the
// completed record and its predecessor. Whatever order the records arrive in, both end up as
// an ascending download leaves them.
void DailyLog::UpdateAufzCounts(int slot) {
    DeriveCounts(slot);
    DeriveCounts((slot + Capacity - 1) % Capacity);
}

void DailyLog::DeriveCounts(int slot) {
    DailyRecord& record = transfer_.At(slot);
    if (record.Nummer <= 0) {
        return;
    }
    if (record.Nummer == counts_.newestRecordNumber()) {
        // The newest day is still running: its count grows up to the piece counters' reading.
        record.ZStandNext = counts_.pieceCountMax();
    } else {
        const int successor = (slot + 1) % Capacity;
        if (!transfer_.CompletedNow(successor)) {
            return;
        }
        record.ZStandNext = transfer_.At(successor).ZStand;
    }
    // Counter readings wrap like the device's 32-bit counter.
    record.Anzahl = static_cast<int32_t>(uint32_t(record.ZStandNext) - uint32_t(record.ZStand));
}

void DailyLog::FillAufzList() {
    if (!transfer_.ListDue() || !links_.appendList) {
        return;
    }
    links_.appendList(transfer_.TakeListLines(
        [this](const DailyRecord& r) { return DailyListLine(r, formats_); }));
}

std::optional<DailyDetail> DailyLog::DetailTexts(int slot) const {
    if (slot < 0 || slot >= Capacity) {
        return std::nullopt;
    }
    return DescribeDaily(transfer_.At(slot));
}

}  // namespace kv4100
