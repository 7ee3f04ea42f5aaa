// Frame handling and list filling of the real window, on one core, without a bus: frames go
// straight into the session's Dispatch as the read pump would hand them over.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <cstdio>
#include <map>

#include <QFile>
#include <QTemporaryDir>

#include "BenchFrames.h"
#include "BenchWindow.h"
#include "FakeClock.h"
#include "Figures.h"
#include "WidgetInput.h"
#include "app/TrendView.h"

namespace kv4100 {
namespace {

const SystemClock& Wall() {
    static const SystemClock clock;
    return clock;
}

const std::vector<CanMessage>& Burst() {
    static const std::vector<CanMessage> frames = CastrationBurst();
    return frames;
}

const std::vector<CanMessage>& Status() {
    static const std::vector<CanMessage> frames = StatusTraffic(60);
    return frames;
}

void Dispatch(TfrmMain& window, const std::vector<CanMessage>& frames, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        window.Session().Dispatch(frames[i]);
    }
}

// A fresh download of the whole castration log: every slot empty, the list cleared. The load
// button refuses while a download still runs, so a download left without its last record gets it
// first.
void StartCastrationDownload(BenchWindow& bench) {
    if (bench.Window().Castrations().Active()) {
        Dispatch(bench.Window(), Burst(), Burst().size() - 3, Burst().size());
    }
    bench.Window().Session().RequestCastrationDownload();
    bench.Adapter().written.clear();
}

// Assembly, CRC and decoding of 3999 records; the last record stays out so that no list fill
// happens (that is measured on its own below).
void CastrationBurstAssembly(benchmark::State& state) {
    BenchWindow bench(Wall());
    bench.HearMainBoard();
    const auto& frames = Burst();
    const size_t count = frames.size() - 3;
    for (auto _ : state) {
        state.PauseTiming();
        StartCastrationDownload(bench);
        state.ResumeTiming();
        Dispatch(bench.Window(), frames, 0, count);
    }
    if (bench.Window().Castrations().Received() != 3999) {
        state.SkipWithError("not every record completed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(CastrationBurstAssembly)->Unit(benchmark::kMillisecond);

// The whole burst as the tool meets it: 12,000 frames, the last of which fills the list.
void CastrationBurstWithListFill(benchmark::State& state) {
    BenchWindow bench(Wall());
    bench.HearMainBoard();
    const auto& frames = Burst();
    for (auto _ : state) {
        state.PauseTiming();
        StartCastrationDownload(bench);
        state.ResumeTiming();
        Dispatch(bench.Window(), frames, 0, frames.size());
    }
    if (bench.Form().lstAufzK->count() != 4000) {
        state.SkipWithError("list not filled");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
}
BENCHMARK(CastrationBurstWithListFill)->Unit(benchmark::kMillisecond);

// A minute of the boards' own traffic: display, lamps, heater, gas sensor, clock. The window
// shows the texts these frames leave once per main tick, after its read pump; a bus at its full
// rate of about 2,300 frames a second brings about 230 frames to each 100 ms tick.
void StatusTrafficMix(benchmark::State& state) {
    BenchWindow bench(Wall());
    bench.HearMainBoard();
    const auto& frames = Status();
    constexpr size_t FramesPerTickAtFullBus = 230;
    for (auto _ : state) {
        for (size_t from = 0; from < frames.size(); from += FramesPerTickAtFullBus) {
            Dispatch(bench.Window(), frames, from,
                     std::min(frames.size(), from + FramesPerTickAtFullBus));
            FireTimer(bench.Window().Timer1());  // shows the texts, with nothing to pump
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
    state.counters["frames"] = double(frames.size());
}
BENCHMARK(StatusTrafficMix)->Unit(benchmark::kMicrosecond);

// The status mix through the read pump of the main tick (adapter, trace tap, dispatch, texts,
// trend sample), `range(0)` frames a tick: 230 is a full bus, the whole minute in one tick
// leaves the tick's fixed work aside. With `range(1)` the bus trace records to a file and the
// "Verlauf" page is on screen: every frame passes the trace writer, the chart redraws once a
// second and the window paints between ticks; without it the status page is shown.
void StatusTrafficThroughTheTick(benchmark::State& state) {
    const size_t framesPerTick = size_t(state.range(0));
    const bool diagnostics = state.range(1) != 0;
    BenchWindow bench(Wall());
    bench.HearMainBoard();
    QTemporaryDir dir;
    if (diagnostics) {
        if (!bench.Window().Session().StartRecording(dir.filePath("trace.log")).isEmpty()) {
            state.SkipWithError("cannot record");
            return;
        }
        bench.Form().pgMain->setCurrentWidget(bench.Window().Trends());
    }
    bench.Window().show();
    QApplication::processEvents();
    const auto& frames = Status();
    for (auto _ : state) {
        for (size_t from = 0; from < frames.size(); from += framesPerTick) {
            const size_t to = std::min(frames.size(), from + framesPerTick);
            bench.Adapter().incoming.insert(bench.Adapter().incoming.end(), frames.begin() + from,
                                            frames.begin() + to);
            FireTimer(bench.Window().Timer1());
            QApplication::processEvents();
        }
    }
    if (diagnostics) {
        if (!bench.Window().Session().StopRecording().isEmpty() ||
            QFile(dir.filePath("trace.log")).size() == 0) {
            state.SkipWithError("trace not written");
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
}
BENCHMARK(StatusTrafficThroughTheTick)
    ->Args({230, 0})
    ->Args({230, 1})
    ->Args({4739, 0})
    ->Args({4739, 1})
    ->Unit(benchmark::kMicrosecond);

long ResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// 24 hours of main ticks on a fast-forwarded clock: a heater and a gas-sensor frame each tick,
// a castration pulse every 10 s, the "Verlauf" page on screen over 60 minutes, redrawn once a
// (fake) second and painted once a minute. The resident memory after the first hour (the ring
// full) and after 24 hours.
void TrendSoak24Hours(benchmark::State& state) {
    FakeClock clock;
    BenchWindow bench(clock);
    bench.HearMainBoard();
    TrendView& trends = *bench.Window().Trends();
    bench.Form().pgMain->setCurrentWidget(&trends);
    trends.SetSpanMinutes(60);
    bench.Window().show();
    QApplication::processEvents();
    constexpr int TicksPerHour = 36000;
    long afterOneHour = 0;
    long afterDay = 0;
    for (auto _ : state) {
        for (int tick = 0; tick < 24 * TicksPerHour; ++tick) {
            const int wobble = tick % 600;
            const int tenths = 380 + wobble / 60;
            const int milliVolt = 400 + wobble;
            bench.Adapter().incoming.push_back(Frame(
                Id::HeaterStatus, {uint8_t(tenths), uint8_t(tenths >> 8), 0x05, 0, 0, 0, 0, 0}));
            bench.Adapter().incoming.push_back(
                Frame(Id::GasSensorStatus,
                      {uint8_t(milliVolt), uint8_t(milliVolt >> 8), 0xF4, 1, 0x64, 0, 1, 0x02}));
            if (tick % 100 == 0) {
                bench.Adapter().incoming.push_back(
                    Frame(Id::PulseIndicator, {1, 0, 0, 0, 0, 0, 0, 0}));
            }
            clock.Advance(std::chrono::milliseconds(100));
            FireTimer(bench.Window().Timer1());
            if (tick % 600 == 0) {
                QApplication::processEvents();
            }
            if (tick == TicksPerHour) {
                afterOneHour = ResidentKilobytes();
            }
        }
        afterDay = ResidentKilobytes();
    }
    state.counters["rss_1h_kB"] = double(afterOneHour);
    state.counters["rss_24h_kB"] = double(afterDay);
    state.counters["samples"] = double(bench.Window().TrendSamples().Size());
}
BENCHMARK(TrendSoak24Hours)->Iterations(1)->Unit(benchmark::kSecond);

// The completion of the last record: ring order, 4000 line texts, 4000 list items. With
// `shown` the window is on screen on the castration page and the time includes the list's first
// layout and paint.
void FillCastrationList(benchmark::State& state) {
    const bool shown = state.range(0) != 0;
    BenchWindow bench(Wall());
    bench.HearMainBoard();
    if (shown) {
        bench.Form().pgMain->setCurrentWidget(bench.Form().tabAufzK);
        bench.Window().show();
        QApplication::processEvents();
    }
    const auto& frames = Burst();
    for (auto _ : state) {
        state.PauseTiming();
        StartCastrationDownload(bench);
        Dispatch(bench.Window(), frames, 0, frames.size() - 1);
        if (shown) {
            QApplication::processEvents();
        }
        state.ResumeTiming();
        Dispatch(bench.Window(), frames, frames.size() - 1, frames.size());
        if (shown) {
            QApplication::processEvents();
        }
    }
    if (bench.Form().lstAufzK->count() != 4000) {
        state.SkipWithError("list not filled");
    }
}
BENCHMARK(FillCastrationList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps the runs so that the figures can be printed beside their goals at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                runs_[run.benchmark_name()] = run;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
        std::printf(
            "\nFigures are CPU time of the tool's one thread, so that other work on the "
            "machine does not count.\n");
        std::printf(
            "Frame handling (one core; the 250 kbit/s bus carries at most about 2,300 "
            "frames/s, 1,900 extended)\n");
        Rate("CastrationBurstAssembly", "castration burst: assembly, CRC, decode");
        Rate("CastrationBurstWithListFill", "castration burst incl. the list fill");
        Rate("StatusTrafficMix", "status traffic mix");
        Rate("StatusTrafficThroughTheTick/4739/1",
             "status mix through the tick, recording on, Verlauf shown");
        Rate("StatusTrafficThroughTheTick/4739/0", "the same, status page shown, no recording");
        Rate("StatusTrafficThroughTheTick/230/1",
             "230 frames a tick (full bus), recording on, Verlauf shown");
        Rate("StatusTrafficThroughTheTick/230/0", "the same, status page shown, no recording");
        if (const Run* soak = Find("TrendSoak24Hours/iterations:1")) {
            const double first = soak->counters.at("rss_1h_kB");
            const double day = soak->counters.at("rss_24h_kB");
            PrintFigure("trend soak: resident memory after 1 h / 24 h of samples",
                        Fixed(first / 1024, 1) + " MB / " + Fixed(day / 1024, 1) + " MB",
                        "24 h <= 1 h + 1 MB", day <= first + 1024);
        }
        std::printf("List filling\n");
        Millis("FillCastrationList/0", "fill lstAufzK with 4000 lines", 30);
        Millis("FillCastrationList/1", "fill lstAufzK with 4000 lines, shown and painted", 30);
    }

  private:
    const Run* Find(const std::string& name) const {
        const auto it = runs_.find(name);
        return it == runs_.end() ? nullptr : &it->second;
    }
    void Rate(const std::string& name, const std::string& what) const {
        const Run* run = Find(name);
        if (!run) {
            PrintFigure(what, "no result", ">= 2,000,000 frames/s", false);
            return;
        }
        const double rate = run->counters.at("items_per_second");
        PrintFigure(what, Grouped(rate) + " frames/s", ">= 2,000,000 frames/s", rate >= 2e6);
    }
    void Millis(const std::string& name, const std::string& what, double goal) const {
        const Run* run = Find(name);
        const std::string goalText = "< " + Fixed(goal, 0) + " ms";
        if (!run) {
            PrintFigure(what, "no result", goalText, false);
            return;
        }
        const double toMs = benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                            benchmark::GetTimeUnitMultiplier(run->time_unit);
        const double cpu = run->GetAdjustedCPUTime() * toMs;
        const double wall = run->GetAdjustedRealTime() * toMs;
        PrintFigure(what, Fixed(cpu, 2) + " ms", goalText, cpu < goal);
        std::printf("    (wall time %.2f ms)\n", wall);
    }

    std::map<std::string, Run> runs_;
};

}  // namespace
}  // namespace kv4100

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    kv4100::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
