#include "TickMeter.h"

#include <time.h>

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
    attached_ =
        QObject::disconnect(&window.Timer1(), &QTimer::timeout, &window, &TfrmMain::Timer1Timer);
    if (attached_) {
        QObject::connect(&window.Timer1(), &QTimer::timeout, &window, [this] { MeasuredTick(); });
    }
}

void TickMeter::MeasuredTick() {
    const int listedBefore = window_.Form().lstAufzK->count();
    const int64_t framesBefore = framesRead_();
    const double cpuStart = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    window_.Timer1Timer();
    const auto end = std::chrono::steady_clock::now();
    Tick tick;
    tick.ms = std::chrono::duration<double, std::milli>(end - start).count();
    tick.cpuMs = ThreadCpuMs() - cpuStart;
    tick.frames = framesRead_() - framesBefore;
    tick.filledCastrations = listedBefore == 0 && window_.Form().lstAufzK->count() > 0;
    ticks_.push_back(tick);
}

}  // namespace kv4100
