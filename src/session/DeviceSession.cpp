#include "DeviceSession.h"

namespace kv4100 {
namespace {

constexpr int NewestDailyRecordIndex = 28;
constexpr int SerialNumberIndex = 31;
constexpr int PieceCounterCount = 8;  // parameters 0 to 7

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

}  // namespace

DeviceSession::DeviceSession(std::unique_ptr<TPCANBasic> adapter, const Clock& clock,
                             SessionViews views, const QLocale& locale)
    : views_(views), clock_(clock), adapter_(std::move(adapter)) {
    tap_ = std::make_unique<RecordingAdapter>(*adapter_, trace_, clock);
    link_ = std::make_unique<CanLink>(*tap_, clock);
    params_ = std::make_unique<ParamTransfer>(clock, *link_, views_.params, locale);
    const DailyCountSource& counts = *this;
    daily_ = std::make_unique<DailyLog>(clock, *link_, views_.dailyList, counts, locale);
    castrations_ = std::make_unique<CastrationLog>(clock, *link_, views_.castrationList, locale);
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

}  // namespace kv4100
