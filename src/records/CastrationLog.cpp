#include "records/CastrationLog.h"

namespace kv4100 {

CastrationLog::CastrationLog(const Clock& clock, DeviceLink& link, RecordListView& list,
                             const QLocale& locale)
    : transfer_(clock, link), list_(list), formats_(locale) {}

void CastrationLog::Start() {
    list_.ClearList();
    transfer_.Start(FirstRecordNumber, Capacity);
}

void CastrationLog::HandleFrame(const CanMessage& frame) {
    if (transfer_.Accept(frame)) {
        FillList();
    }
}

void CastrationLog::RetryTick() {
    transfer_.RetryTick();
}

void CastrationLog::AbortOnMainBoardTimeout() {
    transfer_.Abort();
}

void CastrationLog::FillList() {
    if (!transfer_.ListDue()) {
        return;
    }
    list_.AppendList(transfer_.TakeListLines(
        [this](const CastrationRecord& r) { return CastrationListLine(r, formats_); }));
}

std::optional<CastrationDetail> CastrationLog::DetailTexts(int slot) const {
    if (slot < 0 || slot >= Capacity) {
        return std::nullopt;
    }
    return DescribeCastration(transfer_.At(slot), formats_);
}

}  // namespace kv4100
