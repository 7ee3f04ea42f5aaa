#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/fMain.h"

namespace kv4100 {

// Times every main tick of a window. The window's own timer keeps driving the tick at its own
// interval; the meter only puts a stopwatch around it: started when the timer's event arrives,
// stopped by a handler of the timer's timeout that runs after the window's own.
class TickMeter final : public QObject {
  public:
    struct Tick {
        double ms = 0;                   // wall time
        double cpuMs = 0;                // time the tool's thread was on a core
        int64_t frames = 0;              // frames the tick read from the adapter
        bool filledCastrations = false;  // the tick in which lstAufzK got its lines
    };

    // framesRead: the adapter's running count of frames read.
    TickMeter(TfrmMain& window, std::function<int64_t()> framesRead);

    bool Attached() const { return attached_; }
    const std::vector<Tick>& Ticks() const { return ticks_; }
    void Clear() { ticks_.clear(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void TickEnded();

    TfrmMain& window_;
    std::function<int64_t()> framesRead_;
    std::vector<Tick> ticks_;
    bool attached_ = false;
    bool running_ = false;
    int listedBefore_ = 0;
    int64_t framesBefore_ = 0;
    double cpuStart_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace kv4100
