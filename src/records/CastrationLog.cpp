/*
 * Downloads the castration ring by handing frames and retry ticks to the record transfer, and
 * passes the finished result to the view. The end is looked for only after an accepted frame.
 */
#include "records/CastrationLog.h"

namespace kv4100 {

CastrationLog::CastrationLog(const Clock& clock, DeviceLink& link, DownloadView& view,
                             const QLocale& locale)
    : transfer_(clock, link), view_(view), formats_(locale) {}

void CastrationLog::Start() {
    view_.DownloadStarted(LogKind::Castrations);
    transfer_.Start(FirstRecordNumber, Capacity);
}

void CastrationLog::HandleFrame(const CanMessage& frame) {
    if (transfer_.Accept(frame)) {
        ReportIfFinished();
    }
}

void CastrationLog::RetryTick() {
    transfer_.RetryTick();
}

void CastrationLog::AbortOnMainBoardTimeout() {
    transfer_.Abort();
}

void CastrationLog::ReportIfFinished() {
    if (transfer_.FinishDue()) {
        view_.CastrationsFinished(transfer_.TakeFinished());
    }
}

std::optional<CastrationDetail> CastrationLog::DetailTexts(int slot) const {
    // Slots count from 0, so 3999 is the last one and 4000 gives nothing.
    if (slot < 0 || slot >= Capacity) {
        return std::nullopt;
    }
    return DescribeCastration(transfer_.At(slot), formats_);
}

}  // namespace kv4100
