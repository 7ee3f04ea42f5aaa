#pragma once

#include "core/Clock.h"

namespace kv4100 {

// A clock that moves only when a test says so; both time scales move together.
class FakeClock final : public Clock {
  public:
    explicit FakeClock(QDateTime local = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30)))
        : local_(std::move(local)) {}

    MonoTime Monotonic() const override { return mono_; }
    QDateTime LocalNow() const override { return local_; }

    void Advance(std::chrono::milliseconds step) {
        mono_ += step;
        local_ = local_.addMSecs(step.count());
    }
    // Moves the wall clock alone, as a user or a daylight-saving switch would.
    void SetLocal(const QDateTime& local) { local_ = local; }

  private:
    MonoTime mono_{std::chrono::hours(1)};
    QDateTime local_;
};

}  // namespace kv4100
