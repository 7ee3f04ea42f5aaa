// The archive as a file of its own, for a farmer without a server: a checked backup, a file of
// some machines for their farm, another archive file taken in (a colleague's laptop, an export,
// the restore of a backup into a new archive).

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "archive/ArchiveBackup.h"
#include "archive/SqliteArchive.h"
#include "cli/CliArchive.h"
#include "cli/ProgressMeter.h"
#include "sync/ArchiveExport.h"
#include "sync/ArchiveImport.h"

namespace kv4100 {
namespace {

struct FileText {
    Q_DECLARE_TR_FUNCTIONS(CliArchiveFile)
};

}  // namespace

// The copy is made from the path in store_->Location(), not through the store object. Details
// follow the message on the error output, indented. A request that was not asked about,
// outcome.notAsked, ends with ExitUsage and other failures with ExitNotArchived.
int CliArchive::Backup() {
    const ArchiveFileOutcome outcome =
        BackupArchive(store_->Location(), options_.file, SqliteArchive::DefaultBusyTimeout);
    if (!outcome.ok) {
        Error(outcome.message);
        for (const QString& line : outcome.details) {
            Error(QStringLiteral("  ") + line);
        }
        return outcome.notAsked ? ExitUsage : ExitNotArchived;
    }
    // The window reminds of a backup that is due; one made here counts too.
    if (env_.openSettings) {
        // The settings may come back null. The backup then still counts as done, only without the
        // note for the window.
        if (const std::unique_ptr<QSettings> settings = env_.openSettings()) {
            NoteBackup(*settings, store_->Location(),
                       {env_.clock->LocalNow(), QFileInfo(options_.file).absoluteFilePath()});
        }
    }
    Out(outcome.message + u'\n');
    return ExitDone;
}

int CliArchive::Export() {
    // ExportArchive takes a SqliteArchive, so a store of another kind, or none, gives null here
    // and ends the command without a message.
    auto* source = dynamic_cast<SqliteArchive*>(store_.get());
    if (!source) {
        return ExitUsage;
    }
    ExportRequest request;
    request.serials = options_.serials;
    request.farm = options_.farm;
    request.from = options_.from;
    request.to = options_.to;
    const ArchiveFileOutcome outcome = ExportArchive(*source, request, options_.output);
    if (!outcome.ok) {
        Error(outcome.message);
        for (const QString& line : outcome.details) {
            Error(QStringLiteral("  ") + line);
        }
        return outcome.notAsked ? ExitUsage : ExitNotArchived;
    }
    Out(outcome.message + u'\n');
    return ExitDone;
}

// Opens the archive itself through env_.openArchive and hands it to store_, because ImportArchive
// needs the concrete SqliteArchive.
int CliArchive::Import() {
    if (!env_.openArchive) {
        Error(QCoreApplication::translate("CliArchive", "Kein Archiv angegeben."));
        return ExitUsage;
    }
    std::unique_ptr<SqliteArchive> archive = env_.openArchive();
    // The raw pointer is taken before the move. From then on store_ owns the archive, and here
    // stays usable as long as store_ is not replaced.
    SqliteArchive* here = archive.get();
    store_ = std::move(archive);
    if (!here) {
        return ExitUsage;
    }
    if (const ArchiveOutcome opened = here->Open(); !opened.ok) {
        Error(opened.message);
        return ExitUsage;
    } else if (!opened.message.isEmpty()) {
        Error(opened.message);  // its mode was tightened
    }
    ProgressMeter meter(env_.err, env_.errIsTerminal, *env_.clock);
    bool started = false;
    const ImportOutcome outcome = ImportArchive(*here, options_.file, [&](int done, int total) {
        // With a total of 0 the meter is never started, and Finish below is skipped as well, so an
        // import without read-outs prints no progress.
        if (total == 0) {
            return;
        }
        if (!started) {
            meter.Start(FileText::tr("Auslesungen"));
            started = true;
        }
        meter.Update(done, total);
    });
    if (started) {
        meter.Finish();
    }
    // Message and details are printed here for the three failing kinds alike; the switch below
    // then only chooses the exit status for them.
    if (outcome.result != ImportOutcome::Result::Done) {
        Error(outcome.message);
        for (const QString& line : outcome.details) {
            Error(QStringLiteral("  ") + line);
        }
    }
    switch (outcome.result) {
        case ImportOutcome::Result::Done:
            Out(outcome.message + u'\n');
            return ExitDone;
        case ImportOutcome::Result::Unreadable:
            return ExitUsage;
        case ImportOutcome::Result::SchemaDiffers:
        case ImportOutcome::Result::NotTaken:
            return ExitNotArchived;
        case ImportOutcome::Result::Refused:
            return ExitChainBroken;
    }
    return ExitUsage;
}

}  // namespace kv4100
