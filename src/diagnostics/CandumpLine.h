#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

#include "can/CanMessage.h"

namespace kv4100 {

// One frame of a trace with its time in microseconds since the epoch.
struct TraceFrame {
    qint64 micros = 0;
    CanMessage message;
};

// Appends one line of the candump log format, "(1700000000.123456) can0 123#DEADBEEF\n": standard
// identifiers with 3 hex digits, extended ones with 8, "R" and the length digit for a remote frame.
void AppendCandumpLine(QByteArray& out, qint64 micros, QByteArrayView interfaceName,
                       const CanMessage& message);

// The same line in two parts, for a writer that stamps many frames with one time: the time and
// interface ("(1700000000.123456) can0 ", interface names up to 40 characters) and the frame.
QByteArray CandumpLinePrefix(qint64 micros, QByteArrayView interfaceName);
void AppendCandumpFrame(QByteArray& out, QByteArrayView prefix, const CanMessage& message);

// Reads one line as candump and the tools that write its format do: any number of fraction
// digits, either letter case, dots between data bytes, a trailing direction mark. Nothing for
// a line that is no classic CAN frame (CAN FD, more than 8 bytes, a broken field).
std::optional<TraceFrame> ParseCandumpLine(QByteArrayView line);

}  // namespace kv4100
