#include "cli/CliRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "archive/SqliteArchive.h"
#include "cli/CliArchive.h"
#include "cli/StatusReport.h"
#include "params/ParDefs.h"
#include "params/ParamCodec.h"
#include "params/ParamFile.h"
#include "params/TextFile.h"
#include "records/CsvExport.h"
#include "session/AdapterFactory.h"

namespace kv4100 {
namespace {

constexpr int SerialNumberIndex = 31;
constexpr int PieceCounterCount = 8;
constexpr int AskAgainMs = 500;
constexpr int ClockPatienceMs = 1500;

const SystemClock& DefaultClock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace

CliRunner::CliRunner(CliOptions options, CliEnvironment environment)
    : options_(std::move(options)),
      env_(std::move(environment)),
      progress_(env_.err, env_.errIsTerminal, env_.clock ? *env_.clock : DefaultClock()) {
    if (!env_.clock) {
        env_.clock = &DefaultClock();
    }
}

CliRunner::~CliRunner() = default;

void CliRunner::Error(const QString& text) {
    std::fprintf(env_.err, "%s\n", qPrintable(text));
    std::fflush(env_.err);
}

int CliRunner::Run() {
    if (IsArchiveCommand(options_.command)) {
        return CliArchive(options_, env_).Run();
    }
    const QString choice = options_.can.value_or(env_.canChoice);
    QString warning;
    auto adapter = CreateAdapter(choice, env_.simOptions, *env_.clock, &warning);
    if (!warning.isEmpty()) {
        Error(warning);
        return ExitNoDevice;
    }
    session_ = std::make_unique<DeviceSession>(
        std::move(adapter), *env_.clock,
        SessionViews{views_, views_, views_.dailyList, views_.castrationList}, env_.locale);
    switch (options_.command) {
        case CliCommand::Status:
            return Status();
        case CliCommand::ParamsRead:
            return ParamsRead();
        case CliCommand::ParamsWrite:
            return ParamsWrite();
        case CliCommand::ParamsSet:
            return ParamsSet();
        case CliCommand::ClockSet:
            return ClockSet();
        case CliCommand::RecordsCastrations:
            AttachArchive();
            return Records(true);
        case CliCommand::RecordsDaily:
            AttachArchive();
            return Records(false);
        case CliCommand::Help:
        case CliCommand::Version:
        case CliCommand::ArchiveMachines:
        case CliCommand::ArchiveDays:
        case CliCommand::ArchiveReadOuts:
        case CliCommand::ArchiveReport:
        case CliCommand::ArchiveCsv:
        case CliCommand::ArchiveVerify:
            break;
    }
    return ExitUsage;
}

// An archive that cannot be opened is reported once; the download and its file go on without
// it, and each merge tries to open it again.
void CliRunner::AttachArchive() {
    if (options_.noArchive || env_.archivePath.isEmpty()) {
        return;
    }
    archive_ = std::make_unique<SqliteArchive>(env_.archivePath);
    const ArchiveOutcome opened = archive_->Open();
    if (!opened.ok) {
        Error(opened.message);
    }
    session_->AttachArchive(*archive_, archiveLines_);
}

CliRunner::Wait CliRunner::RunUntil(const std::function<bool()>& done, std::optional<int> timeoutMs,
                                    bool needsMainBoard, const std::function<void()>& eachTick) {
    if (done()) {
        return Wait::Done;
    }
    const MonoTime deadline = env_.clock->Monotonic() + milliseconds(timeoutMs.value_or(0));
    Wait result = Wait::TimedOut;
    QEventLoop loop;
    QTimer mainTick;
    QTimer pollTick;
    CanLink& link = session_->Link();
    mainTick.setInterval(link.TickIntervalMs());
    pollTick.setInterval(DeviceSession::PollIntervalMs);
    QObject::connect(&pollTick, &QTimer::timeout, [this] { session_->PollTick(); });
    QObject::connect(&mainTick, &QTimer::timeout, [&] {
        session_->MainTick();
        if (eachTick) {
            eachTick();
        }
        if (needsMainBoard && !link.MainBoardAlive()) {
            result = Wait::MainBoardSilent;
        } else if (done()) {
            result = Wait::Done;
        } else if (timeoutMs && env_.clock->Monotonic() >= deadline) {
            result = Wait::TimedOut;
        } else {
            if (mainTick.interval() != link.TickIntervalMs()) {
                mainTick.setInterval(link.TickIntervalMs());
            }
            return;
        }
        loop.quit();
    });
    mainTick.start();
    pollTick.start();
    loop.exec();
    return result;
}

bool CliRunner::WaitForMainBoard() {
    CanLink& link = session_->Link();
    if (RunUntil([&link] { return link.MainBoardAlive(); }, options_.timeoutMs, false) ==
        Wait::Done) {
        return true;
    }
    const double seconds = options_.timeoutMs / 1000.0;
    if (link.State() != AdapterState::Connected) {
        const QString why =
            link.Failure().isEmpty()
                ? QCoreApplication::translate("CliRunner", "CAN-Adapter kann nicht geöffnet werden")
                : link.Failure();
        Error(QCoreApplication::translate("CliRunner", "%1 (%2 s versucht).")
                  .arg(why, QString::number(seconds)));
    } else {
        Error(QCoreApplication::translate("CliRunner",
                                          "Die Hauptplatine antwortet nicht (%1 s gewartet).")
                  .arg(seconds));
    }
    return false;
}

int CliRunner::Silent() {
    progress_.Finish();
    Error(QCoreApplication::translate("CliRunner",
                                      "Die Hauptplatine ist während der Arbeit verstummt."));
    return ExitNoDevice;
}

CliRunner::Wait CliRunner::ReadParam(int index) {
    ParamTransfer& params = session_->Params();
    const int before = views_.Replies(index);
    MonoTime askedAt = env_.clock->Monotonic();
    params.ReadParamNow(index);
    return RunUntil([&] { return views_.Replies(index) > before; }, options_.timeoutMs, true,
                    [&] {
                        if (env_.clock->Monotonic() - askedAt >= milliseconds(AskAgainMs)) {
                            askedAt = env_.clock->Monotonic();
                            params.ReadParamNow(index);
                        }
                    });
}

int CliRunner::WriteResult(const QStringList& lines) {
    if (options_.output.isEmpty()) {
        const QByteArray bytes = JoinTextLines(lines);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), env_.out);
        std::fflush(env_.out);
        return ExitDone;
    }
    QString error;
    if (!SaveTextFile(options_.output, lines, &error)) {
        Error(error);
        return ExitUsage;
    }
    return ExitDone;
}

int CliRunner::Status() {
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    const CanLink& link = session_->Link();
    const StatusSnapshot& s = views_.Status();
    const auto everythingSeen = [&] {
        for (int n = 0; n < NodeCount; ++n) {
            if (link.StateOf(static_cast<Node>(n)) != NodeState::Alive) {
                return false;
            }
        }
        return s.clockDate && s.heater && s.gasSensor && s.displayIndicators;
    };
    // What has not been heard within the time given is reported as not seen.
    if (RunUntil(everythingSeen, options_.timeoutMs, true) == Wait::MainBoardSilent) {
        return Silent();
    }
    const QByteArray text = options_.json
                                ? StatusJson(link, s)
                                : StatusText(link, s, RegionalFormats(env_.locale)).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), env_.out);
    std::fflush(env_.out);
    return ExitDone;
}

int CliRunner::ParamsRead() {
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    ParamTransfer& params = session_->Params();
    params.StartReadAll();
    progress_.Start(QCoreApplication::translate("CliRunner", "Parameter"));
    const auto validCount = [&params] {
        int valid = 0;
        for (int i = 0; i < ParamCount; ++i) {
            valid += params.Value(i).Valid;
        }
        return valid;
    };
    if (RunUntil([&params] { return !params.ReadAllActive(); }, std::nullopt, true,
                 [&] { progress_.Update(validCount(), ParamCount); }) != Wait::Done) {
        return Silent();
    }
    progress_.Finish();
    const int written = WriteResult(BuildParamFile(params.ValueTexts()));
    if (written != ExitDone) {
        return written;
    }
    if (!views_.Unanswered().isEmpty()) {
        Error(ReadAllIncompleteMessage(views_.Unanswered()));
        return ExitPartly;
    }
    return ExitDone;
}

int CliRunner::ParamsWrite() {
    QString error;
    const auto text = ReadTextFile(options_.file, &error);
    if (!text) {
        Error(error);
        return ExitUsage;
    }
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    ParamTransfer& params = session_->Params();
    const ParamImport import = ApplyParamImport(params, ParseParamFile(*text), options_.file);
    if (!import.error.isEmpty()) {
        Error(import.error);  // the lines before it are written; nothing is read back
        return ExitPartly;
    }
    // One tick sends the read-back of the last write, then the read-all shows what the device
    // took.
    int ticks = 0;
    if (RunUntil([&ticks] { return ++ticks > 1; }, std::nullopt, true) != Wait::Done) {
        return Silent();
    }
    params.StartReadAll();
    if (RunUntil([&params] { return !params.ReadAllActive(); }, std::nullopt, true) != Wait::Done) {
        return Silent();
    }
    if (!import.notWritten.isEmpty()) {
        Error(import.notWrittenMessage);
        return ExitPartly;
    }
    return ExitDone;
}

int CliRunner::ParamsSet() {
    const int index = options_.paramIndex;
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    Wait read = ReadParam(index);
    if (read == Wait::MainBoardSilent) {
        return Silent();
    }
    if (read == Wait::TimedOut) {
        Error(QCoreApplication::translate("CliRunner", "Parameter %1 wird nicht beantwortet.")
                  .arg(index));
        return ExitNoDevice;
    }
    ParamTransfer& params = session_->Params();
    if (!params.EditableText(index)) {
        Error(QCoreApplication::translate("CliRunner", "Parameter %1 kann nicht geändert werden.")
                  .arg(index));
        return ExitUsage;
    }
    if (params.WriteParamText(index, options_.paramValue) != ParamTransfer::WriteResult::Sent) {
        Error(InvalidValueMessage(index, env_.locale));
        return ExitUsage;
    }
    // The next main tick reads the written parameter back.
    const int before = views_.Replies(index);
    read = RunUntil([&] { return views_.Replies(index) > before; }, AskAgainMs, true);
    if (read == Wait::TimedOut) {
        read = ReadParam(index);
    }
    if (read == Wait::MainBoardSilent) {
        return Silent();
    }
    if (read == Wait::TimedOut) {
        Error(QCoreApplication::translate("CliRunner", "Parameter %1 wird nicht beantwortet.")
                  .arg(index));
        return ExitNoDevice;
    }
    std::fprintf(env_.out, "%s\n", qPrintable(params.ValueText(index)));
    std::fflush(env_.out);
    return ExitDone;
}

int CliRunner::ClockSet() {
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    ParamTransfer& params = session_->Params();
    params.RequestClockSet();
    if (RunUntil([&params] { return !params.ClockSetPending(); }, std::nullopt, true) !=
        Wait::Done) {
        return Silent();
    }
    // The broadcast of the second after the set shows the new time whatever the device was busy
    // with when the frames came.
    const int before = views_.ClockBroadcasts();
    const Wait shown =
        RunUntil([&] { return views_.ClockBroadcasts() >= before + 2; }, options_.timeoutMs, true);
    if (shown == Wait::MainBoardSilent) {
        return Silent();
    }
    const StatusSnapshot& s = views_.Status();
    if (shown == Wait::TimedOut || !s.clockDate || !s.clockTime) {
        Error(
            QCoreApplication::translate("CliRunner",
                                        "Die Geräteuhr wurde gestellt, aber das Gerät sendet seine "
                                        "Uhrzeit nicht."));
        return ExitNoDevice;
    }
    std::fprintf(env_.out, "%s %s\n",
                 qPrintable(s.clockDate->toString(QStringLiteral("dd.MM.yyyy"))),
                 qPrintable(RegionalFormats(env_.locale).FixedTime(*s.clockTime)));
    std::fflush(env_.out);
    return ExitDone;
}

int CliRunner::Records(bool castrations) {
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    // The archive notes the device clock with the read-out; the clock comes once a second, and
    // a short download may otherwise end before it is first heard.
    if (RunUntil([this] { return views_.ClockBroadcasts() > 0; }, ClockPatienceMs, true) ==
        Wait::MainBoardSilent) {
        return Silent();
    }
    DailyLog& daily = session_->Daily();
    CastrationLog& castrationLog = session_->Castrations();
    const CliList& list = castrations ? views_.castrationList : views_.dailyList;
    std::function<bool()> done;
    std::function<void()> progress;
    if (castrations) {
        session_->RequestCastrationDownload();
        progress_.Start(QCoreApplication::translate("CliRunner", "Kastrationen"));
        done = [&list] { return list.Filled(); };
        progress = [&] { progress_.Update(castrationLog.Received(), castrationLog.Expected()); };
    } else {
        // The newest day's count is the piece counters' reading less its own; a counter that
        // does not answer leaves that count unknown, as in the window.
        for (int counter = 0; counter < PieceCounterCount; ++counter) {
            if (ReadParam(counter) == Wait::MainBoardSilent) {
                return Silent();
            }
        }
        session_->RequestDailyDownload();
        progress_.Start(QCoreApplication::translate("CliRunner", "Tagesaufzeichnungen"));
        // A device without daily records ends the download at once with an empty list.
        done = [&] { return !daily.Busy() && (list.Filled() || daily.Expected() == 0); };
        progress = [&] {
            if (!daily.Pending()) {
                progress_.Update(daily.Received(), daily.Expected());
            }
        };
    }
    if (RunUntil(done, std::nullopt, true, progress) != Wait::Done) {
        return Silent();
    }
    progress_.Finish();
    ParamTransfer& params = session_->Params();
    if (!params.Value(SerialNumberIndex).Valid) {
        if (ReadParam(SerialNumberIndex) == Wait::MainBoardSilent) {
            return Silent();
        }
    }
    const QDate today = env_.clock->LocalNow().date();
    const QString serial = params.ValueText(SerialNumberIndex);
    return WriteResult(castrations
                           ? BuildCastrationCsv(list.Slots(), castrationLog, today, serial,
                                                options_.serviceColumns, env_.locale)
                           : BuildDailyCsv(list.Slots(), daily, today, serial, env_.locale));
}

}  // namespace kv4100
