/*
 * Stores a base date and time with the monotonic instant it belongs to, and reads the clock by
 * adding the time elapsed since. Setting either half rebases both values.
 */
#include "sim/DeviceClock.h"

#include <optional>

#include "core/Bcd.h"

namespace kv4100 {
namespace {

// Byte 0 is the lowest: a raw date of 0x240307 gives day 7, month 3, year 24.
std::optional<int> Digits(int32_t raw, int byte) {
    return BcdValue(static_cast<uint8_t>(uint32_t(raw) >> (8 * byte)));
}

}  // namespace

DeviceClock::DeviceClock(const QDateTime& local, MonoTime at) {
    // The local digits are relabelled as UTC, not converted, so no daylight-saving switch can
    // shift them.
    Restart(QDateTime(local.date(), local.time(), Qt::UTC), at);
}

QDateTime DeviceClock::At(MonoTime now) const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - baseAt_);
    return base_.addMSecs(ms.count());
}

bool DeviceClock::SetDate(int32_t raw, MonoTime now) {
    const auto day = Digits(raw, 0);
    const auto month = Digits(raw, 1);
    const auto year = Digits(raw, 2);
    if (!day || !month || !year) {
        return false;
    }
    const QDate date(2000 + *year, *month, *day);
    if (!date.isValid()) {
        return false;
    }
    // The running time of day is read from the old base before Restart replaces it.
    Restart(QDateTime(date, At(now).time(), Qt::UTC), now);
    return true;
}

bool DeviceClock::SetTime(int32_t raw, MonoTime now) {
    const auto seconds = Digits(raw, 0);
    const auto minutes = Digits(raw, 1);
    const auto hours = Digits(raw, 2);
    if (!seconds || !minutes || !hours) {
        return false;
    }
    const QTime time(*hours, *minutes, *seconds);
    if (!time.isValid()) {
        return false;
    }
    Restart(QDateTime(At(now).date(), time, Qt::UTC), now);
    return true;
}

void DeviceClock::Restart(const QDateTime& value, MonoTime now) {
    base_ = value;
    baseAt_ = now;
}

}  // namespace kv4100
