// The machine archive at the sizes a farm and a practice reach: a full ring merged into an
// archive that already holds it, the archive page opened and its period changed, the report of
// one year as PDF, and the file's size. `--practice` adds the archive of ten machines with ten
// years of records each, and on it the whole page (query, table, chart laid out and painted)
// for periods from a month to ten years.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <memory>

#include "ArchiveTestSupport.h"
#include "Figures.h"
#include "app/ArchivePage.h"
#include "app/Dialogs.h"
#include "archive/ArchiveDays.h"
#include "archive/SqliteArchive.h"
#include "report/ArchiveReport.h"

namespace kv4100 {
namespace {

constexpr int FarmCastrations = 100000;
constexpr int FarmDays = 1100;
constexpr int PracticeMachines = 10;
constexpr int PracticeDays = 3653;  // ten years
constexpr int RingSize = 4000;
const QDate FirstDay(2014, 1, 6);
// The page at the window's default size.
const QSize PageSize(800, 520);

QString SerialOf(int machine) {
    return QString::number(41000 + machine);
}

class NoDialogs final : public Dialogs {
  public:
    std::optional<QString> AskFile(FileDialog, const QString&) override { return std::nullopt; }
    std::optional<QString> AskText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    void ShowError(const QString&) override {}
    void ShowInformation(const QString&) override {}
    bool AskYesNo(const QString&, const QString&) override { return false; }
    std::optional<DayEntry> AskComplications(const QString&, const DayEntry&,
                                             const std::vector<TrainedPerson>&) override {
        return std::nullopt;
    }
    std::optional<PersonEvent> AskPersonEvent(PersonEventKind, const std::vector<PersonDeadlines>&,
                                              QDate) override {
        return std::nullopt;
    }
    void EditFarmRecords(ArchiveStore&, const QString&, QDate) override {}
};

class FixedClock final : public Clock {
  public:
    QDateTime LocalNow() const override {
        return QDateTime(FirstDay.addDays(PracticeDays), QTime(9, 0));
    }
    MonoTime Monotonic() const override { return MonoTime{}; }
};

// Busy years of one machine, or of `machines` machines, merged ring by ring as the downloads
// would bring them; over `days` days, with a daily record for each day where `withDaily`.
struct ArchiveFixture {
    ArchiveFixture(int machines, int days, bool withDaily)
        : path(dir.filePath("archive.sqlite")), store(path), lastDay(FirstDay.addDays(days - 1)) {
        store.Open();
        const int perDay = (FarmCastrations + days - 1) / days;
        ReadOut origin;
        origin.pcTime = QDateTime(lastDay, QTime(9, 0));
        origin.held = RingSize;
        for (int machine = 0; machine < machines; ++machine) {
            for (int first = 1; first <= FarmCastrations; first += RingSize) {
                const int count = std::min(RingSize, FarmCastrations - first + 1);
                const QDate day = FirstDay.addDays((first - 1) / perDay);
                auto ring = test::CastrationRun(first, count, day, perDay, 3);
                store.MergeCastrations(SerialOf(machine), ring, origin);
            }
            if (withDaily) {
                std::vector<DailyRecord> daily;
                for (int d = 0; d < days; ++d) {
                    daily.push_back(
                        test::ArchivableDay(d + 1, FirstDay.addDays(d), d * perDay, perDay, true));
                }
                ReadOut dailyOrigin = origin;
                dailyOrigin.log = ReadOutLog::Daily;
                store.MergeDaily(SerialOf(machine), daily, dailyOrigin);
            }
        }
        newestRing =
            test::CastrationRun(FarmCastrations - RingSize + 1, RingSize,
                                FirstDay.addDays((FarmCastrations - RingSize) / perDay), perDay, 3);
    }
    QTemporaryDir dir;
    QString path;
    SqliteArchive store;
    QDate lastDay;
    std::vector<CastrationRecord> newestRing;
};

ArchiveFixture& Farm() {
    static ArchiveFixture fixture(1, FarmDays, false);
    return fixture;
}

ArchiveFixture& Practice() {
    static ArchiveFixture fixture(PracticeMachines, PracticeDays, true);
    return fixture;
}

FixedClock& TheClock() {
    static FixedClock clock;
    return clock;
}

// The page reads in a thread of its own; what it read is shown once the window's thread takes it.
void WaitForRead(const ArchivePage& page) {
    while (page.Reading()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

std::unique_ptr<ArchivePage> OpenPage(ArchiveFixture& f) {
    static NoDialogs dialogs;
    ArchivePage::Services s;
    s.store = &f.store;
    s.source = std::make_unique<ArchiveSource>(f.path);
    s.dialogs = &dialogs;
    s.clock = &TheClock();
    s.locale = QLocale(QLocale::German);
    s.serviceMode = [] { return false; };
    s.saveLines = [](const QString&, const QStringList&) {};
    auto page = std::make_unique<ArchivePage>(std::move(s));
    page->resize(PageSize);
    WaitForRead(*page);
    return page;
}

void MergeHeldRing(benchmark::State& state, ArchiveFixture& (*fixture)()) {
    ArchiveFixture& f = fixture();
    ReadOut origin;
    origin.held = RingSize;
    for (auto _ : state) {
        const ArchiveOutcome merged = f.store.MergeCastrations(SerialOf(0), f.newestRing, origin);
        benchmark::DoNotOptimize(merged.added);
    }
}

void OpenArchivePage(benchmark::State& state, ArchiveFixture& (*fixture)()) {
    ArchiveFixture& f = fixture();
    for (auto _ : state) {
        auto page = OpenPage(f);
        page->ChooseMachine(SerialOf(0));
        WaitForRead(*page);
        benchmark::DoNotOptimize(page->Days().size());
    }
}

void ChangePeriodToAYear(benchmark::State& state, ArchiveFixture& (*fixture)()) {
    ArchiveFixture& f = fixture();
    auto page = OpenPage(f);
    page->ChooseMachine(SerialOf(0));
    WaitForRead(*page);
    int flip = 0;
    for (auto _ : state) {
        // Two different years in turn, so every step really reads.
        const QDate to = f.lastDay.addDays(-(flip++ % 2) * 200);
        page->SetPeriod(to.addDays(-364), to);
        WaitForRead(*page);
        benchmark::DoNotOptimize(page->Days().size());
    }
}

// The whole page for a period of `state.range(0)` days ending on the machine's last day: the
// query, the table, the chart, their layout and the paint of the shown page.
void PagePeriod(benchmark::State& state) {
    ArchiveFixture& f = Practice();
    auto page = OpenPage(f);
    page->show();
    page->ChooseMachine(SerialOf(3));
    WaitForRead(*page);
    QCoreApplication::processEvents();
    const int days = int(state.range(0));
    int flip = 0;
    for (auto _ : state) {
        // Two periods in turn, a day apart, so every step reads and draws anew.
        const QDate to = f.lastDay.addDays(-(flip++ % 2));
        page->SetPeriod(to.addDays(1 - days), to);
        WaitForRead(*page);
        QCoreApplication::processEvents();
        const QPixmap painted = page->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.counters["rows"] = double(page->Days().size());
}

void ReportOfAYear(benchmark::State& state) {
    ArchiveFixture& f = Farm();
    const QDate to = f.lastDay;
    const QDate from = to.addDays(-364);
    const QString pdf = f.dir.filePath("report.pdf");
    const ArchivedMachine machine = f.store.Machines().front();
    for (auto _ : state) {
        const ArchiveReportData data = GatherArchiveReport(f.store, machine, QStringLiteral("Hof"),
                                                           from, to, QDateTime(to, QTime(9, 0)));
        WriteArchiveReportPdf(pdf, data, QLocale(QLocale::German), nullptr);
    }
    state.counters["pdf_kB"] = double(QFileInfo(pdf).size()) / 1024;
    state.counters["archive_MB"] = double(QFileInfo(f.path).size()) / (1024 * 1024);
}

BENCHMARK_CAPTURE(MergeHeldRing, Farm, Farm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenArchivePage, Farm, Farm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChangePeriodToAYear, Farm, Farm)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

const int PagePeriods[] = {31, 92, 365, 731, 1826, PracticeDays};

void RegisterPractice() {
    benchmark::RegisterBenchmark("MergeHeldRing/Practice", MergeHeldRing, Practice)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenArchivePage/Practice", OpenArchivePage, Practice)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ChangePeriodToAYear/Practice", ChangePeriodToAYear, Practice)
        ->Unit(benchmark::kMillisecond);
    auto* page = benchmark::RegisterBenchmark("PagePeriod/Practice", PagePeriod)
                     ->Unit(benchmark::kMillisecond);
    for (const int days : PagePeriods) {
        page->Arg(days);
    }
}

// The page figures beside their goal, after Google Benchmark's own table.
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
        bool any = false;
        for (const int days : PagePeriods) {
            const auto it = runs_.find("PagePeriod/Practice/" + std::to_string(days));
            if (it == runs_.end()) {
                continue;
            }
            if (!any) {
                std::printf(
                    "\nThe archive page on 1,000,000 castrations of ten machines over ten years "
                    "(wall time: the query in the page's reading thread; table, chart, layout "
                    "and paint in the window's)\n");
                any = true;
            }
            const Run& run = it->second;
            const double toMs = benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                benchmark::GetTimeUnitMultiplier(run.time_unit);
            const double wall = run.GetAdjustedRealTime() * toMs;
            PrintFigure("archive page, a period of " + std::to_string(days) + " days",
                        Fixed(wall, 1) + " ms", "< 100 ms", wall < 100);
            std::printf("    (CPU time of the window's thread %.1f ms, %d rows)\n",
                        run.GetAdjustedCPUTime() * toMs, int(run.counters.at("rows")));
        }
    }

  private:
    std::map<std::string, Run> runs_;
};

}  // namespace
}  // namespace kv4100

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The practice archive (a million castrations) takes a while to build: only on request.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--practice") == 0) {
            kv4100::RegisterPractice();
            std::memmove(argv + i, argv + i + 1, sizeof(char*) * size_t(argc - i));
            --argc;
            break;
        }
    }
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
