#pragma once

#include <QLocale>
#include <cstdint>
#include <optional>

#include "can/DeviceLink.h"
#include "core/Clock.h"
#include "core/RegionalFormats.h"
#include "records/DailyRecord.h"
#include "records/DailyTexts.h"
#include "records/DownloadView.h"
#include "records/RecordTransfer.h"

namespace kv4100 {

// Where the daily counts of the newest record come from: the cached raw value of parameter 28
// (the number of the newest daily record) and the highest piece counter, nothing until all
// piece counters have been read.
class DailyCountSource {
  public:
    virtual ~DailyCountSource() = default;
    virtual int32_t NewestRecordNumber() const = 0;
    virtual std::optional<int32_t> PieceCountMax() const = 0;
};

// The daily log: download of up to 1500 day summaries, their derived daily counts, the list
// lines and the detail texts.
class DailyLog {
  public:
    static constexpr int Capacity = DailyLogTraits::Capacity;
    static constexpr uint32_t FirstRecordNumber = 1;

    DailyLog(const Clock& clock, DeviceLink& link, DownloadView& view,
             const DailyCountSource& counts, const QLocale& locale = QLocale::system());

    // Waiting for parameter 28 before a download can start. Set by the load button.
    bool Pending() const { return pending_; }
    void SetPending(bool pending) { pending_ = pending; }
    // The load button does nothing while a download is asked for or running.
    bool Busy() const { return pending_ || transfer_.Active(); }

    // Asks for records 1 to the newest record number (at most 1500). With no records the
    // download ends at once, an empty log.
    void Start(int32_t newestRecordNumber);
    void HandleFrame(const CanMessage& frame);
    void RetryTick();
    // The main board fell silent: neither a waiting nor a running download goes on.
    void AbortOnMainBoardTimeout();
    // The piece counters were read: a newest record whose count was still unknown gets it now,
    // and a download that has ended reports it.
    void PieceCountersChanged();

    bool Active() const { return transfer_.Active(); }
    bool Retrying() const { return transfer_.Retrying(); }
    int Received() const { return transfer_.Received(); }  // progress bar position
    int Expected() const { return transfer_.Expected(); }  // progress bar maximum
    bool ProgressVisible() const { return transfer_.ProgressVisible(); }
    int BrokenCopies(int slot) const { return transfer_.BrokenCopies(slot); }

    const DailyRecord& Record(int slot) const { return transfer_.At(slot); }
    // Nothing for a slot outside the store.
    std::optional<DailyDetail> DetailTexts(int slot) const;
    const RegionalFormats& Formats() const { return formats_; }

  private:
    void UpdateCounts(int slot);
    void DeriveCounts(int slot);
    void ReportIfFinished();

    RecordTransfer<DailyLogTraits> transfer_;
    DownloadView& view_;
    const DailyCountSource& counts_;
    RegionalFormats formats_;
    bool pending_ = false;
};

}  // namespace kv4100
