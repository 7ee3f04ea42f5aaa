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

// Plays a candump log back as if its device were on the bus: each frame is handed out once the
// pause before it in the trace has passed (divided by the speed) after the frame before it. The
// trace's clock may jump: a frame stamped before the one before it follows it at once, and no
// pause lasts longer than LongestPauseMicros, so a clock set back while recording or a time far
// ahead neither bunches the rest of the trace nor holds it. Frames the tool sends are dropped.
// Lines that are no frame are skipped and counted; the end of the trace shows as a lost adapter
// whose reason gives the counts, once. The trace is read as it plays, a line of at most
// LongestLine bytes at a time, so neither a long trace nor a file that is no text costs memory.
class ReplayAdapter final : public TPCANBasic, public AdapterReason {
  public:
    static constexpr TPCANStatus CannotPlay = 0x4000000;
    // Longer than any wait of the tool (a silent board shows as such after 3 s), short enough
    // that a trace whose clock jumped ahead plays on within a minute.
    static constexpr qint64 LongestPauseMicros = 60'000'000;
    // A classic frame's line is under 100 bytes; a longer line is no frame.
    static constexpr qint64 LongestLine = 512;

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
    // The next line, unless it is longer than LongestLine: that one is read in pieces and
    // dropped.
    enum class Line { Read, TooLong, End };
    Line ReadLine(QByteArray& line);

    const QString path_;
    const double speed_;
    const Clock& clock_;
    std::unique_ptr<QFile> file_;
    std::optional<TraceFrame> next_;
    // When the next frame is due, in trace microseconds since the first frame, and the time
    // stamp of the frame read before it (nothing before the first).
    qint64 nextDueMicros_ = 0;
    std::optional<qint64> previousMicros_;
    MonoTime openedAt_{};
    bool open_ = false;
    bool ended_ = false;
    int badLines_ = 0;
    int played_ = 0;
    QString error_;
};

}  // namespace kv4100
