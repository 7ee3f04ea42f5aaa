/*
 * Carries out one parsed command and turns its outcome into the program's exit code. Run refuses
 * bad output paths, hands archive commands to CliArchive, and for the rest creates an adapter and
 * a DeviceSession before it branches to a method per command. The device methods begin with
 * WaitForMainBoard, then make a request of the session and wait in RunUntil, whose local event
 * loop ticks the session until a condition holds, time is up or the main board falls silent.
 * Replies and broadcasts are observed through views_, archive messages through archiveLines_.
 * Results go to env_.out or the -o file, while messages and progress go to env_.err, so piped
 * output stays free of them.
 */
#include "cli/CliRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "archive/ArchiveFiles.h"
#include "cli/CliArchive.h"
#include "cli/StatusReport.h"
#include "core/TextFile.h"
#include "params/ParDefs.h"
#include "params/ParamCodec.h"
#include "params/ParamFile.h"
#include "records/CsvExport.h"

namespace kv4100 {
namespace {

// Interval after which an unanswered parameter request is repeated. ParamsSet also uses it as the
// time it grants the automatic read-back before it asks itself.
constexpr int AskAgainMs = 500;

// One clock for the whole process: a runner keeps its address in env_.clock, so the object has to
// outlive every runner.
const SystemClock& DefaultClock() {
    static const SystemClock clock;
    return clock;
}

Implausible ForceOf(const CliOptions& options) {
    return options.force ? Implausible::Write : Implausible::Refuse;
}

// The commands for which Run tries the -o path before it connects. Status, ParamsSet and ClockSet
// are left out because they print through WriteOut and do not look at options_.output.
bool WritesOutput(CliCommand command) {
    return command == CliCommand::ParamsRead || command == CliCommand::RecordsCastrations ||
           command == CliCommand::RecordsDaily || command == CliCommand::ServiceReport;
}

}  // namespace

// progress_ is built from env_, so env_ has to be declared before it in the class. The clock may
// still be null at that moment, which is why the initializer picks the default itself instead of
// relying on the body below.
CliRunner::CliRunner(CliOptions options, CliEnvironment environment)
    : options_(std::move(options)),
      env_(std::move(environment)),
      progress_(env_.err, env_.errIsTerminal, env_.clock ? *env_.clock : DefaultClock()) {
    // From here on env_.clock is not null, and the other methods dereference it without a check.
    if (!env_.clock) {
        env_.clock = &DefaultClock();
    }
}

CliRunner::~CliRunner() = default;

// Carries every message, including the closing line of a successful download. The text is
// converted to the local 8-bit encoding, unlike results, which are written as UTF-8.
void CliRunner::Error(const QString& text) {
    std::fprintf(env_.err, "%s\n", qPrintable(text));
    std::fflush(env_.err);
}

// The order matters: the archive is protected before any command can write, archive commands leave
// before an adapter is created, and the output path is tried before the device is asked for
// anything.
int CliRunner::Run() {
    // No command writes its result over the archive or the files beside it.
    if (!options_.output.isEmpty() && env_.openArchive) {
        // Only the location is asked for here; Open is not called on this object. AttachArchive
        // fetches its own.
        const QString archive = env_.openArchive()->Location();
        if (NamesArchiveFile(options_.output, archive)) {
            Error(ArchiveFileRefusedMessage(options_.output, archive));
            return ExitUsage;
        }
    }
    if (IsArchiveCommand(options_.command)) {
        return CliArchive(options_, env_).Run();
    }
    // Found now rather than after a download of several seconds.
    if (WritesOutput(options_.command) && !options_.output.isEmpty() &&
        !CanSaveTextFile(options_.output)) {
        Error(CannotWriteMessage(options_.output));
        return ExitUsage;
    }
    // A --can option wins over env_.canChoice even when its text is empty, because value_or looks
    // only at whether the option is present.
    const QString choice = options_.can.value_or(env_.canChoice);
    QString warning;
    auto adapter = env_.createAdapter(choice, *env_.clock, &warning);
    // Any warning from creating the adapter ends the command, so a session is not started with an
    // adapter other than the one asked for without the user noticing.
    if (!warning.isEmpty()) {
        Error(warning);
        return ExitNoDevice;
    }
    // views_ takes all three view roles, so a single object holds the status snapshot and the
    // reply counters that the waits below compare.
    session_ = std::make_unique<DeviceSession>(std::move(adapter), *env_.clock,
                                               SessionViews{views_, views_, views_}, env_.locale);
    session_->ShowServiceRecords(views_);
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when CliCommand gains a value. The archive commands have already returned above; with Help
    // and Version they are listed only to make the switch complete.
    switch (options_.command) {
        case CliCommand::Status:
            return Status();
        case CliCommand::ParamsRead:
            AttachArchive();
            // The argument is evaluated first, so ArchivedOr asks about the archive after the
            // whole command has run.
            return ArchivedOr(ParamsRead());
        case CliCommand::ParamsWrite:
            AttachArchive();
            return ArchivedOr(ParamsWrite());
        case CliCommand::ParamsSet:
            AttachArchive();
            return ArchivedOr(ParamsSet());
        case CliCommand::ClockSet:
            AttachArchive();
            return ArchivedOr(ClockSet());
        case CliCommand::ServiceReport:
            return ServiceReport();
        case CliCommand::RecordsCastrations:
            AttachArchive();
            // Not wrapped in ArchivedOr like its neighbours: Records calls it itself, because the
            // --strict result has to rank below a failed archiving.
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
        case CliCommand::ArchiveParams:
        case CliCommand::ArchiveSync:
        case CliCommand::ArchiveServerSetup:
        case CliCommand::ArchiveBackup:
        case CliCommand::ArchiveExport:
        case CliCommand::ArchiveImport:
        case CliCommand::ArchiveComplications:
        case CliCommand::ArchiveDuties:
        case CliCommand::ArchiveMedicine:
        case CliCommand::ArchiveDrugLog:
        case CliCommand::ArchivePersons:
        case CliCommand::ArchiveReview:
            break;
    }
    return ExitUsage;
}

// Replaces only ExitDone. A command that already failed keeps its own code, for instance
// ExitPartly stays ExitPartly even if nothing was archived.
int CliRunner::ArchivedOr(int exit) const {
    return exit == ExitDone && archiveLines_.NotArchived() ? ExitNotArchived : exit;
}

// An archive that cannot be opened now is tried again by the merge, whose message says why it
// failed; the download and its file go on without it.
void CliRunner::AttachArchive() {
    // Without an archive nothing is attached and archiveLines_ is not handed to the session.
    if (options_.noArchive || !env_.openArchive) {
        return;
    }
    archive_ = env_.openArchive();
    if (const ArchiveOutcome opened = archive_->Open(); opened.ok && !opened.message.isEmpty()) {
        Error(opened.message);  // its mode was tightened
    }
    session_->AttachArchive(*archive_, archiveLines_);
}

// Callers that show progress finish it first, so these lines do not run into the progress output.
void CliRunner::ShowArchiveLines() {
    for (const QString& line : archiveLines_.Take()) {
        Error(line);
    }
}

// Starts a main tick and a poll tick and blocks in a local event loop. Without timeoutMs the wait
// has no time limit, so the caller needs a condition that is sure to come true or must set
// needsMainBoard. The timers end with the call: a request made between two waits is carried on by
// these ticks only in the next RunUntil.
CliRunner::Wait CliRunner::RunUntil(const std::function<bool()>& done, std::optional<int> timeoutMs,
                                    bool needsMainBoard, const std::function<void()>& eachTick) {
    // done is called once before any tick, so a condition that is already true costs no waiting. A
    // condition with side effects must allow for this extra call, as the tick counter in
    // ParamsWrite does.
    if (done()) {
        return Wait::Done;
    }
    // The 0 is only a filler for a missing timeout; the deadline is compared only when timeoutMs
    // is set.
    const MonoTime deadline = env_.clock->Monotonic() + milliseconds(timeoutMs.value_or(0));
    Wait result = Wait::TimedOut;
    QEventLoop loop;
    QTimer mainTick;
    QTimer pollTick;
    const CanLink& link = session_->Link();
    mainTick.setInterval(link.TickIntervalMs());
    pollTick.setInterval(DeviceSession::PollIntervalMs);
    QObject::connect(&pollTick, &QTimer::timeout, [this] { session_->PollTick(); });
    QObject::connect(&mainTick, &QTimer::timeout, [&] {
        // The session works first, then eachTick, then done, so both see what this tick brought
        // about.
        session_->MainTick();
        if (eachTick) {
            eachTick();
        }
        // Work that is done counts even when the tick that finished it took long: a merge that
        // waits for another program's archive holds the tick, not the device.
        if (done()) {
            result = Wait::Done;
        } else if (needsMainBoard && !link.MainBoardHeard()) {
            result = Wait::MainBoardSilent;
        } else if (timeoutMs && env_.clock->Monotonic() >= deadline) {
            result = Wait::TimedOut;
        } else {
            // The link may ask for another interval while the loop runs. Setting it on a running
            // QTimer restarts the timer, so it is touched only when it differs.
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

// Has no timeout of its own: it ends when the read-all is no longer active or the main board is
// silent. Parameters that stayed unanswered still count as Done here; ParamsRead looks at them
// afterwards.
CliRunner::Wait CliRunner::RunReadAll(const std::function<void()>& eachTick) {
    const ParamTransfer& params = session_->Params();
    const Wait ran =
        RunUntil([&params] { return !params.ReadAllActive(); }, std::nullopt, true, eachTick);
    // A read-all also ends when the main board falls silent: it gives up then, unanswered.
    return ran == Wait::Done && !session_->Link().MainBoardAlive() ? Wait::MainBoardSilent : ran;
}

// Has to succeed before a command asks the device for anything, since later waits treat a silent
// main board as a failure. Here silence is the normal start, so needsMainBoard is false. The
// wait's own result is ignored and the link is asked instead, which tells the three failures
// apart.
bool CliRunner::WaitForMainBoard() {
    const CanLink& link = session_->Link();
    RunUntil([&link] { return link.MainBoardAlive() || link.FailureIsFinal(); }, options_.timeoutMs,
             false);
    if (link.MainBoardAlive()) {
        return true;
    }
    if (link.FailureIsFinal()) {
        Error(link.Failure() + u'.');  // no waiting makes this adapter open
        return false;
    }
    // Divided as a double so that fractions survive: 1500 ms is reported as 1.5, not 1.
    const double seconds = options_.timeoutMs / 1000.0;
    if (link.State() != AdapterState::Connected) {
        const QString why =
            link.Failure().isEmpty()
                ? QCoreApplication::translate("CliRunner", "CAN-Adapter kann nicht geöffnet werden")
                : link.Failure();
        // Both texts go into one arg call, so a percent sign with a digit inside the adapter's
        // message is not taken for a placeholder.
        Error(QCoreApplication::translate("CliRunner", "%1 (%2 s versucht).")
                  .arg(why, QString::number(seconds)));
    } else {
        Error(QCoreApplication::translate("CliRunner",
                                          "Die Hauptplatine antwortet nicht (%1 s gewartet).")
                  .arg(seconds));
    }
    return false;
}

// The common end for a wait that lost the main board. Progress is finished and collected archive
// lines are shown first, so what was archived before the break is still reported.
int CliRunner::Silent() {
    progress_.Finish();
    ShowArchiveLines();
    // The adapter itself went away (a played trace that has ended, an adapter pulled out): the
    // main board fell silent only because nothing is heard any more.
    const CanLink& link = session_->Link();
    if (link.State() == AdapterState::Failed && !link.Failure().isEmpty()) {
        Error(QCoreApplication::translate("CliRunner", "%1. Die Arbeit ist nicht fertig geworden.")
                  .arg(link.Failure()));
        return ExitNoDevice;
    }
    Error(QCoreApplication::translate("CliRunner",
                                      "Die Hauptplatine ist während der Arbeit verstummt."));
    return ExitNoDevice;
}

// Waits at most the read-back patience plus one second. The result is ignored on purpose of the
// flow: neither a timeout nor a silent main board changes the exit code of a command whose own
// work is done.
void CliRunner::SettleServiceRecords() {
    const int patienceMs = int(ServiceCapture::ReadBackPatience.count()) + 1000;
    RunUntil([this] { return session_->ServiceRecordsSettled(); }, patienceMs, false);
    ShowArchiveLines();
}

// Waits for a new reply rather than a valid value, since a value read earlier would end the wait
// at once. The count is therefore taken before the request goes out. With a timeout of 10000 ms
// and a repeat every 500 ms, a parameter that stays unanswered is requested roughly twenty times.
CliRunner::Wait CliRunner::ReadParam(int index) {
    const int before = views_.Replies(index);
    MonoTime askedAt = env_.clock->Monotonic();
    session_->ReadParam(index);
    return RunUntil([&] { return views_.Replies(index) > before; }, options_.timeoutMs, true,
                    [&] {
                        if (env_.clock->Monotonic() - askedAt >= milliseconds(AskAgainMs)) {
                            askedAt = env_.clock->Monotonic();
                            session_->ReadParam(index);
                        }
                    });
}

// A full disk or closed pipe may show only when the buffer is flushed, so both the byte count and
// the flush are checked. The flush stands first in the condition so that it runs even after a
// short write.
bool CliRunner::WriteOut(const QByteArray& bytes) {
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), env_.out) == size_t(bytes.size());
    if (std::fflush(env_.out) != 0 || !written) {
        Error(QCoreApplication::translate("CliRunner",
                                          "Die Standardausgabe kann nicht geschrieben werden."));
        return false;
    }
    return true;
}

// Standard output and file share this path, and a failure of either is reported here already;
// callers just pass the code on.
int CliRunner::WriteResult(const QStringList& lines) {
    if (options_.output.isEmpty()) {
        return WriteOut(JoinTextLines(lines)) ? ExitDone : ExitUsage;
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
    // Every node has to be alive and every listed part of the snapshot present. One missing node
    // keeps Status waiting until its timeout.
    const auto everythingSeen = [&] {
        for (int n = 0; n < NodeCount; ++n) {
            if (link.StateOf(static_cast<Node>(n)) != NodeState::Alive) {
                return false;
            }
        }
        return s.clockDate && s.heater && s.gasSensor && s.displayIndicators && s.serialNumber;
    };
    // What has not been heard within the time given is reported as not seen. The serial number
    // is asked for, again every half second until it comes.
    MonoTime askedAt = env_.clock->Monotonic();
    session_->ReadParam(Param::SerialNumber);
    const auto askAgain = [&] {
        if (!s.serialNumber && env_.clock->Monotonic() - askedAt >= milliseconds(AskAgainMs)) {
            askedAt = env_.clock->Monotonic();
            session_->ReadParam(Param::SerialNumber);
        }
    };
    // Only a silent main board is an error. After a timeout the report is printed with whatever
    // was seen, and the exit code is still ExitDone.
    if (RunUntil(everythingSeen, options_.timeoutMs, true, askAgain) == Wait::MainBoardSilent) {
        return Silent();
    }
    const QByteArray text = options_.json
                                ? StatusJson(link, s)
                                : StatusText(link, s, RegionalFormats(env_.locale)).toUtf8();
    return WriteOut(text) ? ExitDone : ExitUsage;
}

// An incomplete read is still written out; the missing parameters are named afterwards and turn
// the result into ExitPartly.
int CliRunner::ParamsRead() {
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    const ParamTransfer& params = session_->Params();
    session_->StartReadAll();
    progress_.Start(QCoreApplication::translate("CliRunner", "Parameter"));
    // Counted anew on each call. Valid adds 1 or 0, so three valid parameters give 3, whatever
    // order they arrive in.
    const auto validCount = [&params] {
        int valid = 0;
        for (int i = 0; i < ParamCount; ++i) {
            valid += params.Value(i).Valid;
        }
        return valid;
    };
    if (RunReadAll([&] { progress_.Update(validCount(), ParamCount); }) != Wait::Done) {
        return Silent();
    }
    const int valid = validCount();
    progress_.Update(valid, ParamCount);
    progress_.Finish();
    SettleServiceRecords();
    const int written = WriteResult(BuildParamFile(params.ValueTexts()));
    if (written != ExitDone) {
        return written;
    }
    // The count is passed twice: translate uses it to choose singular or plural, arg puts it in
    // place of %1.
    Error(options_.output.isEmpty()
              ? QCoreApplication::translate("CliRunner", "%1 Parameter auf der Standardausgabe",
                                            nullptr, valid)
                    .arg(valid)
              : QCoreApplication::translate("CliRunner", "%1 Parameter in %2", nullptr, valid)
                    .arg(QString::number(valid), OutputName()));
    if (!views_.Unanswered().isEmpty()) {
        Error(ReadAllIncompleteMessage(views_.Unanswered()));
        return ExitPartly;
    }
    return ExitDone;
}

// The file is read and checked before the device is waited for, so a wrong file is reported at
// once and without an adapter answering.
int CliRunner::ParamsWrite() {
    QString error;
    const auto text = ReadTextFile(options_.file, &error);
    if (!text) {
        Error(error);
        return ExitUsage;
    }
    const ParamFileContent content = ParseParamFile(*text);
    if (const QString notAFile = NotAParamFileMessage(content, options_.file);
        !notAFile.isEmpty()) {
        Error(notAFile);
        return ExitPartly;
    }
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    // A serial number in the file is written only over the one the machine has, unless forced.
    const bool namesSerial =
        std::any_of(content.lines.begin(), content.lines.end(),
                    [](const ParamFileLine& line) { return line.index == Param::SerialNumber; });
    if (namesSerial && !options_.force) {
        // Fetches the machine's present serial number before the import. If it does not come, the
        // command ends with nothing written.
        const Wait read = ReadParam(Param::SerialNumber);
        if (read == Wait::MainBoardSilent) {
            return Silent();
        }
        if (read == Wait::TimedOut) {
            Error(QCoreApplication::translate("CliRunner", "Parameter %1 wird nicht beantwortet.")
                      .arg(Param::SerialNumber));
            return ExitNoDevice;
        }
    }
    const ParamImport import = session_->ImportParams(content, options_.file, ForceOf(options_));
    if (!import.error.isEmpty()) {
        Error(import.error);  // the lines before it are written; nothing is read back
        return ExitPartly;
    }
    // One tick sends the read-back of the last write, then the read-all shows what the device
    // took.
    int ticks = 0;
    // The call before the first tick makes ticks 1, which is not enough; the first tick makes it 2
    // and ends the wait. Exactly one main tick runs.
    if (RunUntil([&ticks] { return ++ticks > 1; }, std::nullopt, true) != Wait::Done) {
        return Silent();
    }
    session_->StartReadAll();
    if (RunReadAll() != Wait::Done) {
        return Silent();
    }
    SettleServiceRecords();
    // Reported only after the read-back, so lines left out do not keep the written ones from being
    // read and settled.
    if (!import.notWritten.isEmpty()) {
        Error(import.notWrittenMessage);
        return ExitPartly;
    }
    return ExitDone;
}

// The parameter is read before it is written: whether it can be edited is decided after that, and
// the message about a changed serial number quotes the value the machine had.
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
    const ParamTransfer& params = session_->Params();
    if (!params.EditableText(index)) {
        Error(QCoreApplication::translate("CliRunner", "Parameter %1 kann nicht geändert werden.")
                  .arg(index));
        return ExitUsage;
    }
    const auto written = session_->WriteParamText(index, options_.paramValue, ForceOf(options_));
    if (written == ParamTransfer::WriteResult::Implausible) {
        // The dereference below relies on WriteParamText reporting Implausible only for a text
        // that parses; the text is parsed again just to name the value in the message.
        const auto raw = ParseEnteredParamText(index, options_.paramValue, env_.locale);
        Error(ImplausibleValueMessage(index, *raw, env_.locale) + u' ' +
              QCoreApplication::translate("CliRunner",
                                          "Nicht geschrieben; mit --force wird er geschrieben."));
        return ExitUsage;
    }
    if (written == ParamTransfer::WriteResult::SerialNumberChange) {
        const auto raw = ParseEnteredParamText(index, options_.paramValue, env_.locale);
        Error(SerialNumberChangeMessage(params.Value(index).Raw, *raw) + u' ' +
              QCoreApplication::translate("CliRunner",
                                          "Nicht geschrieben; mit --force wird sie geschrieben."));
        return ExitUsage;
    }
    // Catches every remaining result, so a kind of refusal added later ends here instead of being
    // taken for a write.
    if (written != ParamTransfer::WriteResult::Sent) {
        Error(RefusedValueMessage(index, options_.paramValue, env_.locale));
        return ExitUsage;
    }
    // The next main tick reads the written parameter back.
    const int before = views_.Replies(index);
    // Allows the automatic read-back half a second. Only when no reply comes in that time does
    // ReadParam ask explicitly, with the full timeout.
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
    SettleServiceRecords();
    // Prints the value held after the read-back, not the text that was typed, so the user sees
    // what the device made of it.
    return WriteOut(params.ValueText(index).toUtf8() + '\n') ? ExitDone : ExitUsage;
}

int CliRunner::ClockSet() {
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    const ParamTransfer& params = session_->Params();
    session_->RequestClockSet();
    // No time limit: the wait ends when the request is no longer pending or the main board falls
    // silent.
    if (RunUntil([&params] { return !params.ClockSetPending(); }, std::nullopt, true) !=
        Wait::Done) {
        return Silent();
    }
    // The broadcast of the second after the set shows the new time whatever the device was busy
    // with when the frames came.
    const int before = views_.ClockBroadcasts();
    // Two further broadcasts are needed: if 7 were counted before, the wait ends at 9. A single
    // one could still carry the time from before the set.
    const Wait shown =
        RunUntil([&] { return views_.ClockBroadcasts() >= before + 2; }, options_.timeoutMs, true);
    if (shown == Wait::MainBoardSilent) {
        return Silent();
    }
    SettleServiceRecords();
    const StatusSnapshot& s = views_.Status();
    // Date and time are both checked before they are dereferenced below. The clock request has
    // gone out by then, so this reports a missing confirmation.
    if (shown == Wait::TimedOut || !s.clockDate || !s.clockTime) {
        Error(
            QCoreApplication::translate("CliRunner",
                                        "Die Geräteuhr wurde gestellt, aber das Gerät sendet seine "
                                        "Uhrzeit nicht."));
        return ExitNoDevice;
    }
    const QString clock = s.clockDate->toString(QStringLiteral("dd.MM.yyyy")) + u' ' +
                          RegionalFormats(env_.locale).FixedTime(*s.clockTime) + u'\n';
    return WriteOut(clock.toUtf8()) ? ExitDone : ExitUsage;
}

// Both logs take the same path; only the request, the label and the writer differ. An exit code is
// chosen in this order: a failed wait or write, then a failed archiving, then unreadable records
// under --strict, then ExitDone.
int CliRunner::Records(bool castrations) {
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    const LogKind log = castrations ? LogKind::Castrations : LogKind::Daily;
    if (castrations) {
        session_->RequestCastrationDownload();
        progress_.Start(QCoreApplication::translate("CliRunner", "Kastrationen"));
    } else {
        session_->RequestDailyDownload();
        progress_.Start(QCoreApplication::translate("CliRunner", "Tagesaufzeichnungen"));
    }
    // Settled: the records are all here, with the serial number and the newest day's count
    // unless they did not come in time.
    if (RunUntil([&] { return session_->Settled(log); }, std::nullopt, true,
                 [&] { ShowProgress(log); }) != Wait::Done) {
        return Silent();
    }
    // The finished download is dereferenced without a check, which relies on Settled having been
    // true for this log just before.
    const int written = castrations ? WriteDownload(*session_->FinishedCastrations())
                                    : WriteDownload(*session_->FinishedDaily());
    if (written != ExitDone) {
        return written;
    }
    // The file and the archive hold all the device could give: done, unless asked to be strict.
    const bool unreadable = castrations ? !session_->FinishedCastrations()->unreadable.empty()
                                        : !session_->FinishedDaily()->unreadable.empty();
    const int done = ArchivedOr(ExitDone);
    return done == ExitDone && unreadable && options_.strict ? ExitUnreadable : done;
}

// Leaves the display alone while no download is running, for instance while the session still
// waits for the serial number after the last record.
void CliRunner::ShowProgress(LogKind log) {
    if (const DownloadProgress progress = session_->Progress(log); progress.running) {
        progress_.Update(progress.done, progress.total);
    }
}

int CliRunner::WriteDownload(const CastrationDownload& download) {
    const int count = int(download.records.size());
    // The last tick may have drawn less than the whole, say 118 of 120, so the display is brought
    // to the full count before it is finished.
    progress_.Update(count, count);
    progress_.Finish();
    ShowArchiveLines();
    const int written =
        WriteResult(BuildCastrationCsv(download.records, env_.clock->LocalNow().date(),
                                       download.serial, options_.serviceColumns, env_.locale));
    if (written == ExitDone) {
        Error(
            options_.output.isEmpty()
                ? QCoreApplication::translate(
                      "CliRunner", "%1 Kastrationen auf der Standardausgabe", nullptr, count)
                      .arg(count)
                : QCoreApplication::translate("CliRunner", "%1 Kastrationen in %2", nullptr, count)
                      .arg(QString::number(count), OutputName()));
        // Unreadable records are named only after the result was written, and they do not change
        // the code returned here; Records decides about --strict.
        if (!download.unreadable.empty()) {
            Error(UnreadableRecordsText(download.unreadable));
        }
    }
    return written;
}

// Keeps the order of the castration writer: finish the progress, show archive lines, write, then
// report. The daily table takes no service columns option.
int CliRunner::WriteDownload(const DailyDownload& download) {
    const int count = int(download.records.size());
    progress_.Update(count, count);
    progress_.Finish();
    ShowArchiveLines();
    const int written = WriteResult(BuildDailyCsv(download.records, env_.clock->LocalNow().date(),
                                                  download.serial, env_.locale));
    if (written == ExitDone) {
        Error(options_.output.isEmpty()
                  ? QCoreApplication::translate("CliRunner",
                                                "%1 Tagesaufzeichnungen auf der Standardausgabe",
                                                nullptr, count)
                        .arg(count)
                  : QCoreApplication::translate("CliRunner", "%1 Tagesaufzeichnungen in %2",
                                                nullptr, count)
                        .arg(QString::number(count), OutputName()));
        if (!download.unreadable.empty()) {
            Error(UnreadableRecordsText(download.unreadable));
        }
    }
    return written;
}

// For messages only; saving uses options_.output as it was given.
QString CliRunner::OutputName() const {
    return QDir::toNativeSeparators(options_.output);
}

}  // namespace kv4100
