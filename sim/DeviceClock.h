#pragma once

#include <QDateTime>
#include <cstdint>

#include "core/Clock.h"

namespace kv4100 {

// The main board's real-time clock: a date and time that runs on with the monotonic time from
// the moment it was last set. It knows no time zone, so it is kept as plain digits in UTC.
class DeviceClock {
  public:
    DeviceClock(const QDateTime& local, MonoTime at);

    QDateTime At(MonoTime now) const;

    // The clock-set writes: raw values laid out like the broadcast's date and time groups
    // (day, month, year - 2000 / seconds, minutes, hours, each packed BCD). A value that names
    // no real date or time leaves the clock as it is; false then.
    bool SetDate(int32_t raw, MonoTime now);
    bool SetTime(int32_t raw, MonoTime now);

  private:
    void Restart(const QDateTime& value, MonoTime now);

    QDateTime base_;
    MonoTime baseAt_;
};

}  // namespace kv4100
