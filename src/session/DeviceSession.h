#pragma once

#include <QLocale>
#include <memory>

#include "CanLink.h"
#include "CastrationLog.h"
#include "Clock.h"
#include "DailyLog.h"
#include "ParamTransfer.h"
#include "RecordListView.h"
#include "RecordingAdapter.h"
#include "StatusView.h"
#include "TPCANBasic.h"
#include "TraceWriter.h"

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
    // DailyCountSource: parameter 28 and the piece counters, for the newest day's count.
    int32_t NewestRecordNumber() const override;
    std::optional<int32_t> PieceCountMax() const override;

    void HandleParamReply(const CanMessage& message);
    void StartDailyDownload();

    SessionViews views_;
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
