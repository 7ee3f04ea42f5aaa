#pragma once

#include <QLocale>
#include <optional>

#include "can/DeviceLink.h"
#include "core/Clock.h"
#include "core/RegionalFormats.h"
#include "records/CastrationRecord.h"
#include "records/CastrationTexts.h"
#include "records/DownloadView.h"
#include "records/RecordTransfer.h"

namespace kv4100 {

// The castration log: download of the whole ring of 4000 treatment records, reported to `view`
// as one value when it ends, and the detail texts with the gas sensor snapshot.
class CastrationLog {
  public:
    static constexpr int Capacity = CastrationLogTraits::Capacity;
    static constexpr uint32_t FirstRecordNumber = CastrationLogTraits::RecordNumberBase + 1;

    CastrationLog(const Clock& clock, DeviceLink& link, DownloadView& view,
                  const QLocale& locale = QLocale::system());

    // Asks for the whole ring. The load button checks first that no download runs and that the
    // main board is alive, and reads the serial number.
    void Start();
    void HandleFrame(const CanMessage& frame);
    void RetryTick();
    void AbortOnMainBoardTimeout();

    bool Active() const { return transfer_.Active(); }
    bool Retrying() const { return transfer_.Retrying(); }
    int Received() const { return transfer_.Received(); }  // progress bar position
    int Expected() const { return transfer_.Expected(); }
    bool ProgressVisible() const { return transfer_.ProgressVisible(); }
    // Copies of the record in `slot` that failed their CRC in this download.
    int BrokenCopies(int slot) const { return transfer_.BrokenCopies(slot); }

    const CastrationRecord& Record(int slot) const { return transfer_.At(slot); }
    // Nothing for a slot outside the store.
    std::optional<CastrationDetail> DetailTexts(int slot) const;
    const RegionalFormats& Formats() const { return formats_; }

  private:
    void ReportIfFinished();

    RecordTransfer<CastrationLogTraits> transfer_;
    DownloadView& view_;
    RegionalFormats formats_;
};

}  // namespace kv4100
