#pragma once

#include <QFile>
#include <QString>
#include <memory>
#include <optional>

#include "can/AdapterReason.h"
#include "can/TPCANBasic.h"
#include "core/Clock.h"
#include "diagnostics/CandumpLine.h"

namespace kv4100 {

// Plays a candump log back as if its device were on the bus: each frame is handed out once its
// time since the trace's first frame has passed (divided by the speed) since the channel opened.
// Frames the tool sends are dropped. Lines that are no frame are skipped and counted; the end of
// the trace shows as a lost adapter whose reason gives the counts, once. The trace is read as it
// plays, so a long one costs no memory.
class ReplayAdapter final : public TPCANBasic, public AdapterReason {
  public:
    static constexpr TPCANStatus CannotPlay = 0x4000000;

    ReplayAdapter(QString path, double speed, const Clock& clock);
    ~ReplayAdapter() override;

    // "FILE" or "FILE@4x" (four times as fast) after "replay:". Nothing for a bad speed.
    struct Choice {
        QString path;
        double speed = 1.0;
    };
    static std::optional<Choice> ParseChoice(const QString& afterPrefix);

    QString FailureReason() const override;
    // A trace that cannot be read or holds no frame is not tried again.
    bool FailureIsFinal() const override { return !error_.isEmpty(); }
    int BadLines() const { return badLines_; }
    int FramesPlayed() const { return played_; }

    TPCANStatus CAN_Initialize(TPCANHandle, TPCANBaudrate, uint8_t, uint32_t, uint16_t) override;
    TPCANStatus CAN_Uninitialize(TPCANHandle) override;
    TPCANStatus CAN_GetStatus(TPCANHandle) override;
    TPCANStatus CAN_Read(TPCANHandle, CanMessage& message) override;
    TPCANStatus CAN_Write(TPCANHandle, const CanMessage&) override;
    TPCANStatus CAN_GetValue(TPCANHandle, uint8_t, void*, uint32_t) override;
    TPCANStatus CAN_SetValue(TPCANHandle, uint8_t, void*, uint32_t) override;

  private:
    bool ReadNextFrame();

    const QString path_;
    const double speed_;
    const Clock& clock_;
    std::unique_ptr<QFile> file_;
    std::optional<TraceFrame> next_;
    qint64 firstMicros_ = 0;
    MonoTime openedAt_{};
    bool open_ = false;
    bool ended_ = false;
    int badLines_ = 0;
    int played_ = 0;
    QString error_;
};

}  // namespace kv4100
