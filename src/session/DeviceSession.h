#pragma once

#include <QLocale>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "archive/ArchiveStore.h"
#include "can/CanLink.h"
#include "can/TPCANBasic.h"
#include "core/Clock.h"
#include "diagnostics/RecordingAdapter.h"
#include "diagnostics/TraceWriter.h"
#include "params/ParamTransfer.h"
#include "records/CastrationLog.h"
#include "records/DailyLog.h"
#include "records/RecordListView.h"
#include "session/ArchiveView.h"
#include "session/StatusView.h"

namespace kv4100 {

// Where a session shows what it learns. The window renders on screen; the command line keeps
// what it needs for its result. Every view must outlive the session.
struct SessionViews {
    ParamView& params;
    StatusView& status;
    RecordListView& dailyList;
    RecordListView& castrationList;
};

// Everything the tool does with the device, for any front end: it owns the adapter link, the
// parameter transfer and both logs, wires them to one another and runs the steps of the two
// periodic ticks. A front end owns the timers that call MainTick and PollTick, turns its user's
// actions into the Request/Start calls below and renders the views and the state accessors.
class DeviceSession final : private DailyCountSource {
  public:
    static constexpr int PollIntervalMs = 120;

    DeviceSession(std::unique_ptr<TPCANBasic> adapter, const Clock& clock, SessionViews views,
                  const QLocale& locale);
    ~DeviceSession();

    // The 100 ms main tick: clock set, adapter open and loss check, read pump with dispatch,
    // liveness, the downloads' retries, the read-all pacing and the pending parameter read.
    void MainTick();
    // The 120 ms poll tick: the next parameter of the poll cycle.
    void PollTick();
    // Routes one received frame by its identifier.
    void Dispatch(const CanMessage& message);

    // Reads parameters 28 and 31; the download starts once the newest record number is known.
    // Does nothing while a daily download waits or runs, or while the main board is silent.
    void RequestDailyDownload();
    // Reads parameter 31 and asks for the whole castration ring. Does nothing while one runs or
    // while the main board is silent.
    void RequestCastrationDownload();

    // From now on every finished download is merged into `store` under the machine's serial
    // number, and `view` hears how it went. Both must outlive the session.
    void AttachArchive(ArchiveStore& store, ArchiveView& view);
    // The bus trace: every frame read or sent from now on, to a candump log file. Empty on
    // success, otherwise why the file cannot be written.
    QString StartRecording(const QString& path);
    void StopRecording() { trace_.Stop(); }
    TraceWriter& Trace() { return trace_; }

    CanLink& Link() { return *link_; }
    const CanLink& Link() const { return *link_; }
    ParamTransfer& Params() { return *params_; }
    const ParamTransfer& Params() const { return *params_; }
    DailyLog& Daily() { return *daily_; }
    const DailyLog& Daily() const { return *daily_; }
    CastrationLog& Castrations() { return *castrations_; }
    const CastrationLog& Castrations() const { return *castrations_; }

  private:
    // A log's list as the front end sees it; the session learns from it when a download has
    // finished and which records it listed.
    class ArchivingList final : public RecordListView {
      public:
        ArchivingList(RecordListView& shown, std::function<void(std::vector<int>)> filled,
                      std::function<void(int)> replaced)
            : shown_(shown), filled_(std::move(filled)), replaced_(std::move(replaced)) {}
        void ClearList() override { shown_.ClearList(); }
        void AppendList(std::vector<RecordListLine> lines) override;
        void ReplaceLine(const RecordListLine& line) override;

      private:
        RecordListView& shown_;
        std::function<void(std::vector<int>)> filled_;
        std::function<void(int)> replaced_;
    };

    // DailyCountSource: parameter 28 and the piece counters, for the newest day's count.
    int32_t NewestRecordNumber() const override;
    std::optional<int32_t> PieceCountMax() const override;

    void HandleParamReply(const CanMessage& message);
    void StartDailyDownload();
    // Merges the waiting downloads once the serial number is known.
    void MergeWaitingDownloads();
    void MergeCastrations(const std::vector<int>& listedSlots);
    void MergeDaily(const std::vector<int>& listedSlots, bool quietOnSuccess);
    // Gives up on the waiting downloads when the serial number does not come.
    void GiveUpWaitingMerges();
    // Who, where and when for a merge of `log`, with the device clock as last heard.
    ReadOut ReadOutNow(ReadOutLog log, int held) const;

    SessionViews views_;
    ArchivingList dailyList_;
    ArchivingList castrationList_;
    ArchiveStore* archive_ = nullptr;
    ArchiveView* archiveView_ = nullptr;
    // Finished downloads whose serial number has not arrived yet, since when they wait.
    std::optional<std::vector<int>> dailyWaiting_;
    std::optional<std::vector<int>> castrationsWaiting_;
    MonoTime waitingSince_{};
    // The device clock's last broadcast and when it arrived.
    std::optional<QDateTime> deviceClock_;
    MonoTime deviceClockAt_{};
    const Clock& clock_;
    std::unique_ptr<TPCANBasic> adapter_;
    TraceWriter trace_;
    std::unique_ptr<RecordingAdapter> tap_;
    std::unique_ptr<CanLink> link_;
    std::unique_ptr<ParamTransfer> params_;
    std::unique_ptr<DailyLog> daily_;
    std::unique_ptr<CastrationLog> castrations_;
};

}  // namespace kv4100
