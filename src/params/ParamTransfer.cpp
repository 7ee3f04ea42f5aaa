#include "params/ParamTransfer.h"

#include <QCoreApplication>

#include "params/ParDefs.h"
#include "params/ParamCodec.h"

namespace kv4100 {
namespace {

constexpr uint8_t AllPieceCounters = 0xFF;

// Service date, service counter, the eight piece counters, the newest daily record number.
constexpr std::array<int, ParamTransfer::PollCycleLength> PollSequence = {
    Param::ServiceDate, Param::ServiceCounter, 0, 1, 2, 3, 4, 5, 6, 7, Param::NewestDailyRecord};

bool IsParamIndex(int index) {
    return index >= 0 && index < ParamCount;
}

}  // namespace

ParamTransfer::ParamTransfer(const Clock& clock, DeviceLink& link, ParamView& view, QLocale locale)
    : clock_(clock), link_(link), view_(view), locale_(std::move(locale)) {}

void ParamTransfer::StartReadAll() {
    // Earlier replies stay valid, so a repeated read-all asks again only for what is missing.
    pendingIndex_ = ReadAllIndex;
    readAllReplies_ = 0;
    readAllStart_ = clock_.Monotonic();
    readAllActive_ = true;
    readAllRetry_ = false;
    readAllCursor_ = 0;
    readAllProgress_ = readAllStart_;
    retriesSinceProgress_ = 0;
    retriesAtCursor_ = 0;
}

void ParamTransfer::ReadAllTick() {
    if (!link_.MainBoardAlive()) {
        readAllActive_ = false;
        readAllReplies_ = 0;
        return;
    }
    if (!readAllActive_ || AllValid()) {
        return;
    }
    if (!readAllRetry_ && clock_.Monotonic() - readAllStart_ <= QuietPeriod) {
        return;
    }
    readAllRetry_ = true;
    if (ReadAllStalled()) {
        EndIncompleteReadAll();
        return;
    }
    // The read-back of a write goes out first; the retry waits for the next tick.
    if (pendingIndex_ != NoPending) {
        return;
    }
    // One missing index per tick, the same one until its reply has arrived or it has had its
    // turn; then the next missing one, so that an index the board never answers does not keep
    // the others from being asked again.
    if (retriesAtCursor_ >= RetriesPerTurn) {
        readAllCursor_ = (readAllCursor_ + 1) % ParamCount;
        retriesAtCursor_ = 0;
    }
    for (int step = 0; step < ParamCount; ++step) {
        if (!values_[readAllCursor_].Valid) {
            pendingIndex_ = readAllCursor_;
            ++retriesAtCursor_;
            ++retriesSinceProgress_;
            return;
        }
        readAllCursor_ = (readAllCursor_ + 1) % ParamCount;
        retriesAtCursor_ = 0;
    }
}

bool ParamTransfer::ReadAllStalled() const {
    const int missing = ParamCount - validCount_;
    return clock_.Monotonic() - readAllProgress_ >= GiveUpAfter &&
           retriesSinceProgress_ >= missing * RetriesPerTurn;
}

void ParamTransfer::EndIncompleteReadAll() {
    readAllActive_ = false;
    readAllRetry_ = false;
    // What did arrive can be saved and printed; the missing rows stay empty.
    SetExportEnabled(true);
    QList<int> missing;
    for (int index = 0; index < ParamCount; ++index) {
        if (!values_[index].Valid) {
            missing.append(index);
        }
    }
    view_.ReadAllIncomplete(missing);
}

void ParamTransfer::SendParamRead(int index) {
    if (index >= 0) {
        link_.SendFrame(EncodeParamRead(static_cast<uint16_t>(index)));
    }
}

void ParamTransfer::SendParamWrite(int index, int32_t raw) {
    link_.SendFrame(EncodeParamWrite(static_cast<uint16_t>(index), raw));
    ReportWrite(index, raw);
    pendingIndex_ = index;
}

void ParamTransfer::ReportWrite(int index, int32_t raw) {
    if (!writeObserver_) {
        return;
    }
    const ParamValue& value = values_[size_t(index)];
    writeObserver_->ParamWriteSent(index, value.Valid ? std::optional(value.Raw) : std::nullopt,
                                   raw);
}

void ParamTransfer::SendPendingParamRequest() {
    if (pendingIndex_ == NoPending) {
        return;
    }
    SendParamRead(pendingIndex_);
    pendingIndex_ = NoPending;
}

void ParamTransfer::ReadParamNow(int index) {
    pendingIndex_ = index;
    SendPendingParamRequest();
}

void ParamTransfer::PollTick() {
    if (!link_.AdapterConnected() || !link_.MainBoardAlive()) {
        return;
    }
    SendParamRead(PollSequence[pollPosition_]);
    pollPosition_ = (pollPosition_ + 1) % PollCycleLength;
}

ParamTransfer::WriteResult ParamTransfer::WriteParamText(int index, const QString& text,
                                                         Implausible implausible) {
    if (!IsParamIndex(index) || !HasTextForm(ParDefs()[index].TypeCode)) {
        return WriteResult::NotWritable;
    }
    const auto raw = ParseEnteredParamText(index, text, locale_);
    if (!raw) {
        return WriteResult::NotAValue;
    }
    if (implausible == Implausible::Refuse && !IsPlausible(index, *raw)) {
        return WriteResult::Implausible;
    }
    // The archive keeps everything of a machine under its serial number: a new one starts
    // another machine there. A serial number not read yet cannot be told apart from a new one.
    const ParamValue& serial = values_[Param::SerialNumber];
    if (implausible == Implausible::Refuse && index == Param::SerialNumber && serial.Valid &&
        serial.Raw != *raw) {
        return WriteResult::SerialNumberChange;
    }
    SendParamWrite(index, *raw);
    return WriteResult::Sent;
}

std::optional<QString> ParamTransfer::EditableText(int index) const {
    // The real-time clock is set only from the computer's clock, never typed in.
    if (!IsParamIndex(index) || index == Param::ClockDate || index == Param::ClockTime ||
        !ParDefs()[index].Editable || !values_[index].Valid || valueTexts_[index].isEmpty()) {
        return std::nullopt;
    }
    return valueTexts_[index];
}

void ParamTransfer::HandleParamReply(const CanMessage& message) {
    const ParamReply reply = DecodeParamReply(message);
    if (reply.index >= ParamCount) {
        return;
    }
    const int index = reply.index;
    const TParDefRec& def = ParDefs()[index];
    ParamValue& value = values_[index];
    if (!value.Valid) {
        ++validCount_;
        readAllProgress_ = clock_.Monotonic();
        retriesSinceProgress_ = 0;
    }
    value = {reply.raw, reply.raw * def.Scale, true};

    if (readAllActive_) {
        CountReadAllReply();
    }
    if (const auto text = FormatParamValue(index, value.Raw, value.Scaled, locale_)) {
        valueTexts_[index] = *text;
        view_.ValueTextChanged(index, *text);
    }
    if (def.TypeCode == TypeCode::Integer) {
        UpdateCounters(index, reply.raw);
    }
    if (def.TypeCode == TypeCode::BcdDate && index == Param::ServiceDate) {
        view_.ServiceDateChanged(valueTexts_[index]);
    }
}

void ParamTransfer::CountReadAllReply() {
    // Every reply counts, poll replies and duplicates too; but the read-all ends only once each
    // index holds a value, so an export never lacks one.
    ++readAllReplies_;
    readAllActive_ = !(readAllReplies_ >= ParamCount && AllValid());
    SetExportEnabled(!readAllActive_);
}

void ParamTransfer::UpdateCounters(int index, int32_t raw) {
    if (Param::IsPieceCounter(index)) {
        if (raw > pieceCountMax_) {
            pieceCountMax_ = raw;
        }
        pieceCountSeen_ |= static_cast<uint8_t>(1u << index);
    }
    if (index == Param::ServiceCounter) {
        serviceCount_ = raw;
    }
    if (pieceCountSeen_ != AllPieceCounters) {
        return;
    }
    // The counter summary shows the highest single counter, not a sum.
    view_.CounterMaxChanged(QString::number(pieceCountMax_));
    if (serviceCount_ > 0) {
        view_.ServiceRestChanged(
            QString::number(static_cast<int64_t>(serviceCount_) - pieceCountMax_));
    }
}

void ParamTransfer::SetExportEnabled(bool enabled) {
    if (enabled != exportEnabled_) {
        exportEnabled_ = enabled;
        view_.ExportEnabledChanged(enabled);
    }
}

void ParamTransfer::SetValueText(int index, const QString& text) {
    valueTexts_[index] = text;
    view_.ValueTextChanged(index, text);
}

QString ReadAllIncompleteMessage(const QList<int>& missing) {
    QStringList numbers;
    for (const int index : missing) {
        numbers.append(QString::number(index));
    }
    return QCoreApplication::translate("ParamTransfer", "Keine Antwort vom Gerät für Parameter %1")
        .arg(numbers.join(QStringLiteral(", ")));
}

void ParamTransfer::RequestClockSet() {
    clockSetPending_ = true;
}

void ParamTransfer::SendClock() {
    clockSetPending_ = false;
    if (!link_.AdapterConnected()) {
        clockSetDropped_ = true;  // the user clicks again
        return;
    }
    const QDate date = clock_.LocalNow().date();
    link_.SendFrame(EncodeClockDate(date));
    ReportWrite(Param::ClockDate, BcdDateRaw(date));
    // Read anew: midnight may have passed between the two frames.
    const QTime time = clock_.LocalNow().time();
    link_.SendFrame(EncodeClockTime(time));
    ReportWrite(Param::ClockTime, BcdTimeRaw(time));
}

}  // namespace kv4100
