#pragma once

#include <QLocale>
#include <functional>
#include <memory>
#include <optional>

#include "archive/ArchiveIntake.h"
#include "can/CanLink.h"
#include "can/TPCANBasic.h"
#include "core/Clock.h"
#include "diagnostics/RecordingAdapter.h"
#include "diagnostics/TraceWriter.h"
#include "diagnostics/TrendRing.h"
#include "params/ParamFile.h"
#include "params/ParamTransfer.h"
#include "records/CastrationLog.h"
#include "records/DailyLog.h"
#include "records/DownloadView.h"
#include "session/ArchiveView.h"
#include "session/DownloadProgress.h"
#include "session/LiveValues.h"
#include "session/ServiceCapture.h"
#include "session/ServiceRecordView.h"
#include "session/StatusView.h"

namespace kv4100 {

// Where a session shows what it learns. The window renders on screen; the command line keeps
// what it needs for its result. Every view must outlive the session.
struct SessionViews {
    ParamView& params;
    StatusView& status;
    DownloadView& downloads;
};

// Everything the tool does with the device, for any front end: it owns the adapter link, the
// parameter transfer and both logs, wires them to one another and runs the steps of the two
// periodic ticks. A front end owns the timers that call MainTick and PollTick, turns its user's
// actions into the requests below and renders the views and the state it reads here.
//
// Every read-all that runs to its end leaves a snapshot of the parameters, and every write (the
// clock set's too) a write event with the value read before, written and read back; once the
// serial number is known both are stored in the archive and shown through the ServiceRecordView.
//
// A finished download travels as one value: the log reports it here, the session attaches the
// serial number, hands the value to the front end's DownloadView and, once the serial number
// (and for the daily log the newest day's count) is there or has not come within Patience,
// merges it into the archive. From then on the download is settled.
class DeviceSession final : private DailyCountSource, private DownloadView {
  public:
    static constexpr int PollIntervalMs = 120;
    // How long a finished download waits for the serial number and the newest day's count.
    static constexpr std::chrono::seconds Patience{3};

    DeviceSession(std::unique_ptr<TPCANBasic> adapter, const Clock& clock, SessionViews views,
                  const QLocale& locale);
    ~DeviceSession() override;

    // --- the ticks ---------------------------------------------------------------------------
    // The 100 ms main tick: clock set, adapter open and loss check, read pump with dispatch,
    // liveness, the downloads' retries and waits, the read-all pacing, the pending parameter
    // read, the trend sample.
    void MainTick();
    // The 120 ms poll tick: the next parameter of the poll cycle.
    void PollTick();
    // Routes one received frame by its identifier.
    void Dispatch(const CanMessage& message);

    // --- what a front end asks for -------------------------------------------------------------
    // The user's double-click on the adapter box: disconnects, or connects again.
    void ToggleConnectionByUser() { link_->ToggleByUser(); }
    void Shutdown() { link_->Shutdown(); }
    // Why the adapter cannot be opened or was lost, once per reason; empty otherwise.
    QString TakeAdapterFailure() { return link_->TakeFailureReport(); }
    void StartReadAll();
    void ReadParam(int index) { params_->ReadParamNow(index); }
    // A value that is not plausible goes out only when `implausible` says Write: after the user
    // confirmed it, or when forced.
    ParamTransfer::WriteResult WriteParamText(int index, const QString& text,
                                              Implausible implausible = Implausible::Refuse);
    // Writes a parameter file's editable values; `path` only names the file in messages.
    ParamImport ImportParams(const ParamFileContent& content, const QString& path,
                             Implausible implausible = Implausible::Refuse);
    void RequestClockSet() { params_->RequestClockSet(); }
    // A clock set was dropped because the adapter went away before it could be sent; once.
    bool TakeClockSetDropped() { return params_->TakeClockSetDropped(); }
    // Reads parameters 28 and 31; the download starts once the newest record number is known.
    // Does nothing while a daily download waits or runs, or while the main board is silent.
    void RequestDailyDownload();
    // Reads parameter 31 and asks for the whole castration ring. Does nothing while one runs or
    // while the main board is silent.
    void RequestCastrationDownload();
    // From now on every settled download is merged into `archive` under the machine's serial
    // number, the snapshots and write events are added to it, and `view` hears how it went. Both
    // must outlive the session.
    void AttachArchive(ArchiveIntake& archive, ArchiveView& view);
    // From now on `view` hears of every snapshot and write event; it must outlive the session.
    void ShowServiceRecords(ServiceRecordView& view) { recordView_ = &view; }
    // The bus trace: every frame read or sent from now on, to a candump log file. Empty on
    // success, otherwise why the file cannot be written.
    QString StartRecording(const QString& path);
    // Ends the bus trace: empty, or why its last lines could not be written.
    QString StopRecording();
    // Why the bus trace ended by itself (a full disk, a folder gone), once; empty otherwise.
    QString TakeRecordingEnded() { return trace_.TakeStopMessage(); }
    // From now on every main tick adds a sample of the live values to Trends().
    void StartTrendSampling();

    // --- what a front end reads ----------------------------------------------------------------
    const CanLink& Link() const { return *link_; }
    const ParamTransfer& Params() const { return *params_; }
    const DailyLog& Daily() const { return *daily_; }
    const CastrationLog& Castrations() const { return *castrations_; }
    // Whether the bus trace records, and to which file.
    const TraceWriter& Trace() const { return trace_; }
    // How far the download of `log` is, for either front end's progress bar.
    DownloadProgress Progress(LogKind log) const;
    // The serial number as the parameter grid shows it; empty until the main board answered.
    QString SerialNumber() const;
    // The download of each log that finished last, nothing before the first or while a new one
    // runs; the serial number is attached once known.
    const std::optional<DailyDownload>& FinishedDaily() const { return dailyState_.finished; }
    const std::optional<CastrationDownload>& FinishedCastrations() const {
        return castrationState_.finished;
    }
    // The last download of `log` has finished and waits for nothing any more.
    bool Settled(LogKind log) const;
    // No clock set waits to be sent, and no snapshot or write event for its last replies or the
    // serial number.
    bool ServiceRecordsSettled() const {
        return !params_->ClockSetPending() && capture_->Settled();
    }
    const LiveValues& Live() const { return live_; }
    // The samples since StartTrendSampling; nothing before.
    const TrendRing* Trends() const { return trends_.get(); }

  private:
    // A finished download and what it still waits for.
    template <typename Record>
    struct DownloadState {
        std::optional<FinishedDownload<Record>> finished;
        bool waiting = false;  // for the serial number or the newest day's count
        MonoTime waitingSince{};
    };

    // DailyCountSource: parameter 28 and the piece counters, for the newest day's count.
    int32_t NewestRecordNumber() const override;
    std::optional<int32_t> PieceCountMax() const override;

    // DownloadView: what the logs report.
    void DownloadStarted(LogKind log) override;
    void DailyFinished(const DailyDownload& download) override;
    void CastrationsFinished(const CastrationDownload& download) override;
    void DailyCounted(int slot, const DailyRecord& record) override;

    void HandleParamReply(const CanMessage& message);
    // The snapshots and write events finished in this tick, to the archive and the front end.
    void RecordServiceRecords();
    // What is said when one of them is not stored: without a serial number, with a serial
    // number that was never set (0), or after the store's own message.
    struct NotStoredTexts {
        QString noSerial;
        QString unsetSerial;
        QString failed;
    };
    // Stores one of them with `add` unless its serial number is missing.
    void Store(const QString& serial, const std::function<ArchiveOutcome()>& add,
               const NotStoredTexts& texts);
    void StartDailyDownload();
    void SampleTrends();

    template <typename Record>
    void Finish(DownloadState<Record>& state, const FinishedDownload<Record>& download);
    void AttachSerialNumber();
    // Whether a finished download of this log still lacks its serial number or its count.
    bool StillWaiting(const DailyDownload& download) const;
    bool StillWaiting(const CastrationDownload& download) const;
    bool ReadOutClockHeard() const;
    // Settles the waiting downloads whose serial number and count have arrived, or all of them
    // once `givingUp`.
    void SettleWaiting(bool givingUp);
    template <typename Record>
    void Settle(DownloadState<Record>& state, bool givingUp);
    template <typename Record>
    void Merge(const FinishedDownload<Record>& download, bool announce);
    // Who, where and when for a merge of `log`, with the device clock as last heard.
    ReadOut ReadOutNow(ReadOutLog log, int held) const;

    SessionViews views_;
    ArchiveIntake* archive_ = nullptr;
    ArchiveView* archiveView_ = nullptr;
    ServiceRecordView* recordView_ = nullptr;
    MonoTime serialAskedAt_{};
    DownloadState<DailyRecord> dailyState_;
    DownloadState<CastrationRecord> castrationState_;
    LiveValues live_;
    bool pulseSinceSample_ = false;
    std::unique_ptr<TrendRing> trends_;
    const Clock& clock_;
    std::unique_ptr<TPCANBasic> adapter_;
    TraceWriter trace_;
    std::unique_ptr<RecordingAdapter> tap_;
    std::unique_ptr<CanLink> link_;
    std::unique_ptr<ParamTransfer> params_;
    std::unique_ptr<ServiceCapture> capture_;
    std::unique_ptr<DailyLog> daily_;
    std::unique_ptr<CastrationLog> castrations_;
};

}  // namespace kv4100
