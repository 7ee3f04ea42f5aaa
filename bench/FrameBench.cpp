// Frame handling and list filling of the real window, on one core, without a bus: frames go
// straight into DispatchMessage as the read pump would hand them over.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <cstdio>
#include <map>

#include "BenchFrames.h"
#include "BenchWindow.h"
#include "Figures.h"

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

// A fresh download of the whole castration log: every slot empty, the list cleared. The log's
// own start, because the load button refuses while a download still runs.
void StartCastrationDownload(BenchWindow& bench) {
    bench.Window().Castrations().Start();
    bench.Adapter().written.clear();
}

void Dispatch(TfrmMain& window, const std::vector<CanMessage>& frames, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        window.DispatchMessage(frames[i]);
    }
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
            bench.Window().ShowStatusTexts();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
    state.counters["frames"] = double(frames.size());
}
BENCHMARK(StatusTrafficMix)->Unit(benchmark::kMicrosecond);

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
