// The practice's archive server, on a PostgreSQL of the benchmark's own: a full castration ring
// synced from a laptop's archive, and a second sync with nothing to move; the comparison each
// sync makes of a machine's 100 read-outs. `--first-sync` sends a laptop's million castrations
// of 250 machines to an empty server. `--practice` fills the
// server with 200 machines of ten years each (about 20 million castrations, a day's count and a
// daily record for every day) straight in SQL, and measures the machine list and a year's page
// of one machine there. Needs the Debian package postgresql (scripts/setup.sh).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <vector>

#include "ArchiveTestSupport.h"
#include "Figures.h"
#include "PgTestServer.h"
#include "archive/ArchiveDays.h"
#include "archive/SqliteArchive.h"
#include "server/PgArchive.h"
#include "sync/ServerComparison.h"
#include "sync/ServerSync.h"

namespace kv4100 {
namespace {

using test::PgTestServer;

constexpr int RingSize = 4000;
constexpr int PracticeMachines = 200;
// Counted from day 0 to day 3652, so the last day is 6 January 2024.
constexpr int PracticeDays = 3653;
// A multiple of three: the filled records spread evenly over three channels, 9 each a day, and the
// day counts rely on that split.
constexpr int CastrationsPerDay = 27;  // 200 × 3653 × 27 ≈ 19.7 million
const QDate FirstDay(2014, 1, 6);

// Read in nanoseconds to keep the fractions that whole milliseconds would drop.
double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median of `runs` timings of `work`, in milliseconds.
template <typename Work>
double Median(int runs, Work work) {
    // Needs at least one run, since the index at the end assumes an entry.
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(Ms(timer));
    }
    std::sort(ms.begin(), ms.end());
    // With 5 runs this is index 2 and with 9 runs index 4, the middle one; an even number of runs
    // would give the upper of the two middle values.
    return ms[ms.size() / 2];
}

// Both syncs use the same laptop archive and server database. The first one finds a database just
// asked for and has the whole ring to send, which leaves the second with nothing to move.
void RingSync(PgTestServer& server, const QTemporaryDir& dir) {
    SqliteArchive laptop(dir.filePath("laptop.sqlite"));
    laptop.Open();
    laptop.MergeCastrations("41007", test::CastrationRun(1, RingSize, FirstDay, 40, 3),
                            test::WorkshopReadOut());
    const ServerAddress address = server.Address(server.NewDatabase());
    QElapsedTimer timer;
    timer.start();
    const SyncReport report = SyncWithServer(address, laptop, false);
    // Taken before the figure is printed, so the output is not part of the time.
    const double ms = Ms(timer);
    // A fast sync that reports a failure must not pass, so the report counts as well as the time.
    PrintFigure("sync of a full ring (" + std::to_string(RingSize) + " castrations)",
                Fixed(ms, 1) + " ms", "< 1000 ms", report.ok && ms < 1000);
    timer.restart();
    const SyncReport idle = SyncWithServer(address, laptop, false);
    const double idleMs = Ms(timer);
    PrintFigure("sync with nothing to move", Fixed(idleMs, 1) + " ms", "(none)", idle.ok);
}

// A laptop or a farm that starts with a server after years of local archive: 250 machines of a
// full ring each, a million castrations, sent by the first sync.
void FirstSync(PgTestServer& server, const QTemporaryDir& dir) {
    constexpr int Machines = 250;
    SqliteArchive laptop(dir.filePath("years.sqlite"));
    laptop.Open();
    std::printf("filling a laptop's archive with %d machines × %d castrations …\n", Machines,
                RingSize);
    for (int m = 0; m < Machines; ++m) {
        // Serials 50000 to 50249 each get the same run of 4000 castrations, 1,000,000 in all.
        // Filling the laptop's archive stays outside the timed part.
        laptop.MergeCastrations(QString::number(50000 + m),
                                test::CastrationRun(1, RingSize, FirstDay, 40, 3),
                                test::WorkshopReadOut());
    }
    const ServerAddress address = server.Address(server.NewDatabase());
    QElapsedTimer timer;
    timer.start();
    const SyncReport report = SyncWithServer(address, laptop, false);
    const double ms = Ms(timer);
    PrintFigure("first sync of " + Grouped(double(Machines) * RingSize) + " castrations (" +
                    std::to_string(Machines) + " machines)",
                Fixed(ms / 1000, 1) + " s", "< 8 s", report.ok && ms < 8000);
    // A sync of 5000 ms would give 1,000,000 / 5 = 200,000 records a second.
    PrintFigure("  records a second", Grouped(double(Machines) * RingSize / (ms / 1000)), "(none)",
                report.ok);
    timer.restart();
    const SyncReport idle = SyncWithServer(address, laptop, false);
    const double idleMs = Ms(timer);
    // Here the sync must also report no differences: after the first sync, laptop and server
    // should hold the same records.
    PrintFigure("  then a sync with nothing to move", Fixed(idleMs / 1000, 2) + " s", "(none)",
                idle.ok && idle.differences.isEmpty());
    PgArchive archive(address, laptop.Origin());
    archive.Open();
    QStringList differences;
    // Restarted after the archive is open, so connecting does not count as comparison time.
    timer.restart();
    CompareWithServer(laptop, archive, false, differences);
    const double compareMs = Ms(timer);
    // The share is taken of the idle sync just timed: 300 ms of 1200 ms would print 25 %.
    PrintFigure("  the comparison alone / its share",
                Fixed(compareMs / 1000, 2) + " s / " + Fixed(100 * compareMs / idleMs, 0) + " %",
                "(none)", differences.isEmpty());
}

// What each sync now does more than before: the comparison of every read-out this laptop holds
// with what the server holds of it, for a machine of 100 read-outs and 40,000 castrations.
void Comparison(PgTestServer& server, const QTemporaryDir& dir) {
    constexpr int ReadOuts = 100;
    constexpr int PerReadOut = 400;
    SqliteArchive laptop(dir.filePath("visits.sqlite"));
    laptop.Open();
    for (int visit = 0; visit < ReadOuts; ++visit) {
        // The first argument runs 1, 401, 801 and so on up to 39,601, so the runs follow each
        // other without overlap and add up to 40,000 castrations. Each visit starts ten days after
        // the one before.
        laptop.MergeCastrations("41007",
                                test::CastrationRun(1 + PerReadOut * visit, PerReadOut,
                                                    FirstDay.addDays(10 * visit), 40, 3),
                                test::WorkshopReadOut());
    }
    const ServerAddress address = server.Address(server.NewDatabase());
    // This sync moves the records and is not timed. If it fails, the syncs below would still have
    // records to move, so no figures are printed.
    if (!SyncWithServer(address, laptop, false).ok) {
        return;
    }
    // Each of the five runs is a complete sync, with everything it does besides comparing; the
    // share below is measured against this.
    const double sync = Median(5, [&] { SyncWithServer(address, laptop, false); });
    PgArchive archive(address, laptop.Origin());
    archive.Open();
    QStringList differences;
    // The five comparisons use one archive opened beforehand, so this median holds no connection
    // time, unlike the sync's.
    const double compare =
        Median(5, [&] { CompareWithServer(laptop, archive, false, differences); });
    PrintFigure("comparison of 100 read-outs, 40,000 castrations", Fixed(compare, 1) + " ms",
                "(none)", differences.isEmpty());
    PrintFigure("  sync with nothing to move, comparison included", Fixed(sync, 1) + " ms",
                "(none)", true);
    PrintFigure("  the comparison's share", Fixed(100 * compare / sync, 0) + " %", "(none)", true);
}

// Fills the tables the machine list and the page read, and the records themselves, as the
// sync would have left them; one read-out per machine stands for the chain.
bool FillPractice(PgTestServer& server, const QString& database) {
    // The last day itself, not the day after: day 0 is FirstDay, hence the minus one. The series
    // in the SQL include their upper bound too and subtract one the same way.
    const QString end = FirstDay.addDays(PracticeDays - 1).toString("yyyy-MM-dd");
    // The four inserts have to agree with each other. Serials are 41001 to 41200. A day's
    // castrations start at 08:00 and follow every 15 minutes until 14:30, and their numbers run
    // on: day 0 has 1 to 27, day 1 has 28 to 54. The day counts split 27 into 9, 9 and 9, and each
    // machine's total is 27 × 3653 = 98,631. ANALYZE comes last so that the query planner has
    // statistics of the filled tables.
    const QStringList statements = {
        QStringLiteral(
            "INSERT INTO castrations (serial, datumzeit, nummer, kanal, body, readout)"
            " SELECT (41000 + m)::text,"
            " to_char(DATE '%1' + d + make_interval(mins => 8 * 60 + 15 * c), 'YYYY-MM-DD"
            " HH24:MI:SS'), d * %2 + c + 1, c % 3 + 1, decode(repeat('00', 24), 'hex'), m"
            " FROM generate_series(1, %3) AS m, generate_series(0, %4) AS d,"
            " generate_series(0, %5) AS c")
            .arg(FirstDay.toString("yyyy-MM-dd"))
            .arg(CastrationsPerDay)
            .arg(PracticeMachines)
            .arg(PracticeDays - 1)
            .arg(CastrationsPerDay - 1),
        QStringLiteral("INSERT INTO castration_day_counts SELECT (41000 + m)::text,"
                       " to_char(DATE '%1' + d, 'YYYY-MM-DD'), %2, %3, %3, %2 - 2 * %3"
                       " FROM generate_series(1, %4) AS m, generate_series(0, %5) AS d")
            .arg(FirstDay.toString("yyyy-MM-dd"))
            .arg(CastrationsPerDay)
            .arg(CastrationsPerDay / 3)
            .arg(PracticeMachines)
            .arg(PracticeDays - 1),
        QStringLiteral("INSERT INTO daily_versions (serial, datum, nummer, zstand, anzahl,"
                       " anzahl_known, body, readout) SELECT (41000 + m)::text,"
                       " to_char(DATE '%1' + d,"
                       " 'YYYY-MM-DD'), d + 1, 1000 + d * %2, %2, true,"
                       " decode(repeat('00', 16), 'hex'), m"
                       " FROM generate_series(1, %3) AS m, generate_series(0, %4) AS d")
            .arg(FirstDay.toString("yyyy-MM-dd"))
            .arg(CastrationsPerDay)
            .arg(PracticeMachines)
            .arg(PracticeDays - 1),
        QStringLiteral("INSERT INTO machine_counts SELECT (41000 + m)::text, '%1', '%2', %3::bigint"
                       " * %4, %4 FROM generate_series(1, %5) AS m")
            .arg(FirstDay.toString("yyyy-MM-dd"), end)
            .arg(CastrationsPerDay)
            .arg(PracticeDays)
            .arg(PracticeMachines),
        QStringLiteral("ANALYZE"),
    };
    // Stops at the first statement that fails; the caller then measures nothing, because a partly
    // filled server would give misleading times.
    for (const QString& statement : statements) {
        QString error;
        if (!server.Sql(database, statement, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

void Practice(PgTestServer& server) {
    const QString database = server.NewDatabase();
    const ServerAddress address = server.Address(database);
    PgArchive archive(address);
    // Opened before the fill, whose statements insert into tables without creating them.
    if (!archive.Open().ok) {
        return;
    }
    std::printf("filling the server with %d machines × %d days …\n", PracticeMachines,
                PracticeDays);
    QElapsedTimer fill;
    fill.start();
    if (!FillPractice(server, database)) {
        return;
    }
    // Asked of the server rather than calculated, so the line below shows what is really stored.
    // The printed seconds include this count.
    const qint64 castrations =
        server.Value(database, QStringLiteral("SELECT count(*) FROM castrations")).toLongLong();
    std::printf("    (%s castrations in %.0f s)\n", Grouped(double(castrations)).c_str(),
                Ms(fill) / 1000);
    size_t machines = 0;
    // The lambda also keeps the number of machines from the last run, so that a quick but
    // incomplete list fails the figure.
    const double list = Median(9, [&] { machines = archive.Machines().size(); });
    PrintFigure("server: machine list (" + std::to_string(machines) + " machines)",
                Fixed(list, 1) + " ms", "< 200 ms", list < 200 && machines == PracticeMachines);
    const QDate last = FirstDay.addDays(PracticeDays - 1);
    size_t days = 0;
    // Both ends belong to the page: 7 January 2023 to 6 January 2024 makes 365 days. Serial 41100
    // lies in the middle of the filled range.
    const double page = Median(9, [&] {
        days = ArchiveDays(archive, QStringLiteral("41100"), last.addDays(-364), last).size();
    });
    PrintFigure("server: a year's page of one machine (" + std::to_string(days) + " days)",
                Fixed(page, 1) + " ms", "< 200 ms", page < 200 && days == 365);
}

}  // namespace
}  // namespace kv4100

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool practice = false;
    bool firstSync = false;
    for (int i = 1; i < argc; ++i) {
        // Both options may be given together and in either order; other arguments are ignored.
        practice = practice || std::strcmp(argv[i], "--practice") == 0;
        firstSync = firstSync || std::strcmp(argv[i], "--first-sync") == 0;
    }
    // Holds the server's files and the laptop archives. Declared before the server, so it is
    // destroyed after it and the files outlast their user.
    QTemporaryDir dir;
    QString error;
    auto server = kv4100::test::PgTestServer::Start(dir.filePath("pg"),
                                                    QCoreApplication::applicationPid(), &error);
    if (!server) {
        std::fprintf(stderr, "no PostgreSQL for the benchmark: %s\n", qPrintable(error));
        return 1;
    }
    // The two short benchmarks run each time. The exit code does not depend on the figures; a
    // missed target has to be read from the output.
    kv4100::RingSync(*server, dir);
    kv4100::Comparison(*server, dir);
    if (firstSync) {
        kv4100::FirstSync(*server, dir);
    }
    if (practice) {
        kv4100::Practice(*server);
    }
    server->Remove();
    return 0;
}
