// Frames, ticks and commands straight to a device session, without a window: a fresh
// DeviceSession on a scripted adapter and a fake clock per input gets frames of any identifier,
// type, length and content through its dispatch and through the read pump of its main tick, main
// and poll ticks at any spacing, the requests a front end makes (both downloads, the read-all,
// reads and writes of parameters, a parameter file, the clock set, the user's disconnect),
// stretches of either log's ring answered at once, and a download carried to its end, so that it
// is merged into an archive (one that keeps nothing and fails when the input says so) and
// settles; in between it reads what a front end reads. Each input starts from a fresh session, so
// a finding replays. Every step is cheap, so that it runs a thousand inputs a second or more under
// the sanitizers; the trend samples are left to the window's fuzzer, as an hour of them is a
// megabyte to clear for every input.
#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <memory>

#include "FakeClock.h"
#include "FuzzFrames.h"
#include "ScriptedAdapter.h"
#include "SessionTestViews.h"
#include "params/ParamFile.h"
#include "session/DeviceSession.h"

using namespace kv4100;

namespace {

// Takes every merge and service record, or refuses them all with the store's kind of message.
class FuzzArchive final : public ArchiveIntake {
  public:
    bool fail = false;

    ArchiveOutcome MergeCastrations(const QString&, const std::vector<CastrationRecord>& records,
                                    const ReadOut&, const std::vector<UnreadableRecord>&) override {
        return Outcome(int(records.size()));
    }
    ArchiveOutcome MergeDaily(const QString&, const std::vector<DailyRecord>& records,
                              const ReadOut&, const std::vector<UnreadableRecord>&) override {
        return Outcome(int(records.size()));
    }
    ArchiveOutcome AddParamSnapshot(const ParamSnapshot&) override { return Outcome(0); }
    ArchiveOutcome AddParamWrite(const ParamWrite&) override { return Outcome(0); }

  private:
    ArchiveOutcome Outcome(int added) const {
        if (fail) {
            return {false, QStringLiteral("Das Archiv fuzz.sqlite ist gesperrt."), 0, 0, 0};
        }
        return {true, QString(), added, 0, 0};
    }
};

// Hears of every snapshot and write, as the window's service page does.
class IgnoredServiceRecords final : public ServiceRecordView {
  public:
    void SnapshotRecorded(const ParamSnapshot&) override {}
    void WriteRecorded(const ParamWrite&) override {}
};

// A status frame of the main board: it is heard.
CanMessage MainBoardStatus() {
    return Frame(0x010, {0});
}

// What a front end reads after its main tick; kept so that nothing is optimised away.
void ReadWhatAFrontEndReads(const DeviceSession& session) {
    volatile int sink = 0;
    for (const LogKind log : {LogKind::Daily, LogKind::Castrations}) {
        const DownloadProgress progress = session.Progress(log);
        sink = sink + progress.done + progress.total + session.Settled(log);
    }
    sink = sink + int(session.SerialNumber().size()) + session.ServiceRecordsSettled();
    if (const auto& daily = session.FinishedDaily()) {
        sink = sink + int(daily->records.size());
    }
    if (const auto& castrations = session.FinishedCastrations()) {
        sink = sink + int(castrations->records.size());
    }
}

void Command(DeviceSession& session, FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0:
            session.RequestCastrationDownload();
            break;
        case 1:
            session.RequestDailyDownload();
            break;
        case 2:
            session.StartReadAll();
            break;
        case 3:
            session.ReadParam(in.ConsumeIntegralInRange(0, ParamCount - 1));
            break;
        case 4: {
            const int index = in.ConsumeIntegralInRange(0, ParamCount - 1);
            const QString text = QString::fromStdString(in.ConsumeRandomLengthString(16));
            session.WriteParamText(index, text,
                                   in.ConsumeBool() ? Implausible::Write : Implausible::Refuse);
            break;
        }
        case 5: {
            const QString text = QString::fromStdString(in.ConsumeRandomLengthString(256));
            session.ImportParams(ParseParamFile(text), QStringLiteral("fuzz.kv4100"),
                                 in.ConsumeBool() ? Implausible::Write : Implausible::Refuse);
            break;
        }
        case 6:
            session.RequestClockSet();
            break;
        case 7:
            session.ToggleConnectionByUser();
            break;
        case 8:
            session.TakeAdapterFailure();
            session.TakeClockSetDropped();
            break;
        default:
            session.TakeRecordingEnded();
            break;
    }
}

// A download carried to its end: the adapter opens, the main board is heard, the download starts
// (the daily one once parameter 28 names the newest record), the device answers with a ring that
// holds a few records (the castration ring's other slots come back empty), the serial number and
// the device clock come, and the ticks go on until it has settled. Left to chance, these steps
// almost never line up.
void CompleteDownload(DeviceSession& session, ScriptedAdapter& adapter, FakeClock& clock,
                      FuzzedDataProvider& in, bool castrations) {
    const auto heardTick = [&] {
        adapter.incoming.push_back(MainBoardStatus());
        clock.Advance(std::chrono::milliseconds(100));
        session.MainTick();
    };
    adapter.initializeResult = Pcan::Ok;
    adapter.statusResult = Pcan::Ok;
    heardTick();
    const int held = in.ConsumeIntegralInRange(0, 40);
    if (castrations) {
        session.RequestCastrationDownload();
    } else {
        session.RequestDailyDownload();
        session.Dispatch(ParamReplyFrame(Param::NewestDailyRecord, held));
    }
    // The daily log asks for its records from number 1 on, in slots 1 to `held`.
    const int first = castrations ? 0 : 1;
    const auto dispatch = [&session](const CanMessage& m) { session.Dispatch(m); };
    SendPartOfLog(in, castrations, first, held, true, dispatch);
    if (castrations) {
        SendEmptySlots(true, held, CastrationLog::Capacity - held, dispatch);
    }
    session.Dispatch(ParamReplyFrame(Param::SerialNumber, in.ConsumeIntegral<int32_t>()));
    session.Dispatch(Frame(Id::ClockBroadcast, {0x07, 0x03, 0x24, 0, 0x30, 0x05, 0x09}));
    for (int tick = 0; tick < 5; ++tick) {
        heardTick();
    }
    ReadWhatAFrontEndReads(session);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The session needs no application object; one keeps Qt's texts and locales as in the tool.
    static int argc = 1;
    static char name[] = "kv4100-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    // A zone with daylight-saving switches, named once: without TZ the C library looks at
    // /etc/localtime again at every conversion of a local time, a tenth of the fuzzer's time.
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "Europe/Berlin");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    FakeClock clock;
    QuietViews views;
    FuzzArchive archive;
    IgnoredServiceRecords records;
    auto* adapter = new ScriptedAdapter;  // owned by the session
    DeviceSession session(std::unique_ptr<TPCANBasic>(adapter), clock,
                          SessionViews{views, views, views},
                          in.ConsumeBool() ? QLocale(QLocale::German) : QLocale(QLocale::English));
    if (in.ConsumeBool()) {
        session.AttachArchive(archive, views);
    }
    session.ShowServiceRecords(records);

    bool downloadCompleted = false;
    while (in.remaining_bytes() > 0) {
        const int op = in.ConsumeIntegralInRange(0, 24);
        switch (op) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                session.Dispatch(ChooseFrame(in));
                break;
            case 5:
            case 6:
                session.Dispatch(ChooseParamReply(in));
                break;
            case 7:
            case 8:
                // Frames wait in the adapter and go through the read pump of the next tick.
                adapter->incoming.push_back(ChooseFrame(in));
                [[fallthrough]];
            case 9:
                clock.Advance(std::chrono::milliseconds(in.ConsumeIntegralInRange(0, 4000)));
                session.MainTick();
                break;
            case 10:
                session.PollTick();
                break;
            case 11:
                Command(session, in);
                break;
            case 12:
            case 13: {
                // A stretch of a log's ring; whole rings would leave the fuzzer a few hundred
                // inputs a second.
                const bool castrations = op == 12;
                const int first = in.ConsumeIntegralInRange(0, CastrationLog::Capacity - 1);
                const int count = in.ConsumeIntegralInRange(1, 40);
                SendPartOfLog(in, castrations, first, count, false,
                              [&session](const CanMessage& m) { session.Dispatch(m); });
                break;
            }
            case 14:
                adapter->initializeResult = in.ConsumeBool() ? Pcan::Ok : Pcan::HardwareGone;
                adapter->statusResult = in.ConsumeBool() ? Pcan::Ok : Pcan::HardwareGone;
                archive.fail = in.ConsumeBool();
                break;
            case 15:
            case 16:
                // One per input, the castration ring's (12,000 frames, most of an input's time)
                // only now and then.
                if (!downloadCompleted && (op == 16 || in.ConsumeIntegralInRange(0, 15) == 15)) {
                    downloadCompleted = true;
                    CompleteDownload(session, *adapter, clock, in, op == 15);
                }
                break;
            case 17:
                ReadWhatAFrontEndReads(session);
                break;
            case 18:
                // The user or a daylight-saving switch moves the wall clock alone.
                clock.SetLocal(clock.LocalNow().addSecs(in.ConsumeIntegralInRange(-7200, 7200)));
                break;
            default:
                // Time passes between two steps of a front end, a tick at a time.
                clock.Advance(std::chrono::milliseconds(100));
                session.MainTick();
                break;
        }
        adapter->written.clear();
    }
    return 0;
}
