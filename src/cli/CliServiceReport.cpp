// kv4100-cli service report: a visit's report, everything read from the device and the archive.
#include <QCoreApplication>
#include <QDir>

#include "cli/CliRunner.h"
#include "core/Provenance.h"
#include "report/ServiceReport.h"

namespace kv4100 {
namespace {

// Shared by the reading and the storing in Technician, so a changed key would lose the names
// remembered so far.
const QString TechnicianKey = QStringLiteral("service/technician");

}  // namespace

// A non-empty name from the command line wins and is stored, so later runs may leave it out. An
// empty one counts as not given and leaves the stored name alone; without settings or a stored
// name, ThisUser supplies it.
QString CliRunner::Technician() {
    std::unique_ptr<QSettings> settings = env_.openSettings ? env_.openSettings() : nullptr;
    if (options_.technician && !options_.technician->isEmpty()) {
        if (settings) {
            settings->setValue(TechnicianKey, *options_.technician);
        }
        return *options_.technician;
    }
    const QString remembered = settings ? settings->value(TechnicianKey).toString() : QString();
    return remembered.isEmpty() ? ThisUser() : remembered;
}

int CliRunner::ServiceReport() {
    AttachArchive();
    // What changed since the last visit and what was castrated since come from the archive.
    if (!archive_ || !archive_->IsOpen()) {
        // Open is called here for its message. Without an archive object the default outcome's
        // empty message selects the general text.
        const ArchiveOutcome opened = archive_ ? archive_->Open() : ArchiveOutcome{};
        Error(opened.message.isEmpty()
                  ? QCoreApplication::translate("CliRunner", "Kein Archiv angegeben.")
                  : opened.message);
        return ExitUsage;
    }
    if (!WaitForMainBoard()) {
        return ExitNoDevice;
    }
    session_->StartReadAll();
    progress_.Start(QCoreApplication::translate("CliRunner", "Parameter"));
    if (RunReadAll() != Wait::Done) {
        return Silent();
    }
    progress_.Finish();
    // The snapshot reaches views_ through SnapshotRecorded and may still be waiting for last
    // replies when the read-all ends, so LastSnapshot is asked only after this.
    SettleServiceRecords();
    const std::optional<ParamSnapshot>& visit = views_.LastSnapshot();
    if (!visit || visit->serial.isEmpty()) {
        Error(QCoreApplication::translate(
            "CliRunner", "Die Seriennummer (Parameter 31) ist nicht lesbar; kein Servicebericht."));
        return ExitNoDevice;
    }

    session_->RequestCastrationDownload();
    progress_.Start(QCoreApplication::translate("CliRunner", "Kastrationen"));
    // No time limit applies: a settled download or a silent main board ends this wait.
    if (RunUntil([this] { return session_->Settled(LogKind::Castrations); }, std::nullopt, true) !=
        Wait::Done) {
        return Silent();
    }
    progress_.Finish();
    ShowArchiveLines();

    // The live values at the moment of the report; a board that stays silent is reported so.
    const LiveValues& live = session_->Live();
    // The outcome is not checked: after a timeout or silence the missing values stay empty and the
    // report is still written.
    RunUntil([&live] { return live.heater && live.gasSensor; }, options_.timeoutMs, true);
    ServiceReportData data = GatherServiceReport(*archive_, *visit, env_.clock->LocalNow());
    // Holds here because every path without a settled download has returned above.
    data.castrationsDownloaded = true;
    data.technician = Technician();
    for (int n = 0; n < NodeCount; ++n) {
        data.boards[size_t(n)] = session_->Link().StateOf(static_cast<Node>(n));
    }
    data.heater = live.heater;
    data.gasSensor = live.gasSensor;
    QString error;
    if (!WriteServiceReportPdf(options_.output, data, env_.locale, &error)) {
        Error(error);
        return ExitUsage;
    }
    Error(QCoreApplication::translate("CliRunner", "Servicebericht des Geräts %1 in %2")
              .arg(data.serial, OutputName()));
    // A report that was written still ends with another status when something was not archived.
    return ArchivedOr(ExitDone);
}

}  // namespace kv4100
