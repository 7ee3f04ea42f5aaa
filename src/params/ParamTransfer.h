#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "can/CanMessage.h"
#include "can/DeviceLink.h"
#include "can/Protocol.h"
#include "core/Clock.h"
#include "params/ParamView.h"
#include "params/ParamWriteObserver.h"
#include "params/Plausibility.h"

namespace kv4100 {

struct ParamValue {
    int32_t Raw = 0;
    double Scaled = 0;   // Raw × Scale of the index
    bool Valid = false;  // a reply has arrived since start; never cleared
};

// The tool's copy of the 64 device parameters and every parameter request it sends: the
// read-all with its retries, the poll cycle, writes with their read-back and the clock set.
// Driven by the window's main tick (SendClock, ReadAllTick, SendPendingParamRequest), its poll
// timer (PollTick) and the replies the dispatcher hands over.
class ParamTransfer {
  public:
    static constexpr int NoPending = -1;
    static constexpr int PollCycleLength = 11;
    static constexpr milliseconds QuietPeriod{200};
    // A read-all gives up on an index the main board never answers once this long has passed
    // without a new index arriving and every missing index has had its turns of retries.
    static constexpr milliseconds GiveUpAfter{3000};
    static constexpr int RetriesPerTurn = 3;  // ticks in a row for one missing index

    ParamTransfer(const Clock& clock, DeviceLink& link, ParamView& view, QLocale locale);

    // --- read-all ---
    void StartReadAll();
    void ReadAllTick();  // main tick, before SendPendingParamRequest

    // --- requests ---
    void SendParamRead(int index);
    void SendParamWrite(int index, int32_t raw);  // the next main tick reads it back
    void SendPendingParamRequest();               // main tick, last step
    void ReadParamNow(int index);                 // replaces whatever was pending
    void PollTick();                              // poll timer, every 120 ms

    // For the edit dialog and the import; the text is read by ParseEnteredParamText.
    // Sent: the write went out. NotAValue: the text is no value of the parameter's type; nothing
    // was sent, InvalidValueMessage says what is expected. NotWritable: the type has no text form.
    // Implausible: the value is not plausible (ImplausibleValueMessage) and `implausible` said
    // Refuse; nothing was sent. SerialNumberChange: the value would change the serial number the
    // main board answered (SerialNumberChangeMessage) and `implausible` said Refuse; nothing was
    // sent.
    enum class WriteResult { Sent, NotAValue, NotWritable, Implausible, SerialNumberChange };
    WriteResult WriteParamText(int index, const QString& text,
                               Implausible implausible = Implausible::Refuse);
    // From now on `observer` hears every write as it is sent; nothing: none does.
    void SetWriteObserver(ParamWriteObserver* observer) { writeObserver_ = observer; }

    // The edit dialog's initial text, or nothing when the parameter may not be edited now.
    std::optional<QString> EditableText(int index) const;

    // The dispatcher has checked that the frame carries a full reply payload.
    void HandleParamReply(const CanMessage& message);

    // --- clock set ---
    void RequestClockSet();
    bool ClockSetPending() const { return clockSetPending_; }
    void SendClock();  // main tick, first step, at the first tick of a new second
    // True once after SendClock dropped the request because the adapter was not connected.
    bool TakeClockSetDropped() { return std::exchange(clockSetDropped_, false); }

    // --- state ---
    const ParamValue& Value(int index) const { return values_[index]; }
    const QString& ValueText(int index) const { return valueTexts_[index]; }
    const std::array<QString, ParamCount>& ValueTexts() const { return valueTexts_; }
    void SetValueText(int index, const QString& text);  // a text from a parameter file
    int32_t PieceCountMax() const { return pieceCountMax_; }
    int PendingParamIndex() const { return pendingIndex_; }
    bool ReadAllActive() const { return readAllActive_; }
    bool ReadAllRetry() const { return readAllRetry_; }
    int ReadAllReplies() const { return readAllReplies_; }
    bool ExportEnabled() const { return exportEnabled_; }
    const QLocale& Locale() const { return locale_; }

  private:
    bool AllValid() const { return validCount_ == ParamCount; }
    bool ReadAllStalled() const;
    void EndIncompleteReadAll();
    void CountReadAllReply();
    void UpdateCounters(int index, int32_t raw);
    void SetExportEnabled(bool enabled);
    void ReportWrite(int index, int32_t raw);

    const Clock& clock_;
    DeviceLink& link_;
    ParamView& view_;
    QLocale locale_;
    ParamWriteObserver* writeObserver_ = nullptr;

    int pendingIndex_ = NoPending;
    bool readAllActive_ = false;
    bool readAllRetry_ = false;
    int readAllReplies_ = 0;
    int readAllCursor_ = 0;
    MonoTime readAllStart_{};
    MonoTime readAllProgress_{};  // when the last index still missing arrived
    int retriesSinceProgress_ = 0;
    int retriesAtCursor_ = 0;
    bool exportEnabled_ = false;

    std::array<ParamValue, ParamCount> values_{};
    std::array<QString, ParamCount> valueTexts_;
    int validCount_ = 0;

    int32_t pieceCountMax_ = 0;
    uint8_t pieceCountSeen_ = 0;
    int32_t serviceCount_ = 0;

    bool clockSetPending_ = false;
    bool clockSetDropped_ = false;
    int pollPosition_ = 0;
};

// "Keine Antwort vom Gerät für Parameter 12, 40"
QString ReadAllIncompleteMessage(const QList<int>& missing);

}  // namespace kv4100
