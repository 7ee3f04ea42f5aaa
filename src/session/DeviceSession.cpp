/*
 * Runs a session with the device on the CAN bus: it builds the chain from adapter to transfers,
 * hands incoming frames to whoever handles them, and brings finished downloads, parameter
 * snapshots and writes into the archive if one is attached. MainTick drives the work in a fixed
 * order. A finished download passes through Finish, which starts a wait for the serial number, the
 * device clock and the piece counters, then through Settle, which ends the wait, and Merge, which
 * stores it. The last live readings and one state per download are shared between these steps.
 */
#include "session/DeviceSession.h"

#include "archive/SerialNumber.h"

#include <QCoreApplication>
#include <cmath>

namespace kv4100 {
namespace {

// How often a write that waits for the serial number asks for it.
constexpr milliseconds AskSerialAgainAfter{500};

// Called for frames routed as display digits, so what is neither left nor right is the middle
// group.
DigitGroup DigitGroupOf(uint32_t id) {
    switch (id) {
        case Id::DisplayDigitsLeft:
            return DigitGroup::Left;
        case Id::DisplayDigitsRight:
            return DigitGroup::Right;
        default:
            return DigitGroup::Middle;
    }
}

// The device broadcasts its clock every second; an older reading no longer tells its time.
constexpr std::chrono::seconds DeviceClockFreshness{3};

// The overloads on the download's type, here and below, let Settle and Merge be written once as
// templates for both logs.
ReadOutLog LogOf(const DailyDownload&) {
    return ReadOutLog::Daily;
}

ReadOutLog LogOf(const CastrationDownload&) {
    return ReadOutLog::Castrations;
}

ArchiveOutcome MergeInto(ArchiveIntake& archive, const DailyDownload& download,
                         const ReadOut& origin) {
    return archive.MergeDaily(download.serial, download.records, origin, download.unreadable);
}

ArchiveOutcome MergeInto(ArchiveIntake& archive, const CastrationDownload& download,
                         const ReadOut& origin) {
    return archive.MergeCastrations(download.serial, download.records, origin, download.unreadable);
}

// The number passed to translate() picks the singular or plural form of the translation; the %1 in
// the text is filled by arg() afterwards.
QString Merged(const DailyDownload& download, const ArchiveOutcome& merged) {
    return QCoreApplication::translate(
               "DeviceSession",
               "Archiv: %1 neue Tageswerte des Geräts %2 gespeichert, %3 berichtigt.", nullptr,
               int(merged.added))
        .arg(QString::number(merged.added), download.serial, QString::number(merged.corrected));
}

QString Merged(const CastrationDownload& download, const ArchiveOutcome& merged) {
    return QCoreApplication::translate("DeviceSession",
                                       "Archiv: %1 neue Kastrationen des Geräts %2 gespeichert.",
                                       nullptr, int(merged.added))
        .arg(QString::number(merged.added), download.serial);
}

// A main board whose serial number was never set answers 0: no machine can be told by it, and
// nothing is archived under it.
bool NamesMachine(const QString& serial) {
    // toLongLong() gives 0 for an empty or non-numeric text as well, so those name no machine
    // either. Callers that need to tell "not read" from "0" test isEmpty() themselves.
    return serial.toLongLong() != 0;
}

// Follows the store's own message about a failed merge.
QString NotArchived() {
    // The leading space joins the sentence to the message it follows.
    return u' ' + QCoreApplication::translate("DeviceSession",
                                              "Die Aufzeichnungen sind nicht archiviert; der "
                                              "nächste Download versucht es erneut.");
}

}  // namespace

DeviceSession::DeviceSession(std::unique_ptr<TPCANBasic> adapter, const Clock& clock,
                             SessionViews views, const QLocale& locale)
    : views_(views), clock_(clock), adapter_(std::move(adapter)) {
    // Each part is built on the one before it, so these statements cannot be reordered. It has to
    // be `adapter_` here: the parameter `adapter` was moved from and is null.
    tap_ = std::make_unique<RecordingAdapter>(*adapter_, trace_, clock);
    link_ = std::make_unique<CanLink>(*tap_, clock);
    params_ = std::make_unique<ParamTransfer>(clock, *link_, views_.params, locale);
    capture_ = std::make_unique<ServiceCapture>(clock, *params_);
    // The capture needs the parameters to be built and the parameters report their writes to the
    // capture, so this direction can be tied only now.
    params_->SetWriteObserver(capture_.get());
    // The session itself is the counts' source and the logs' view. Finished downloads therefore
    // come here first, get their serial number, and are then passed on to the front end's view.
    const DailyCountSource& counts = *this;
    DownloadView& logs = *this;
    daily_ = std::make_unique<DailyLog>(clock, *link_, logs, counts, locale);
    castrations_ = std::make_unique<CastrationLog>(clock, *link_, logs, locale);
}

DeviceSession::~DeviceSession() {
    // The link works through the tap, which records into trace_, so the trace is stopped after the
    // link has shut down.
    link_->Shutdown();
    trace_.Stop();
}

// Gives the raw value without looking at Valid; it means something only once the parameter has
// been read.
int32_t DeviceSession::NewestRecordNumber() const {
    return params_->Value(Param::NewestDailyRecord).Raw;
}

std::optional<int32_t> DeviceSession::PieceCountMax() const {
    // Their maximum means something once every counter is read.
    for (int i = 0; i < Param::PieceCounterCount; ++i) {
        // One unread counter is enough for no answer, and that keeps a daily download with records
        // waiting in StillWaiting.
        if (!params_->Value(Param::FirstPieceCounter + i).Valid) {
            return std::nullopt;
        }
    }
    return params_->PieceCountMax();
}

// Empty stands for "not read yet"; the waiting downloads and the messages tell that apart from a
// number of 0.
QString DeviceSession::SerialNumber() const {
    return params_->Value(Param::SerialNumber).Valid ? params_->ValueText(Param::SerialNumber)
                                                     : QString();
}

// --- the ticks -------------------------------------------------------------------------------

void DeviceSession::MainTick() {
    if (link_->BeginTick() && params_->ClockSetPending()) {
        // The capture takes its origin from this setting, so it is switched just around the send;
        // left at ClockSet, later entries by the user would be noted as clock settings.
        capture_->SetOrigin(WriteOrigin::ClockSet);
        params_->SendClock();
        capture_->SetOrigin(WriteOrigin::Entry);
    }
    link_->OpenIfNotConnected();
    link_->CheckForLostAdapter();
    // Puts the pulse lamp out at each tick; a pulse frame handled by the Pump below lights it
    // again, so it does not stay lit when the frames stop.
    if (link_->AdapterConnected()) {
        views_.status.PulseChanged(false);
    }
    // Dispatch notes each frame with the link, so the frames are taken in before the liveness is
    // judged.
    link_->Pump([this](const CanMessage& m) { Dispatch(m); });
    // A main board that holds its status frames back while it sends a record burst turns its
    // lamp red, but the burst goes on: the work stops only when nothing at all comes from it.
    if (link_->EvaluateLiveness() && !link_->MainBoardHeard()) {
        daily_->AbortOnMainBoardTimeout();
        castrations_->AbortOnMainBoardTimeout();
        // From a silent main board neither serial number nor piece counters can be expected, so
        // waiting downloads are settled with what they have. The logs abort first, so that a
        // download which ends by that is settled here too.
        SettleWaiting(true);
    }
    // Once a tick, this is what notices that a download's patience has run out, even if no further
    // frame arrives.
    SettleWaiting(false);
    daily_->RetryTick();
    castrations_->RetryTick();
    params_->ReadAllTick();
    params_->SendPendingParamRequest();
    // The capture learns of the tick's end before RecordServiceRecords fetches what it has
    // finished.
    capture_->TickEnded(link_->MainBoardAlive());
    RecordServiceRecords();
    trace_.Tick(clock_.Monotonic());
    // Comes last, so that the sample holds the readings and pulses of the frames handled in this
    // tick.
    SampleTrends();
}

void DeviceSession::PollTick() {
    params_->PollTick();
}

void DeviceSession::Dispatch(const CanMessage& m) {
    // Noted before the payload check: a frame too short to be decoded is still a sign of its
    // sender.
    link_->NoteFrame(m.id);
    const Route route = RouteOf(m.id);
    if (!HasPayloadFor(m, route)) {
        return;
    }
    StatusView& status = views_.status;
    switch (route) {
        case Route::ParamReply:
            HandleParamReply(m);
            break;
        case Route::ClockBroadcast:
            // A broadcast that is no real date or time changes nothing.
            if (const auto clock = DecodeClockBroadcast(m)) {
                // The arrival is kept in monotonic time beside the reading, so that its age can be
                // told and ReadOutNow can carry it forward, even if the computer's clock is
                // changed.
                live_.deviceClock = *clock;
                live_.deviceClockAt = clock_.Monotonic();
                capture_->ClockHeard(*clock);
                status.DeviceClockChanged(clock->date(), clock->time());
            }
            break;
        case Route::DisplayIndicators:
            status.DisplayIndicatorsChanged(DecodeDisplayIndicators(m));
            break;
        case Route::DisplayDigits:
            status.DisplayDigitsChanged(DigitGroupOf(m.id), DecodeDisplayDigits(m));
            break;
        case Route::PulseIndicator: {
            const bool lit = DecodePulseIndicator(m);
            // Gathers pulses until the next trend sample; a plain assignment would lose a short
            // pulse followed by a dark frame.
            pulseSinceSample_ |= lit;
            status.PulseChanged(lit);
            break;
        }
        case Route::HeaterStatus:
            live_.heater = DecodeHeaterStatus(m);
            status.HeaterStatusChanged(*live_.heater);
            break;
        case Route::GasSensorStatus:
            live_.gasSensor = DecodeGasSensorStatus(m);
            status.GasSensorStatusChanged(*live_.gasSensor);
            break;
        case Route::DailyRecordFrame:
            daily_->HandleFrame(m);
            break;
        case Route::CastrationRecordFrame:
            castrations_->HandleFrame(m);
            break;
        case Route::Ignored:
            break;
    }
}

void DeviceSession::StartTrendSampling() {
    // A second call keeps the ring and its samples. Until the first call SampleTrends does
    // nothing.
    if (!trends_) {
        trends_ = std::make_unique<TrendRing>();
    }
}

// A board that has fallen silent has no current value: its lines break off.
void DeviceSession::SampleTrends() {
    if (!trends_) {
        return;
    }
    TrendSample sample;
    sample.msecsSinceEpoch = clock_.LocalNow().toMSecsSinceEpoch();
    // NAN marks a line without a value; each is replaced below only if a current reading exists.
    sample.heaterCelsius = sample.setPointCelsius = sample.sensorMilliVolt =
        sample.referenceMilliVolt = sample.currentMilliAmp = NAN;
    // live_ still holds the last reading of a silent board, so the node's colour decides whether
    // it counts. The reading is in tenths: 385 becomes 38.5 degrees.
    if (live_.heater && link_->NodeColour(Node::HeaterNode) == Colour::Lime) {
        sample.heaterCelsius = float(live_.heater->tenthsCelsius / 10.0);
    }
    if (live_.gasSensor && link_->NodeColour(Node::GasSensorNode) == Colour::Lime) {
        sample.sensorMilliVolt = live_.gasSensor->sensorMilliVolt;
        sample.referenceMilliVolt = live_.gasSensor->referenceMilliVolt;
        sample.currentMilliAmp = float(live_.gasSensor->currentTenthsMilliAmp / 10.0);
    }
    // The set point is a parameter, not a broadcast of the heater, so it stays in the sample while
    // the heater is silent.
    if (const ParamValue& setPoint = params_->Value(Param::HeaterSetPoint); setPoint.Valid) {
        sample.setPointCelsius = float(setPoint.Scaled);
    }
    // Reads and clears the flag in one step, so that a pulse is counted in one sample and not
    // again in the next.
    sample.pulse = std::exchange(pulseSinceSample_, false);
    trends_->Add(sample);
}

void DeviceSession::HandleParamReply(const CanMessage& m) {
    // The parameters take the value in first, because the steps below read it back through
    // params_.
    params_->HandleParamReply(m);
    const ParamReply reply = DecodeParamReply(m);
    const int index = reply.index;
    capture_->ReplyArrived(index, reply.raw);
    // The newest daily record number is what a waiting daily download needs to start.
    if (index == Param::NewestDailyRecord && daily_->Pending()) {
        StartDailyDownload();
    }
    // The newest day's count is the piece counters' reading less its own.
    if (Param::IsPieceCounter(index)) {
        daily_->PieceCountersChanged();
    }
    if (index == Param::SerialNumber) {
        // The number is attached first, since StillWaiting looks at the download's own copy of it,
        // not at the parameter.
        AttachSerialNumber();
        SettleWaiting(false);
    }
}

// --- what a front end asks for ---------------------------------------------------------------

void DeviceSession::StartReadAll() {
    params_->StartReadAll();
    capture_->ReadAllStarted();
}

ParamTransfer::WriteResult DeviceSession::WriteParamText(int index, const QString& text,
                                                         Implausible implausible) {
    return params_->WriteParamText(index, text, implausible);
}

ParamImport DeviceSession::ImportParams(const ParamFileContent& content, const QString& path,
                                        Implausible implausible) {
    // Writes made during the import are noted as coming from a file; afterwards the origin returns
    // to Entry for what the user types.
    capture_->SetOrigin(WriteOrigin::File);
    ParamImport import = ApplyParamImport(*params_, content, path, implausible);
    capture_->SetOrigin(WriteOrigin::Entry);
    return import;
}

void DeviceSession::RequestDailyDownload() {
    // A request while a download runs or the main board is silent is dropped without a message.
    if (daily_->Busy() || !link_->MainBoardAlive()) {
        return;
    }
    params_->ReadParamNow(Param::NewestDailyRecord);
    params_->ReadParamNow(Param::SerialNumber);
    // Marked as pending before the number is looked at: if it is not yet valid, its reply starts
    // the download in HandleParamReply; if it is, the download starts at once.
    daily_->SetPending(true);
    if (params_->Value(Param::NewestDailyRecord).Valid) {
        StartDailyDownload();
    }
}

void DeviceSession::StartDailyDownload() {
    // Raw is used unchecked, so callers come here with a valid number or upon its reply.
    daily_->Start(params_->Value(Param::NewestDailyRecord).Raw);
}

void DeviceSession::RequestCastrationDownload() {
    if (castrations_->Active() || !link_->MainBoardAlive()) {
        return;
    }
    // The castration log needs no record number to start. The serial number is asked for now so
    // that it has probably arrived when the download ends and is to be archived.
    params_->ReadParamNow(Param::SerialNumber);
    castrations_->Start();
}

void DeviceSession::AttachArchive(ArchiveIntake& archive, ArchiveView& view) {
    // Neither object is owned, so both must outlive their use here. The two pointers are set
    // together, and the code below relies on that: where archive_ is set, it uses archiveView_
    // without a test.
    archive_ = &archive;
    archiveView_ = &view;
}

QString DeviceSession::StartRecording(const QString& path) {
    return trace_.Start(path, clock_.LocalNow(), clock_.Monotonic());
}

QString DeviceSession::StopRecording() {
    trace_.Stop();
    return trace_.TakeStopMessage();
}

DownloadProgress DeviceSession::Progress(LogKind log) const {
    return log == LogKind::Daily ? ProgressOf(*daily_) : ProgressOf(*castrations_);
}

bool DeviceSession::Settled(LogKind log) const {
    // Settled means that the wait is over, not that the archive took the download: it also holds
    // after a refused merge or without an archive. It is false from the start of a new download
    // until that one is settled.
    return log == LogKind::Daily ? dailyState_.finished && !dailyState_.waiting
                                 : castrationState_.finished && !castrationState_.waiting;
}

// --- snapshots and write events, to the archive ------------------------------------------------

void DeviceSession::RecordServiceRecords() {
    // A write the user made without reading the parameters first names no machine yet.
    if (capture_->NeedsSerialNumber() && link_->MainBoardAlive() &&
        clock_.Monotonic() - serialAskedAt_ >= AskSerialAgainAfter) {
        // Noting the time spaces the requests: MainTick comes through here at each tick, but the
        // next request goes out 500 ms later at the earliest.
        serialAskedAt_ = clock_.Monotonic();
        params_->SendParamRead(Param::SerialNumber);
    }
    const FinishedServiceRecords finished = capture_->TakeFinished();
    for (const ParamSnapshot& snapshot : finished.snapshots) {
        if (archive_) {
            // Store calls the function before it returns, or not at all, so it may capture the
            // loop's snapshot by reference.
            Store(snapshot.serial, [&] { return archive_->AddParamSnapshot(snapshot); },
                  {QCoreApplication::translate(
                       "DeviceSession",
                       "Archiv: Die Seriennummer (Parameter 31) ist nicht lesbar, die gelesenen "
                       "Parameter werden nicht archiviert."),
                   QCoreApplication::translate(
                       "DeviceSession",
                       "Archiv: Die Seriennummer (Parameter 31) ist 0, also nicht gesetzt; die "
                       "gelesenen Parameter werden nicht archiviert."),
                   QCoreApplication::translate("DeviceSession",
                                               "Die gelesenen Parameter sind nicht archiviert.")});
        }
        // Told whether or not there is an archive and whether or not it took the snapshot.
        if (recordView_) {
            recordView_->SnapshotRecorded(snapshot);
        }
    }
    for (const ParamWrite& write : finished.writes) {
        if (archive_) {
            Store(write.serial, [&] { return archive_->AddParamWrite(write); },
                  {QCoreApplication::translate(
                       "DeviceSession",
                       "Archiv: Die Seriennummer (Parameter 31) ist nicht lesbar, das Schreiben "
                       "von Parameter %1 wird nicht archiviert.")
                       .arg(write.index),
                   QCoreApplication::translate(
                       "DeviceSession",
                       "Archiv: Die Seriennummer (Parameter 31) ist 0, also nicht gesetzt; das "
                       "Schreiben von Parameter %1 wird nicht archiviert.")
                       .arg(write.index),
                   QCoreApplication::translate("DeviceSession",
                                               "Das Schreiben von Parameter %1 ist nicht "
                                               "archiviert.")
                       .arg(write.index)});
        }
        if (recordView_) {
            recordView_->WriteRecorded(write);
        }
    }
}

// Runs `add` only for a serial number that passes both checks, and is silent on success. Each
// failure calls RecordsNotArchived before its message, the order that ArchiveView promises.
void DeviceSession::Store(const QString& serial, const std::function<ArchiveOutcome()>& add,
                          const NotStoredTexts& texts) {
    if (serial.isEmpty() || !NamesMachine(serial)) {
        archiveView_->RecordsNotArchived();
        archiveView_->ArchiveMessage(serial.isEmpty() ? texts.noSerial : texts.unsetSerial);
        return;
    }
    // A number other than 0 may still not have the form of a serial number; the message then names
    // it.
    if (!IsSerialNumber(serial)) {
        archiveView_->RecordsNotArchived();
        archiveView_->ArchiveMessage(NotASerialNumberMessage(serial) + u' ' + texts.failed);
        return;
    }
    const ArchiveOutcome stored = add();
    if (!stored.ok) {
        archiveView_->RecordsNotArchived();
        archiveView_->ArchiveMessage(stored.message + u' ' + texts.failed);
    }
}

// --- a finished download, from the log to the archive ----------------------------------------

void DeviceSession::DownloadStarted(LogKind log) {
    // Clears the finished download as well, so that a late count or Settled no longer refers to
    // the previous one.
    if (log == LogKind::Daily) {
        dailyState_ = {};
    } else {
        castrationState_ = {};
    }
    views_.downloads.DownloadStarted(log);
}

void DeviceSession::DailyFinished(const DailyDownload& download) {
    // The view is given the session's copy, which carries the serial number if it is known.
    // Settling comes last, so that the view hears of the download before any message from the
    // archive.
    Finish(dailyState_, download);
    views_.downloads.DailyFinished(*dailyState_.finished);
    SettleWaiting(false);
}

void DeviceSession::CastrationsFinished(const CastrationDownload& download) {
    Finish(castrationState_, download);
    views_.downloads.CastrationsFinished(*castrationState_.finished);
    SettleWaiting(false);
}

// Keeps a copy of the download, puts the serial number known at this moment on it and starts the
// wait that Settle ends. Whatever serial number came with the download is overwritten.
template <typename Record>
void DeviceSession::Finish(DownloadState<Record>& state, const FinishedDownload<Record>& download) {
    state.finished = download;
    state.finished->serial = SerialNumber();
    state.waiting = true;
    state.waitingSince = clock_.Monotonic();
    // Asked for by the load button; a download may end before the reply is here. Asked once
    // more, in case that request went unanswered. The poll cycle reads the piece counters.
    if (state.finished->serial.isEmpty()) {
        params_->ReadParamNow(Param::SerialNumber);
    }
}

// The finished downloads are this machine's: a download archived without it keeps it for its CSV.
void DeviceSession::AttachSerialNumber() {
    const QString serial = SerialNumber();
    // Only an empty number is filled in; one already attached stays, even if another machine
    // answers later.
    if (dailyState_.finished && dailyState_.finished->serial.isEmpty()) {
        dailyState_.finished->serial = serial;
    }
    if (castrationState_.finished && castrationState_.finished->serial.isEmpty()) {
        castrationState_.finished->serial = serial;
    }
}

// A serial number of "0" is not empty and so is not waited for; Settle refuses it at once. A
// download without records has no count to complete and does not wait for the counters.
bool DeviceSession::StillWaiting(const DailyDownload& download) const {
    // Without every piece counter the newest day's count is not known.
    return download.serial.isEmpty() || !ReadOutClockHeard() ||
           (!download.records.empty() && !PieceCountMax());
}

bool DeviceSession::StillWaiting(const CastrationDownload& download) const {
    return download.serial.isEmpty() || !ReadOutClockHeard();
}

// The archive notes the device clock with each read-out. It comes once a second, and a short
// download may end before it is first heard.
bool DeviceSession::ReadOutClockHeard() const {
    // Without an archive no clock is needed. With one, a reading 2.9 s old still counts and one of
    // exactly 3 s no longer does.
    return !archive_ ||
           (live_.deviceClock && clock_.Monotonic() - live_.deviceClockAt < DeviceClockFreshness);
}

// May be called as often as something awaited could have arrived: a download that is not waiting
// is passed over. `givingUp` ends the wait even if something is missing.
void DeviceSession::SettleWaiting(bool givingUp) {
    // The castrations first: on a busy afternoon they are the records that matter.
    Settle(castrationState_, givingUp);
    Settle(dailyState_, givingUp);
}

// Ends the wait when nothing is missing, when the caller gives up or when more than Patience has
// passed. A missing serial number then means that nothing is archived, while a missing clock or
// piece counter does not prevent the merge.
template <typename Record>
void DeviceSession::Settle(DownloadState<Record>& state, bool givingUp) {
    if (!state.waiting) {
        return;
    }
    // `waiting` implies a finished download: Finish sets both and DownloadStarted clears both.
    const FinishedDownload<Record>& download = *state.finished;
    const bool patienceOver = clock_.Monotonic() - state.waitingSince > Patience;
    if (StillWaiting(download) && !givingUp && !patienceOver) {
        return;
    }
    // Cleared before anything is stored, so that a later call cannot archive the download twice.
    // It also tells DailyCounted to merge a late count by itself.
    state.waiting = false;
    if (!archive_) {
        return;
    }
    // Covers both the empty number and 0; the message below tells them apart.
    if (!NamesMachine(download.serial)) {
        archiveView_->RecordsNotArchived();
        archiveView_->ArchiveMessage(
            download.serial.isEmpty()
                ? QCoreApplication::translate(
                      "DeviceSession",
                      "Archiv: Die Seriennummer (Parameter 31) ist nicht lesbar, die "
                      "Aufzeichnungen werden nicht archiviert.")
                : QCoreApplication::translate(
                      "DeviceSession",
                      "Archiv: Die Seriennummer (Parameter 31) ist 0, also nicht gesetzt; die "
                      "Aufzeichnungen werden nicht archiviert."));
        return;
    }
    if (!IsSerialNumber(download.serial)) {
        archiveView_->RecordsNotArchived();
        archiveView_->ArchiveMessage(NotASerialNumberMessage(download.serial) + NotArchived());
        return;
    }
    Merge(download, true);
}

ReadOut DeviceSession::ReadOutNow(ReadOutLog log, int held) const {
    ReadOut readOut = ReadOutHere(clock_.LocalNow(), log);
    const auto since = clock_.Monotonic() - live_.deviceClockAt;
    if (live_.deviceClock && since < DeviceClockFreshness) {
        // Carries the last broadcast forward by its age in whole seconds: 10:00:00 heard 2.4 s ago
        // gives 10:00:02. Without a fresh reading the device time is not filled in here.
        readOut.deviceTime = live_.deviceClock->addSecs(
            std::chrono::duration_cast<std::chrono::seconds>(since).count());
    }
    readOut.held = held;
    return readOut;
}

// Expects an attached archive and a serial number that has passed the checks of its callers.
// `announce` silences the message of success only; a failed merge is reported either way.
template <typename Record>
void DeviceSession::Merge(const FinishedDownload<Record>& download, bool announce) {
    // The records that could not be read are held by the device all the same.
    const ArchiveOutcome merged = MergeInto(
        *archive_, download,
        ReadOutNow(LogOf(download), int(download.records.size() + download.unreadable.size())));
    if (!merged.ok) {
        archiveView_->RecordsNotArchived();
        archiveView_->ArchiveMessage(merged.message + NotArchived());
        return;
    }
    if (announce) {
        archiveView_->ArchiveMessage(Merged(download, merged));
    }
    archiveView_->ReadOutArchived(download.serial, LogOf(download));
    // Corrections count too: 0 added and 1 corrected still makes an open archive page read again,
    // while a download that brought nothing new does not.
    if (merged.added > 0 || merged.corrected > 0) {
        archiveView_->ArchiveChanged();
    }
}

// Takes in the count of a daily record that became known after its download had finished.
void DeviceSession::DailyCounted(int slot, const DailyRecord& record) {
    if (!dailyState_.finished) {
        return;
    }
    DailyDownload& download = *dailyState_.finished;
    // Negative when the finished download holds no record from this slot; there is then nothing to
    // update.
    const int position = download.PositionOf(slot);
    if (position < 0) {
        return;
    }
    // The session's copy is updated before anything is settled, so that a merge of the whole
    // download already contains the new count.
    download.records[size_t(position)] = record;
    views_.downloads.DailyCounted(slot, record);
    // A download still waiting is merged as a whole with this record in it. One already settled is
    // not merged again; just this record goes to the archive, after the same checks of the serial
    // number as in Settle.
    if (dailyState_.waiting) {
        SettleWaiting(false);
    } else if (archive_ && NamesMachine(download.serial) && IsSerialNumber(download.serial)) {
        // The running day's count arrived after its download was archived: the archive gets it
        // too, without a message of its own.
        Merge(DailyDownload{{record}, {slot}, download.serial, {}}, false);
    }
}

}  // namespace kv4100
