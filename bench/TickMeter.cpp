/*
 * Turns main timer events into entries of wall time, thread CPU time, frames read and list
 * filling. The event filter takes the start readings and sets running_; TickEnded subtracts them
 * and clears it.
 */
#include "TickMeter.h"

#include <time.h>

#include <QEvent>
#include <QListWidget>

#include "ui_fMain.h"

namespace kv4100 {
namespace {

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

}  // namespace

TickMeter::TickMeter(TfrmMain& window, std::function<int64_t()> framesRead)
    : window_(window), framesRead_(std::move(framesRead)) {
    window.Timer1().installEventFilter(this);
    // Connected after the window's own handler, so it runs when the tick is done.
    attached_ =
        bool(QObject::connect(&window.Timer1(), &QTimer::timeout, this, [this] { TickEnded(); }));
}

bool TickMeter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_.Timer1() && event->type() == QEvent::Timer) {
        listedBefore_ = window_.Form().lstAufzK->count();
        framesBefore_ = framesRead_();
        // The clocks are read after the list and frame counts so that those lookups stay out of
        // the measured times.
        cpuStart_ = ThreadCpuMs();
        start_ = std::chrono::steady_clock::now();
        running_ = true;
    }
    return QObject::eventFilter(watched, event);
}

void TickMeter::TickEnded() {
    // Without a timer event seen by the filter there are no start readings to subtract.
    if (!running_) {
        return;
    }
    running_ = false;
    const auto end = std::chrono::steady_clock::now();
    Tick tick;
    tick.ms = std::chrono::duration<double, std::milli>(end - start_).count();
    tick.cpuMs = ThreadCpuMs() - cpuStart_;
    tick.frames = framesRead_() - framesBefore_;
    tick.filledCastrations = listedBefore_ == 0 && window_.Form().lstAufzK->count() > 0;
    ticks_.push_back(tick);
}

}  // namespace kv4100
