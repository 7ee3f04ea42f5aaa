// The machine archive at the sizes a farm and a practice reach: a full ring merged into an
// archive that already holds it, the archive page opened and its period changed, the report of
// one year as PDF, and the file's size. `--practice` adds the archive of ten machines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "ArchiveTestSupport.h"
#include "Figures.h"
#include "app/ArchivePage.h"
#include "app/ArchiveReport.h"
#include "app/Dialogs.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

constexpr int FarmCastrations = 100000;
constexpr int FarmDays = 1100;
constexpr int PracticeMachines = 10;
constexpr int RingSize = 4000;
const QDate FirstDay(2022, 1, 3);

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
};

class FixedClock final : public Clock {
  public:
    QDateTime LocalNow() const override {
        return QDateTime(FirstDay.addDays(FarmDays), QTime(9, 0));
    }
    MonoTime Monotonic() const override { return MonoTime{}; }
};

// Three busy years of one machine, or of `machines` machines, merged ring by ring as the
// downloads would bring them.
struct ArchiveFixture {
    explicit ArchiveFixture(int machines) : path(dir.filePath("archive.sqlite")), store(path) {
        store.Open();
        const int perDay = (FarmCastrations + FarmDays - 1) / FarmDays;
        for (int machine = 0; machine < machines; ++machine) {
            for (int first = 1; first <= FarmCastrations; first += RingSize) {
                const int count = std::min(RingSize, FarmCastrations - first + 1);
                const QDate day = FirstDay.addDays((first - 1) / perDay);
                auto ring = test::CastrationRun(first, count, day, perDay);
                store.MergeCastrations(SerialOf(machine), ring);
            }
        }
        newestRing =
            test::CastrationRun(FarmCastrations - RingSize + 1, RingSize,
                                FirstDay.addDays((FarmCastrations - RingSize) / perDay), perDay);
    }
    QTemporaryDir dir;
    QString path;
    SqliteArchive store;
    std::vector<CastrationRecord> newestRing;
};

ArchiveFixture& Farm() {
    static ArchiveFixture fixture(1);
    return fixture;
}

ArchiveFixture& Practice() {
    static ArchiveFixture fixture(PracticeMachines);
    return fixture;
}

FixedClock& TheClock() {
    static FixedClock clock;
    return clock;
}

std::unique_ptr<ArchivePage> OpenPage(ArchiveStore& store) {
    static NoDialogs dialogs;
    ArchivePage::Services s;
    s.store = &store;
    s.dialogs = &dialogs;
    s.clock = &TheClock();
    s.locale = QLocale(QLocale::German);
    s.serviceMode = [] { return false; };
    s.saveLines = [](const QString&, const QStringList&) {};
    auto page = std::make_unique<ArchivePage>(std::move(s));
    page->resize(900, 500);
    return page;
}

void MergeHeldRing(benchmark::State& state, ArchiveFixture& (*fixture)()) {
    ArchiveFixture& f = fixture();
    for (auto _ : state) {
        const ArchiveOutcome merged = f.store.MergeCastrations(SerialOf(0), f.newestRing);
        benchmark::DoNotOptimize(merged.added);
    }
}

void OpenArchivePage(benchmark::State& state, ArchiveFixture& (*fixture)()) {
    ArchiveFixture& f = fixture();
    for (auto _ : state) {
        auto page = OpenPage(f.store);
        page->ChooseMachine(SerialOf(0));
        benchmark::DoNotOptimize(page->Days().size());
    }
}

void ChangePeriodToAYear(benchmark::State& state, ArchiveFixture& (*fixture)()) {
    ArchiveFixture& f = fixture();
    auto page = OpenPage(f.store);
    page->ChooseMachine(SerialOf(0));
    const QDate last = FirstDay.addDays(FarmDays - 1);
    int flip = 0;
    for (auto _ : state) {
        // Two different years in turn, so every step really reads.
        const QDate to = last.addDays(-(flip++ % 2) * 200);
        page->SetPeriod(to.addDays(-364), to);
        benchmark::DoNotOptimize(page->Days().size());
    }
}

void ReportOfAYear(benchmark::State& state) {
    ArchiveFixture& f = Farm();
    const QDate to = FirstDay.addDays(FarmDays - 1);
    const QDate from = to.addDays(-364);
    const QString pdf = f.dir.filePath("report.pdf");
    for (auto _ : state) {
        const ArchiveReportData data{
            SerialOf(0), from, to, to, FirstDay, to, f.store.DayCounts(SerialOf(0), from, to)};
        WriteArchiveReportPdf(pdf, data, QLocale(QLocale::German));
    }
    state.counters["pdf_kB"] = double(QFileInfo(pdf).size()) / 1024;
    state.counters["archive_MB"] = double(QFileInfo(f.path).size()) / (1024 * 1024);
}

BENCHMARK_CAPTURE(MergeHeldRing, Farm, Farm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenArchivePage, Farm, Farm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChangePeriodToAYear, Farm, Farm)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

void RegisterPractice() {
    benchmark::RegisterBenchmark("MergeHeldRing/Practice", MergeHeldRing, Practice)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenArchivePage/Practice", OpenArchivePage, Practice)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ChangePeriodToAYear/Practice", ChangePeriodToAYear, Practice)
        ->Unit(benchmark::kMillisecond);
}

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
