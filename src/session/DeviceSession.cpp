#include "session/DeviceSession.h"

#include <QCoreApplication>

namespace kv4100 {
namespace {

constexpr int NewestDailyRecordIndex = 28;
constexpr int SerialNumberIndex = 31;
constexpr int PieceCounterCount = 8;  // parameters 0 to 7
// How long a finished download waits for the serial number before it is not archived.
constexpr std::chrono::seconds SerialNumberPatience{3};
// The device broadcasts its clock every second; an older reading no longer tells its time.
constexpr std::chrono::seconds DeviceClockFreshness{3};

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

// Follows the store's own message about a failed merge.
QString NotArchived() {
    return u' ' + QCoreApplication::translate("DeviceSession",
                                              "Die Aufzeichnungen sind nicht archiviert; der "
                                              "nächste Download versucht es erneut.");
}

}  // namespace

DeviceSession::DeviceSession(std::unique_ptr<TPCANBasic> adapter, const Clock& clock,
                             SessionViews views, const QLocale& locale)
    : views_(views),
      dailyList_(
          views.dailyList,
          [this](std::vector<int> listed) {
              dailyWaiting_ = std::move(listed);
              MergeWaitingDownloads();
          },
          [this](int slot) {
              // The running day's count arrived after its list: the archive gets it too.
              if (archive_ && !dailyWaiting_ && params_->Value(SerialNumberIndex).Valid) {
                  MergeDaily({slot}, true);
              }
          }),
      castrationList_(
          views.castrationList,
          [this](std::vector<int> listed) {
              castrationsWaiting_ = std::move(listed);
              MergeWaitingDownloads();
          },
          [](int) {}),
      clock_(clock),
      adapter_(std::move(adapter)) {
    tap_ = std::make_unique<RecordingAdapter>(*adapter_, trace_, clock);
    link_ = std::make_unique<CanLink>(*tap_, clock);
    params_ = std::make_unique<ParamTransfer>(clock, *link_, views_.params, locale);
    const DailyCountSource& counts = *this;
    daily_ = std::make_unique<DailyLog>(clock, *link_, dailyList_, counts, locale);
    castrations_ = std::make_unique<CastrationLog>(clock, *link_, castrationList_, locale);
}

int32_t DeviceSession::NewestRecordNumber() const {
    return params_->Value(NewestDailyRecordIndex).Raw;
}

std::optional<int32_t> DeviceSession::PieceCountMax() const {
    // Their maximum means something once every counter is read.
    for (int index = 0; index < PieceCounterCount; ++index) {
        if (!params_->Value(index).Valid) {
            return std::nullopt;
        }
    }
    return params_->PieceCountMax();
}

DeviceSession::~DeviceSession() {
    link_->Shutdown();
    trace_.Stop();
}

void DeviceSession::MainTick() {
    if (link_->BeginTick() && params_->ClockSetPending()) {
        params_->SendClock();
    }
    link_->OpenIfNotConnected();
    link_->CheckForLostAdapter();
    if (link_->AdapterConnected()) {
        views_.status.PulseChanged(false);
    }
    link_->Pump([this](const CanMessage& m) { Dispatch(m); });
    if (link_->EvaluateLiveness()) {
        daily_->AbortOnMainBoardTimeout();
        castrations_->AbortOnMainBoardTimeout();
        GiveUpWaitingMerges();
    }
    if ((dailyWaiting_ || castrationsWaiting_) &&
        clock_.Monotonic() - waitingSince_ > SerialNumberPatience) {
        GiveUpWaitingMerges();
    }
    daily_->RetryTick();
    castrations_->RetryTick();
    params_->ReadAllTick();
    params_->SendPendingParamRequest();
    trace_.Tick(clock_.Monotonic());
}

QString DeviceSession::StartRecording(const QString& path) {
    return trace_.Start(path, clock_.LocalNow(), clock_.Monotonic());
}

void DeviceSession::PollTick() {
    params_->PollTick();
}

void DeviceSession::Dispatch(const CanMessage& m) {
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
                deviceClock_ = *clock;
                deviceClockAt_ = clock_.Monotonic();
                status.DeviceClockChanged(clock->date(), clock->time());
            }
            break;
        case Route::DisplayIndicators:
            status.DisplayIndicatorsChanged(DecodeDisplayIndicators(m));
            break;
        case Route::DisplayDigits:
            status.DisplayDigitsChanged(DigitGroupOf(m.id), DecodeDisplayDigits(m));
            break;
        case Route::PulseIndicator:
            status.PulseChanged(DecodePulseIndicator(m));
            break;
        case Route::HeaterStatus:
            status.HeaterStatusChanged(DecodeHeaterStatus(m));
            break;
        case Route::GasSensorStatus:
            status.GasSensorStatusChanged(DecodeGasSensorStatus(m));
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

void DeviceSession::HandleParamReply(const CanMessage& m) {
    params_->HandleParamReply(m);
    const int index = DecodeParamReply(m).index;
    // The newest daily record number is what a waiting daily download needs to start.
    if (index == NewestDailyRecordIndex && daily_->Pending()) {
        StartDailyDownload();
    }
    // The newest day's count is the piece counters' reading less its own.
    if (index < PieceCounterCount) {
        daily_->PieceCountersChanged();
    }
    if (index == SerialNumberIndex) {
        MergeWaitingDownloads();
    }
}

void DeviceSession::RequestDailyDownload() {
    if (daily_->Busy() || !link_->MainBoardAlive()) {
        return;
    }
    params_->ReadParamNow(NewestDailyRecordIndex);
    params_->ReadParamNow(SerialNumberIndex);  // the serial number for the CSV title
    daily_->SetPending(true);
    if (params_->Value(NewestDailyRecordIndex).Valid) {
        StartDailyDownload();
    }
}

void DeviceSession::StartDailyDownload() {
    daily_->Start(params_->Value(NewestDailyRecordIndex).Raw);
}

void DeviceSession::RequestCastrationDownload() {
    if (castrations_->Active() || !link_->MainBoardAlive()) {
        return;
    }
    params_->ReadParamNow(SerialNumberIndex);
    castrations_->Start();
}

void DeviceSession::AttachArchive(ArchiveStore& store, ArchiveView& view) {
    archive_ = &store;
    archiveView_ = &view;
}

void DeviceSession::ArchivingList::AppendList(std::vector<RecordListLine> lines) {
    std::vector<int> listed;
    listed.reserve(lines.size());
    for (const RecordListLine& line : lines) {
        listed.push_back(line.slot);
    }
    shown_.AppendList(std::move(lines));
    filled_(std::move(listed));
}

void DeviceSession::ArchivingList::ReplaceLine(const RecordListLine& line) {
    shown_.ReplaceLine(line);
    replaced_(line.slot);
}

void DeviceSession::GiveUpWaitingMerges() {
    if (archiveView_ && (dailyWaiting_ || castrationsWaiting_)) {
        archiveView_->ArchiveMessage(QCoreApplication::translate(
            "DeviceSession",
            "Archiv: Die Seriennummer (Parameter 31) ist nicht lesbar, die Aufzeichnungen "
            "werden nicht archiviert."));
    }
    dailyWaiting_.reset();
    castrationsWaiting_.reset();
}

void DeviceSession::MergeWaitingDownloads() {
    if (!archive_) {
        dailyWaiting_.reset();
        castrationsWaiting_.reset();
        return;
    }
    if (!params_->Value(SerialNumberIndex).Valid) {
        // Asked for by the load button; a download may end before the reply is here. Asked
        // once more, in case that request went unanswered.
        waitingSince_ = clock_.Monotonic();
        params_->ReadParamNow(SerialNumberIndex);
        return;
    }
    if (castrationsWaiting_) {
        const std::vector<int> listed = std::move(*castrationsWaiting_);
        castrationsWaiting_.reset();
        MergeCastrations(listed);
    }
    if (dailyWaiting_) {
        const std::vector<int> listed = std::move(*dailyWaiting_);
        dailyWaiting_.reset();
        MergeDaily(listed, false);
    }
}

ReadOut DeviceSession::ReadOutNow(ReadOutLog log, int held) const {
    ReadOut readOut = ReadOutHere(clock_.LocalNow(), log);
    const auto since = clock_.Monotonic() - deviceClockAt_;
    if (deviceClock_ && since < DeviceClockFreshness) {
        readOut.deviceTime =
            deviceClock_->addSecs(std::chrono::duration_cast<std::chrono::seconds>(since).count());
    }
    readOut.held = held;
    return readOut;
}

void DeviceSession::MergeCastrations(const std::vector<int>& listedSlots) {
    std::vector<CastrationRecord> records;
    records.reserve(listedSlots.size());
    for (const int slot : listedSlots) {
        records.push_back(castrations_->Record(slot));
    }
    const QString serial = params_->ValueText(SerialNumberIndex);
    const ArchiveOutcome merged = archive_->MergeCastrations(
        serial, records, ReadOutNow(ReadOutLog::Castrations, int(records.size())));
    if (!merged.ok) {
        archiveView_->ArchiveMessage(merged.message + NotArchived());
        return;
    }
    archiveView_->ArchiveMessage(
        QCoreApplication::translate("DeviceSession",
                                    "Archiv: %1 neue Kastrationen des Geräts %2 gespeichert.",
                                    nullptr, int(merged.added))
            .arg(QString::number(merged.added), serial));
    if (merged.added > 0) {
        archiveView_->ArchiveChanged();
    }
}

void DeviceSession::MergeDaily(const std::vector<int>& listedSlots, bool quietOnSuccess) {
    std::vector<DailyRecord> records;
    records.reserve(listedSlots.size());
    for (const int slot : listedSlots) {
        records.push_back(daily_->Record(slot));
    }
    const QString serial = params_->ValueText(SerialNumberIndex);
    const ArchiveOutcome merged =
        archive_->MergeDaily(serial, records, ReadOutNow(ReadOutLog::Daily, int(records.size())));
    if (!merged.ok) {
        archiveView_->ArchiveMessage(merged.message + NotArchived());
        return;
    }
    if (!quietOnSuccess) {
        archiveView_->ArchiveMessage(
            QCoreApplication::translate(
                "DeviceSession",
                "Archiv: %1 neue Tageswerte des Geräts %2 gespeichert, %3 berichtigt.", nullptr,
                int(merged.added))
                .arg(QString::number(merged.added), serial, QString::number(merged.corrected)));
    }
    if (merged.added > 0 || merged.corrected > 0) {
        archiveView_->ArchiveChanged();
    }
}

}  // namespace kv4100
