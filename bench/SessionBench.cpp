// The tool as a technician runs it: the real window with the Qt CAN bus driver on a private
// virtual CAN bus, kv4100-sim in a second process, the window's timers running as usual.
//
//   kv4100-bench-session startup-series N   start-up to the window shown, N fresh processes
//   kv4100-bench-session session            a full session at bus full speed: longest main
//                                            tick during the castration burst, peak memory
//   kv4100-bench-session download LOSS      castration download paced like a 250 kbit/s bus
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFont>
#include <QListWidget>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "Figures.h"
#include "MeteredAdapter.h"
#include "SimProcess.h"
#include "TickMeter.h"
#include "app/fMain.h"
#include "desktop/DocumentOpener.h"
#include "desktop/SingleInstance.h"
#include "startup/AdapterFactory.h"
#include "ui_fMain.h"

using namespace kv4100;

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

double MsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Does not return, so callers may go on as if the condition they checked holds.
[[noreturn]] void Fail(const QString& why) {
    std::fprintf(stderr, "kv4100-bench-session: %s\n", qPrintable(why));
    std::exit(1);
}

// Runs the event loop until done() holds; false when the time runs out first.
bool WaitFor(const std::function<bool()>& done, milliseconds timeout) {
    const QDeadlineTimer deadline(timeout.count());
    // The condition is tested before the deadline, so one that already holds succeeds whatever the
    // timeout.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Sleeps until an event arrives, so the deadline is noticed only when something wakes the
        // loop. The window's running timers do that; without a source of events this could wait
        // longer than the timeout.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Milliseconds since the kernel started this process (10 ms steps), read from /proc.
double MsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The last closing parenthesis is searched for, as the command name may hold one itself.
    // Skipping it and the blank makes field 3 the first entry.
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Index 19 because the list starts at field 3: 22 - 3 = 19.
    const double startTicks = fields.value(19).toDouble();  // field 22 of the whole line
    timespec now{};
    // The start time in /proc counts from boot, time in suspend included, so it has to be compared
    // with this clock and not with the wall clock.
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    // With 100 ticks a second, a start at tick 5000 is 50,000 ms after boot; if the clock now
    // shows 50,320 ms, the process is 320 ms old.
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double PeakMemoryMb() {
    // The highest value over the whole life of this process, not the present one. The simulator is
    // a process of its own and is not included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The window as the program's entry makes it, on the given bus, with the adapter metered.
struct Tool {
    // Declared before the window, which holds a pointer to it: members are destroyed in reverse
    // order, so the clock outlives the window.
    SystemClock clock;
    // Null until the window calls createAdapter, and valid only as long as the window keeps that
    // adapter.
    MeteredAdapter* adapter = nullptr;  // owned by the window
    std::unique_ptr<TfrmMain> window;

    explicit Tool(const QString& bus, bool singleInstance = false) {
        TfrmMain::Services services;
        services.clock = &clock;
        services.arguments = {QStringLiteral("service")};
        // Captures this, so a Tool has to stay where it was built. The bus name is copied because
        // the call may come after the constructor's argument is gone.
        services.createAdapter = [this, bus] {
            QString warning;
            auto metered =
                std::make_unique<MeteredAdapter>(CreateAdapter(bus, QString(), clock, &warning));
            // The plain pointer has to be taken before the move in the next line empties the
            // unique_ptr.
            adapter = metered.get();
            return std::unique_ptr<TPCANBasic>(std::move(metered));
        };
        // Only the start-up run asks for this, so the cost of the check is part of the time it
        // measures.
        if (singleInstance) {
            services.ensureSingleInstance = EnsureSingleInstance;
        }
        services.openDocument = ShellOpenDocument;
        window = std::make_unique<TfrmMain>(std::move(services));
    }

    Ui::TfrmMain& F() { return window->Form(); }

    void WaitForMainBoard() {
        if (!WaitFor([this] { return window->Link().MainBoardAlive(); }, milliseconds(20000))) {
            Fail(QStringLiteral("the main board is not heard on the bus"));
        }
    }
};

void UseSmallerLinuxFont() {
    // As the program's entry does: the window was laid out for the Windows default font.
    QFont font = QApplication::font();
    // A 9 point font becomes 8 point; one of 8 points or less stays. A font sized in pixels
    // reports -1 and is left alone too.
    if (font.pointSizeF() > 8.0) {
        font.setPointSizeF(font.pointSizeF() - 1.0);
        QApplication::setFont(font);
    }
}

// --- start-up ---------------------------------------------------------------------------------

// Notes the moment the event loop is idle again after the window's first paint.
class FirstPaint : public QObject {
  public:
    bool painted = false;
    bool done = false;
    // Installed on the application, so it sees the events of its objects, and returns false to let
    // each one through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            // The filter runs before the widget handles the paint event. The zero timer fires only
            // once control is back in the event loop, so the painting itself is included in the
            // time.
            QTimer::singleShot(0, [this] { done = true; });
        }
        return false;
    }
};

int StartupChild(int argc, char** argv, Steady::time_point mainEntered) {
    QApplication app(argc, argv);
    UseSmallerLinuxFont();
    FirstPaint paint;
    app.installEventFilter(&paint);
    // A bus nobody else uses: the adapter opens only at the first tick, after the window shows.
    Tool tool(SimProcess().Bus(), true);
    tool.window->show();
    if (!WaitFor([&] { return paint.done; }, milliseconds(10000))) {
        Fail(QStringLiteral("the window never painted"));
    }
    // Both times are taken before anything is printed. The first includes loading the program and
    // its libraries, the second starts at main().
    const double sinceStart = MsSinceProcessStart();
    const double sinceMain = MsBetween(mainEntered, Steady::now());
    // StartupSeries splits this line at the blanks and takes the second and third words, so their
    // order and the single blanks matter.
    std::printf("startup-ms %.1f %.1f\n", sinceStart, sinceMain);
    return 0;
}

int StartupSeries(int runs) {
    std::vector<double> fromStart, fromMain;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        // The child's error messages go straight to the terminal, while its standard output stays
        // apart for reading the times.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same program in the mode that measures one start-up, so each run pays for
        // loading anew.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("startup")});
        // Longer than the child's own 10 s limit for the first paint, so a window that never shows
        // is normally reported by the child first.
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            Fail(QStringLiteral("start-up run %1 failed").arg(i + 1));
        }
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        fromStart.push_back(words.value(1).toDouble());
        fromMain.push_back(words.value(2).toDouble());
    }
    // Sorted separately, so the two medians may come from different runs. After sorting, the last
    // entry is the slowest.
    std::sort(fromStart.begin(), fromStart.end());
    std::sort(fromMain.begin(), fromMain.end());
    const double median = fromStart[fromStart.size() / 2];
    std::printf("Start-up (%d fresh processes, offscreen platform)\n", runs);
    PrintFigure("start-up to the window shown, median", Fixed(median, 0) + " ms", "< 500 ms",
                median < 500);
    PrintFigure("start-up to the window shown, slowest", Fixed(fromStart.back(), 0) + " ms",
                "< 500 ms", fromStart.back() < 500);
    std::printf("    (median from main() on: %.0f ms; the rest is loading the program and Qt)\n",
                fromMain[fromMain.size() / 2]);
    return 0;
}

// --- a full session at full bus speed ---------------------------------------------------------

int Session(int argc, char** argv) {
    QApplication app(argc, argv);
    UseSmallerLinuxFont();
    // Declared before the tool and so destroyed after it: the window closes while the simulator
    // object still exists.
    SimProcess sim;
    QString error;
    if (!sim.Start({"--fullspeed", "--wrap", "--activity", "0"}, &error)) {
        Fail(error);
    }
    Tool tool(sim.Bus());
    tool.window->show();
    // The adapter is looked up at each call of the lambda, not now, since the window may create it
    // later.
    TickMeter meter(*tool.window, [&] { return tool.adapter->Now().framesRead; });
    if (!meter.Attached()) {
        Fail(QStringLiteral("cannot time the main tick"));
    }
    tool.WaitForMainBoard();

    tool.window->Form().spParLese->click();
    // Relies on the click making the read-all active before it returns; otherwise the condition
    // would hold at once and nothing would be waited for.
    if (!WaitFor([&] { return !tool.window->Params().ReadAllActive(); }, milliseconds(20000))) {
        Fail(QStringLiteral("read-all did not finish"));
    }
    tool.window->Form().spAufzLoad->click();
    // The first rows in the list are the sign that the log has arrived, so the list has to be
    // empty before the click.
    if (!WaitFor([&] { return tool.F().lstAufz->count() > 0; }, milliseconds(60000))) {
        Fail(QStringLiteral("the daily log did not arrive"));
    }
    const int dailyListed = tool.F().lstAufz->count();

    // Cleared right before the click, so that neither the ticks nor the frames of the read-all and
    // the daily log count in the castration figures.
    meter.Clear();
    tool.adapter->Restart();
    tool.window->Form().spAufzKLoad->click();
    if (!WaitFor([&] { return tool.F().lstAufzK->count() > 0; }, milliseconds(60000))) {
        Fail(QStringLiteral("the castration log did not arrive"));
    }
    // Read before the records are looked at, so frames of the following second are not added.
    const int64_t recordFrames = tool.adapter->Now().recordFramesRead;
    const int castrationsListed = tool.F().lstAufzK->count();

    // Look at one record of each log, as the technician would; the ticks go on meanwhile.
    tool.F().pgMain->setCurrentWidget(tool.F().tabAufzK);
    tool.F().lstAufzK->setCurrentRow(castrationsListed / 2);
    tool.F().pgMain->setCurrentWidget(tool.F().tabAufz);
    tool.F().lstAufz->setCurrentRow(dailyListed / 2);
    // The condition never holds: this just runs the event loop for a second, so the ticks during
    // and after the selections are recorded as well.
    WaitFor([] { return false; }, milliseconds(1000));
    const std::vector<TickMeter::Tick> ticks = meter.Ticks();

    TickMeter::Tick longest, filling;
    int64_t mostFrames = 0;
    int ticksWithFrames = 0;
    for (const auto& tick : ticks) {
        // The slowest tick of each kind is kept apart, because the tick that fills the list has a
        // limit of its own. They are ranked by CPU time; the wall time printed beside it belongs
        // to the same tick.
        TickMeter::Tick& slot = tick.filledCastrations ? filling : longest;
        if (tick.cpuMs > slot.cpuMs) {
            slot = tick;
        }
        mostFrames = std::max(mostFrames, tick.frames);
        ticksWithFrames += tick.frames > 0;
    }
    std::printf(
        "Main tick while the castration log arrives at bus full speed over virtualcan "
        "(CPU time of the tool's thread, wall time beside it)\n");
    PrintFigure("longest main tick, the filling tick apart",
                Fixed(longest.cpuMs, 2) + " ms (" + Fixed(longest.ms, 1) + ")", "< 10 ms",
                longest.cpuMs < 10);
    PrintFigure("the tick that filled lstAufzK",
                Fixed(filling.cpuMs, 2) + " ms (" + Fixed(filling.ms, 1) + ")", "< 40 ms",
                filling.cpuMs < 40);
    std::printf(
        "    (%zu ticks from the click to 1 s after the fill; %lld record frames; %d ticks "
        "read frames, at most %lld in one; %d of 4000 records listed)\n",
        ticks.size(), static_cast<long long>(recordFrames), ticksWithFrames,
        static_cast<long long>(mostFrames), castrationsListed);
    std::printf("Full session (read-all, %d daily and %d castration records downloaded)\n",
                dailyListed, castrationsListed);
    // Covers the whole session from process start, with Qt, the read-all and both logs, not only
    // the castration burst.
    const double peak = PeakMemoryMb();
    PrintFigure("peak memory (resident)", Fixed(peak, 1) + " MB", "< 80 MB", peak < 80);
    return 0;
}

// --- a paced download ---------------------------------------------------------------------------

int Download(int argc, char** argv, double loss) {
    QApplication app(argc, argv);
    SimProcess sim;
    QString error;
    // The seed is the same for each run, whatever the loss.
    if (!sim.Start({"--wrap", "--activity", "0", "--loss", QString::number(loss), "--seed", "4100"},
                   &error)) {
        Fail(error);
    }
    Tool tool(sim.Bus());
    tool.window->show();
    tool.WaitForMainBoard();

    // Counting and timing start together, right before the click, so the bus time and the elapsed
    // time describe the same download.
    tool.adapter->Restart();
    const auto clicked = Steady::now();
    tool.window->Form().spAufzKLoad->click();
    // Rows in the list are not enough: the download must also have ended, so that retries still
    // under way belong to the time.
    const bool done = WaitFor(
        [&] { return tool.F().lstAufzK->count() > 0 && !tool.window->Castrations().Active(); },
        milliseconds(180000));
    // Taken before the result is checked, straight after the wait.
    const double seconds = MsBetween(clicked, Steady::now()) / 1000.0;
    if (!done) {
        Fail(QStringLiteral("the castration download did not finish"));
    }
    const MeteredAdapter::Counts counts = tool.adapter->Now();
    // Converts the microseconds to seconds with fractions, the unit of the elapsed time.
    const double wire = std::chrono::duration<double>(counts.downloadWireTime).count();
    const int listed = tool.F().lstAufzK->count();
    const int lost = counts.retriesForLostRecords;

    // The loss is a fraction: 0.01 prints as 1 % frame loss.
    std::printf(
        "Castration download, kv4100-sim paced like a 250 kbit/s bus, %s\n",
        loss > 0 ? qPrintable(QStringLiteral("%1 % frame loss").arg(loss * 100)) : "no loss");
    if (loss > 0) {
        // With 10 s of wire time and 20 lost records, 10 + 2 + 0.5 = 12.5 s are allowed. Only
        // retries for records that still missed a piece add to it; those for whole records earn no
        // extra time.
        const double allowed = wire + 0.1 * lost + 0.5;
        PrintFigure("download time", Fixed(seconds, 2) + " s", "<= " + Fixed(allowed, 2) + " s",
                    seconds <= allowed);
        std::printf(
            "    (allowance: device wire time %.2f s + %d lost records x 0.1 s + 0.5 s; "
            "%d retries asked for a record that had already arrived whole)\n",
            wire, lost, counts.retriesForWholeRecords);
    } else {
        // Without loss the download may take at most 5 % longer than its frames need on the bus:
        // 10.4 s for 10 s of wire time gives 1.040 and passes.
        PrintFigure("download time / device wire time",
                    Fixed(seconds / wire, 3) + " (" + Fixed(seconds, 2) + " s)", "<= 1.05",
                    seconds / wire <= 1.05);
        std::printf(
            "    (device wire time %.2f s: %lld frames, %lld of them record frames "
            "taking %.2f s)\n",
            wire, static_cast<long long>(counts.framesRead),
            static_cast<long long>(counts.recordFramesRead),
            std::chrono::duration<double>(counts.recordWireTime).count());
    }
    // Demanded with frame loss too: the retries have to bring back each lost record.
    PrintFigure("records listed", std::to_string(listed) + " of 4000", "4000 (none lost)",
                listed == 4000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken first, so that creating the QApplication counts in the start-up time.
    const auto mainEntered = Steady::now();
    // Has to happen before a QApplication is created, which reads the variable. A platform already
    // chosen in the environment is kept, and the child processes inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Used by StartupSeries for its child processes, and so not listed in the usage text.
    if (mode == "startup") {
        return StartupChild(argc, argv, mainEntered);
    }
    if (mode == "startup-series") {
        // The parent only starts processes and shows no window, so the core application is enough.
        QCoreApplication app(argc, argv);
        // Five runs by default. Text that is not a number reads as 0 and is raised to one run, so
        // the medians have an entry.
        return StartupSeries(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    }
    if (mode == "session") {
        return Session(argc, argv);
    }
    if (mode == "download") {
        // With no argument, or one that is not a number, the loss is 0 and the stricter limit
        // without loss applies.
        return Download(argc, argv, argc > 2 ? std::atof(argv[2]) : 0.0);
    }
    std::fprintf(stderr,
                 "usage: kv4100-bench-session startup-series N | session | download LOSS\n");
    return 2;
}
