// The archive as a file of its own at a practice's size: a backup of an archive of a million
// castrations (ten machines, ten years each, with their daily records) while nothing else runs,
// and that backup taken into a new, empty archive, as a restore or a colleague's laptop would;
// then taken in again, which brings nothing. Prints each time beside its goal. Building the
// archive takes some minutes; `--quick` builds one of 40,000 castrations instead, to keep the
// program working.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveBackup.h"
#include "archive/SqliteArchive.h"
#include "sync/ArchiveImport.h"

namespace kv4100 {
namespace {

constexpr int Machines = 10;
constexpr int RingSize = 4000;
const QDate FirstDay(2014, 1, 6);

double MegaBytes(const QString& path) {
    return double(QFileInfo(path).size()) / (1024 * 1024);
}

// Each machine's castrations merged ring by ring as the downloads bring them, `perDay` a day,
// and a daily record for each of its days.
void Fill(SqliteArchive& store, int castrationsPerMachine, int perDay) {
    const int days = (castrationsPerMachine + perDay - 1) / perDay;
    for (int machine = 0; machine < Machines; ++machine) {
        const QString serial = QString::number(41000 + machine);
        for (int first = 1; first <= castrationsPerMachine; first += RingSize) {
            const int count = std::min(RingSize, castrationsPerMachine - first + 1);
            const QDate day = FirstDay.addDays((first - 1) / perDay);
            ReadOut origin = test::WorkshopReadOut(ReadOutLog::Castrations,
                                                   QDateTime(day.addDays(count / perDay),
                                                             QTime(18, 0), Qt::OffsetFromUTC, 3600));
            origin.held = count;
            store.MergeCastrations(serial, test::CastrationRun(first, count, day, perDay, 3),
                                   origin);
        }
        std::vector<DailyRecord> daily;
        for (int d = 0; d < days; ++d) {
            daily.push_back(
                test::ArchivableDay(d + 1, FirstDay.addDays(d), d * perDay, perDay, true));
        }
        store.MergeDaily(serial, daily,
                         test::WorkshopReadOut(ReadOutLog::Daily,
                                               QDateTime(FirstDay.addDays(days), QTime(18, 0),
                                                         Qt::OffsetFromUTC, 3600)));
    }
}

void Report(const char* what, qint64 ms, const char* goal) {
    std::printf("%-64s %8.1f s   goal %s\n", what, double(ms) / 1000, goal);
    std::fflush(stdout);
}

}  // namespace
}  // namespace kv4100

int main(int argc, char** argv) {
    using namespace kv4100;
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int perMachine = quick ? 4000 : 100000;
    // Ten years of a busy machine: about 27 castrations a day.
    const int perDay = 28;
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.sqlite");
    const QString backup = dir.filePath("backup.sqlite");
    const QString restored = dir.filePath("restored.sqlite");

    QElapsedTimer timer;
    timer.start();
    {
        SqliteArchive store(archive);
        store.Open();
        Fill(store, perMachine, perDay);
    }
    std::printf("archive of %d machines, %d castrations: built in %.0f s, %.1f MB\n", Machines,
                Machines * perMachine, double(timer.elapsed()) / 1000, MegaBytes(archive));

    timer.restart();
    const ArchiveFileOutcome copied =
        BackupArchive(archive, backup, SqliteArchive::DefaultBusyTimeout);
    Report("backup (copy, integrity check, every chain verified, in place)", timer.elapsed(),
           "< 10 s");
    if (!copied.ok) {
        std::printf("backup failed: %s\n", qPrintable(copied.message));
        return 1;
    }
    std::printf("  backup file %.1f MB\n", MegaBytes(backup));

    SqliteArchive into(restored);
    into.Open();
    timer.restart();
    const ImportOutcome taken = ImportArchive(into, backup);
    Report("import of the backup into an empty archive (verify, plan, take in)", timer.elapsed(),
           "< 60 s");
    if (taken.result != ImportOutcome::Result::Done) {
        std::printf("import failed: %s\n", qPrintable(taken.message));
        return 1;
    }
    std::printf("  %d read-outs, %lld castrations taken; archive %.1f MB\n", taken.readOuts,
                static_cast<long long>(taken.castrations), MegaBytes(restored));

    timer.restart();
    const ImportOutcome again = ImportArchive(into, backup);
    Report("the same file taken in again (nothing new)", timer.elapsed(), "—");
    return again.result == ImportOutcome::Result::Done && again.readOuts == 0 ? 0 : 1;
}
