#include "records/DailyLog.h"

#include <algorithm>

namespace kv4100 {

DailyLog::DailyLog(const Clock& clock, DeviceLink& link, DownloadView& view,
                   const DailyCountSource& counts, const QLocale& locale)
    : transfer_(clock, link), view_(view), counts_(counts), formats_(locale) {}

void DailyLog::Start(int32_t newestRecordNumber) {
    view_.DownloadStarted(LogKind::Daily);
    const int count = std::clamp<int32_t>(newestRecordNumber, 0, Capacity);
    transfer_.Start(FirstRecordNumber, count);
    pending_ = false;
    ReportIfFinished();  // a log without records
}

void DailyLog::HandleFrame(const CanMessage& frame) {
    const std::optional<int> completed = transfer_.Accept(frame);
    if (!completed) {
        return;
    }
    UpdateCounts(*completed);
    ReportIfFinished();
}

void DailyLog::RetryTick() {
    transfer_.RetryTick();
}

void DailyLog::AbortOnMainBoardTimeout() {
    transfer_.Abort();
    pending_ = false;
}

// A day's count needs the counter reading of the following day, so a completion settles the
// completed record and its predecessor. Whatever order the records arrive in, both end up as
// an ascending download leaves them.
void DailyLog::UpdateCounts(int slot) {
    DeriveCounts(slot);
    DeriveCounts((slot + Capacity - 1) % Capacity);
}

// A count is known only when both readings are real: the successor's own, decoded from a sound
// body, or for the newest day the piece counters'. A damaged successor reads 0, which would
// give the negated counter reading as the day's count.
void DailyLog::DeriveCounts(int slot) {
    DailyRecord& record = transfer_.At(slot);
    if (record.Nummer <= 0) {
        return;
    }
    bool known = false;
    if (record.Nummer == counts_.NewestRecordNumber()) {
        // The newest day is still running: its count grows up to the piece counters' reading.
        const std::optional<int32_t> counters = counts_.PieceCountMax();
        record.ZStandNext = counters.value_or(0);
        known = counters.has_value();
    } else {
        const int successor = (slot + 1) % Capacity;
        if (!transfer_.CompletedNow(successor)) {
            record.AnzahlKnown = false;  // settled when the successor arrives
            return;
        }
        const DailyRecord& next = transfer_.At(successor);
        record.ZStandNext = next.ZStand;
        known = next.Nummer > 0;
    }
    // Counter readings wrap like the device's 32-bit counter.
    record.Anzahl = static_cast<int32_t>(uint32_t(record.ZStandNext) - uint32_t(record.ZStand));
    record.AnzahlKnown = known;
}

void DailyLog::PieceCountersChanged() {
    const int32_t newest = counts_.NewestRecordNumber();
    if (newest <= 0) {
        return;
    }
    for (int slot = 0; slot < Capacity; ++slot) {
        const DailyRecord& record = transfer_.At(slot);
        if (record.Nummer != newest || record.AnzahlKnown) {
            continue;
        }
        DeriveCounts(slot);
        if (record.AnzahlKnown && transfer_.Finished()) {
            view_.DailyCounted(slot, record);
        }
    }
}

void DailyLog::ReportIfFinished() {
    if (transfer_.FinishDue()) {
        view_.DailyFinished(transfer_.TakeFinished());
    }
}

std::optional<DailyDetail> DailyLog::DetailTexts(int slot) const {
    if (slot < 0 || slot >= Capacity) {
        return std::nullopt;
    }
    return DescribeDaily(transfer_.At(slot));
}

}  // namespace kv4100
