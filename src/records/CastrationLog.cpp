#include "CastrationLog.h"

namespace kv4100 {

CastrationLog::CastrationLog(const Clock& clock, RecordLogLinks links, const QLocale& locale)
    : transfer_(clock, links.sendFrame, links.mainBoardAlive),
      links_(std::move(links)),
      formats_(locale) {}

void CastrationLog::Start() {
    if (links_.clearList) {
        links_.clearList();
    }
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
    if (!transfer_.ListDue() || !links_.appendList) {
        return;
    }
    links_.appendList(transfer_.TakeListLines(
        [this](const CastrationRecord& r) { return CastrationListLine(r, formats_); }));
}

std::optional<CastrationDetail> CastrationLog::DetailTexts(int slot) const {
    if (slot < 0 || slot >= Capacity) {
        return std::nullopt;
    }
    return DescribeCastration(transfer_.At(slot), formats_);
}

}  // namespace kv4100
