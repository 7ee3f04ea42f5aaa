#pragma once

#include "records/FinishedDownload.h"

namespace kv4100 {

// Where the logs' downloads are reported: the start of one, its end as one value, and a day
// whose count became known after its download had ended. The logs report to the session, and
// the session to its front end.
class DownloadView {
  public:
    virtual ~DownloadView() = default;
    // Whatever the log's list showed is gone.
    virtual void DownloadStarted(LogKind log) = 0;
    virtual void DailyFinished(const DailyDownload& download) = 0;
    virtual void CastrationsFinished(const CastrationDownload& download) = 0;
    // The newest day's count arrived with the piece counters: the record from `slot` of the
    // daily download that ended last.
    virtual void DailyCounted(int slot, const DailyRecord& record) = 0;
};

}  // namespace kv4100
