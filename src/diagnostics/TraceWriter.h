#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

#include "core/Clock.h"
#include "diagnostics/CandumpLine.h"

namespace kv4100 {

// Records frames to a candump log file. A frame only goes into a memory buffer; the buffer goes
// to the file once a second (Tick) and on Stop, so the frame path never waits for the disk. A
// failed write ends the recording with a message; the lines written before stay in the file.
class TraceWriter {
  public:
    static constexpr std::chrono::milliseconds FlushInterval{1000};

    explicit TraceWriter(QByteArray interfaceName = "can0");
    ~TraceWriter();

    // Creates or replaces the file. The trace's times are the wall clock at the start plus the
    // monotonic time since, so a clock change during the recording does not jump them.
    // Empty on success, otherwise why the file cannot be written (in the installed language).
    QString Start(const QString& path, const QDateTime& wallStart, MonoTime monoStart);
    bool Recording() const { return file_ != nullptr; }
    const QString& Path() const { return path_; }

    void Append(MonoTime time, const CanMessage& message) {
        if (!file_ || message.type == FrameType::Status) {
            return;
        }
        if (time != prefixTime_ || prefix_.isEmpty()) {
            prefixTime_ = time;
            prefix_ = CandumpLinePrefix(startMicros_ + MicrosSinceStart(time), interfaceName_);
        }
        AppendCandumpFrame(buffer_, prefix_, message);
    }
    // Writes the buffer once a second has passed since the last write.
    void Tick(MonoTime now);
    // Writes the buffer and closes the file.
    void Stop();
    // Why the recording ended by itself, once; empty when it did not.
    QString TakeStopMessage();

  private:
    qint64 MicrosSinceStart(MonoTime time) const {
        return std::chrono::duration_cast<std::chrono::microseconds>(time - monoStart_).count();
    }
    bool WriteBuffer();
    void Fail(const QString& message);

    QByteArray interfaceName_;
    QByteArray buffer_;
    std::unique_ptr<QFile> file_;
    QString path_;
    qint64 startMicros_ = 0;
    MonoTime monoStart_{};
    MonoTime lastWrite_{};
    qint64 written_ = 0;
    QString stopMessage_;
    QByteArray prefix_;  // the time and interface of the last frame's line
    MonoTime prefixTime_{};
};

}  // namespace kv4100
