/*
 * Plays a recorded trace through the adapter interface. CAN_Initialize opens the file and reads
 * the first frame, so a trace that cannot be played fails there and not later. CAN_Read then keeps
 * one frame ahead in next_ and hands it out once the scaled clock reaches nextDueMicros_. When no
 * frame is left it sets ended_, after which CAN_GetStatus reports the hardware as gone and
 * FailureReason gives the counts.
 */
#include "diagnostics/ReplayAdapter.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace kv4100 {

ReplayAdapter::ReplayAdapter(QString path, double speed, const Clock& clock)
    : path_(std::move(path)), speed_(speed), clock_(clock) {}

ReplayAdapter::~ReplayAdapter() = default;

std::optional<ReplayAdapter::Choice> ReplayAdapter::ParseChoice(const QString& afterPrefix) {
    static const QRegularExpression speedSuffix(QStringLiteral("@([0-9]+(?:[.,][0-9]+)?)x$"),
                                                QRegularExpression::CaseInsensitiveOption);
    Choice choice{afterPrefix, 1.0};
    const QRegularExpressionMatch match = speedSuffix.match(afterPrefix);
    if (match.hasMatch()) {
        choice.speed = match.captured(1).replace(u',', u'.').toDouble();
        choice.path = afterPrefix.left(match.capturedStart());
        // "@0x" matches the pattern, but at speed 0 the trace time would stand still and no later
        // frame would come due.
        if (!(choice.speed > 0)) {
            return std::nullopt;
        }
    }
    if (choice.path.isEmpty()) {
        return std::nullopt;
    }
    return choice;
}

QString ReplayAdapter::FailureReason() const {
    if (!error_.isEmpty()) {
        return error_;
    }
    if (!ended_) {
        return {};
    }
    QString text =
        QCoreApplication::translate("ReplayAdapter", "Wiedergabe beendet: %1 Frames aus %2",
                                    nullptr, int(played_))
            .arg(QString::number(played_), QDir::toNativeSeparators(path_));
    if (badLines_ > 0) {
        text += QLatin1String(", ") +
                QCoreApplication::translate("ReplayAdapter", "%1 fehlerhafte Zeilen übersprungen",
                                            nullptr, int(badLines_))
                    .arg(badLines_);
    }
    return text;
}

ReplayAdapter::Line ReplayAdapter::ReadLine(QByteArray& line) {
    if (file_->atEnd()) {
        return Line::End;
    }
    line = file_->readLine(LongestLine);
    // A piece without a line feed is still a whole line when the file ends there.
    if (line.endsWith('\n') || file_->atEnd()) {
        return Line::Read;
    }
    // Too long for a frame: the rest of it is read in pieces and dropped.
    char rest[LongestLine];
    // Reading on to the line feed makes the next call start at a line's beginning, so one long
    // line counts as one bad line.
    for (;;) {
        const qint64 got = file_->readLine(rest, sizeof rest);
        if (got <= 0 || rest[got - 1] == '\n') {
            return Line::TooLong;
        }
    }
}

bool ReplayAdapter::ReadNextFrame() {
    QByteArray line;
    for (Line read; (read = ReadLine(line)) != Line::End;) {
        if (read == Line::Read && line.trimmed().isEmpty()) {
            continue;
        }
        if (auto frame = read == Line::Read ? ParseCandumpLine(line) : std::nullopt) {
            // Stamps of 10 s, 8 s and 200 s give pauses of 0 and 60 s, so the frames are due at 0,
            // 0 and 60 s. previousMicros_ takes the real stamp even when the pause was cut, so the
            // next pause is measured from there.
            if (previousMicros_) {
                nextDueMicros_ +=
                    std::clamp<qint64>(frame->micros - *previousMicros_, 0, LongestPauseMicros);
            }
            previousMicros_ = frame->micros;
            next_ = *frame;
            return true;
        }
        ++badLines_;
    }
    return false;
}

TPCANStatus ReplayAdapter::CAN_Initialize(TPCANHandle, TPCANBaudrate, uint8_t, uint32_t, uint16_t) {
    if (ended_) {
        // A replay plays once; the link sees it open and lost again and says so once.
        open_ = true;
        return Pcan::Ok;
    }
    if (!error_.isEmpty()) {
        return CannotPlay;
    }
    file_ = std::make_unique<QFile>(path_);
    if (!file_->open(QIODevice::ReadOnly)) {
        error_ = QCoreApplication::translate("ReplayAdapter",
                                             "Aufzeichnung kann nicht gelesen werden: %1 (%2)")
                     .arg(QDir::toNativeSeparators(path_), file_->errorString());
        return CannotPlay;
    }
    // Opening again before the end starts the trace over from its first frame.
    badLines_ = 0;
    next_.reset();
    previousMicros_.reset();
    nextDueMicros_ = 0;
    if (!ReadNextFrame()) {
        error_ =
            QCoreApplication::translate("ReplayAdapter", "Aufzeichnung %1 enthält keinen CAN-Frame")
                .arg(QDir::toNativeSeparators(path_));
        if (badLines_ > 0) {
            error_ += QLatin1String(" (") +
                      QCoreApplication::translate("ReplayAdapter", "%1 fehlerhafte Zeilen", nullptr,
                                                  int(badLines_))
                          .arg(badLines_) +
                      u')';
        }
        file_.reset();
        return CannotPlay;
    }
    // Taken after the first frame was found, so the time spent skipping bad lines before it does
    // not count as trace time.
    openedAt_ = clock_.Monotonic();
    open_ = true;
    return Pcan::Ok;
}

TPCANStatus ReplayAdapter::CAN_Uninitialize(TPCANHandle) {
    open_ = false;
    return Pcan::Ok;
}

TPCANStatus ReplayAdapter::CAN_GetStatus(TPCANHandle) {
    if (ended_) {
        return Pcan::HardwareGone;
    }
    return open_ ? Pcan::Ok : Pcan::NotInitialized;
}

TPCANStatus ReplayAdapter::CAN_Read(TPCANHandle, CanMessage& message) {
    if (!open_) {
        return Pcan::NotInitialized;
    }
    if (ended_) {
        return Pcan::ReceiveQueueEmpty;
    }
    // next_ is empty only after its frame was handed out, so the end shows after the last frame
    // has been delivered.
    if (!next_ && !ReadNextFrame()) {
        ended_ = true;
        file_.reset();
        return Pcan::ReceiveQueueEmpty;
    }
    // Measured from the opening and not from the last read, so delays do not add up: a late caller
    // gets the overdue frames one after another. At speed 4, 500 ms after opening are 2,000,000
    // trace microseconds.
    const double elapsedMicros =
        std::chrono::duration<double, std::micro>(clock_.Monotonic() - openedAt_).count() * speed_;
    if (double(nextDueMicros_) > elapsedMicros) {
        return Pcan::ReceiveQueueEmpty;
    }
    message = next_->message;
    next_.reset();
    ++played_;
    return Pcan::Ok;
}

TPCANStatus ReplayAdapter::CAN_Write(TPCANHandle, const CanMessage&) {
    return open_ ? Pcan::Ok : Pcan::NotInitialized;
}

TPCANStatus ReplayAdapter::CAN_GetValue(TPCANHandle, uint8_t, void*, uint32_t) {
    return CannotPlay;  // no send delay to set: nothing is sent
}

TPCANStatus ReplayAdapter::CAN_SetValue(TPCANHandle, uint8_t, void*, uint32_t) {
    return CannotPlay;
}

}  // namespace kv4100
