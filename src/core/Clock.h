#pragma once

#include <QDateTime>
#include <chrono>

namespace kv4100 {

using MonoTime = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

// The one source of time. Intervals (quiet periods, liveness) are measured on the monotonic
// clock so that a clock change or a daylight-saving switch cannot stall or fake them; the local
// wall-clock time is only used where the user sees it (clock set, file names, CSV dates).
class Clock {
  public:
    virtual ~Clock() = default;
    virtual MonoTime Monotonic() const = 0;
    virtual QDateTime LocalNow() const = 0;
};

class SystemClock final : public Clock {
  public:
    MonoTime Monotonic() const override { return std::chrono::steady_clock::now(); }
    QDateTime LocalNow() const override { return QDateTime::currentDateTime(); }
};

}  // namespace kv4100
