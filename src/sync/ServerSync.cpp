/*
 * Runs one complete exchange with the archive server and words its result for the user. The
 * laptop's archive is opened first, then the server, then come the exchange, the receipts and the
 * comparison, each step only if the one before succeeded. A single report carries the outcome
 * through all of them, and its localFailure flag decides whether the server is asked for the
 * reason. The status text is built from that report alone, together with the address.
 */
#include "sync/ServerSync.h"

#include <QCoreApplication>
#include <QSettings>

#include "archive/SqliteArchive.h"
#include "server/PgArchive.h"
#include "sync/ServerComparison.h"

namespace kv4100 {
namespace {

struct SyncText {
    Q_DECLARE_TR_FUNCTIONS(ServerSync)
};

// "3 Auslesungen warten", "1 Eintrag wartet"; read-outs first, they are the evidence.
QString Waiting(const PendingCount& p) {
    // Used only when no read-out waits: with 2 read-outs and 5 entries pending, the text says "2
    // Auslesungen warten" and leaves the entries out.
    const int64_t entries =
        p.notes + p.complications + p.handovers + p.snapshots + p.writes + p.farmRecords;
    if (p.readOuts == 1) {
        return SyncText::tr("1 Auslesung wartet");
    }
    if (p.readOuts > 1) {
        return SyncText::tr("%1 Auslesungen warten").arg(p.readOuts);
    }
    if (entries == 1) {
        return SyncText::tr("1 Eintrag wartet");
    }
    if (entries > 1) {
        return SyncText::tr("%1 Einträge warten").arg(entries);
    }
    return SyncText::tr("nichts ausstehend");
}

// The server's word on each read-out the laptop holds without it: those sent or taken now, and
// those that reached the server before the laptop kept its word.
bool TakeReceipts(SqliteArchive& local, PgArchive& server, SyncReport& report) {
    std::vector<ArchivedReadOut> without;
    std::vector<ArchivedReadOut> receipts;
    ArchiveOutcome outcome = local.ReadOutsWithoutReceipt(without);
    // Tells which store the current outcome came from. It turns false only if the server's call
    // fails; once that has succeeded, a failure to keep the receipts counts as local again.
    bool local_ = true;
    if (outcome.ok) {
        outcome = server.Receipts(without, receipts);
        local_ = outcome.ok;
    }
    if (outcome.ok) {
        outcome = local.KeepServerReceipts(receipts);
    }
    // Message and flag are written only on failure, so a successful pass leaves the exchange's
    // report as it was.
    if (!outcome.ok) {
        report.ok = false;
        report.localFailure = local_;
        report.message = outcome.message;
    }
    return outcome.ok;
}

}  // namespace

QString ConfiguredServerUri(const QSettings* settings) {
    // Trimming makes a variable of nothing but spaces count as unset, so the setting still
    // applies.
    const QString variable = qEnvironmentVariable(ArchiveServerVariable).trimmed();
    if (!variable.isEmpty() || !settings) {
        return variable;
    }
    return settings->value(QLatin1String(ArchiveServerSetting)).toString().trimmed();
}

SyncReport SyncWithServer(const ServerAddress& address, SqliteArchive& local, bool allMachines,
                          const ArchiveSync::Progress& progress, bool repair) {
    SyncReport report;
    // IsOpen decides, not the returned outcome: the exchange goes on whenever the archive is open,
    // and the outcome only supplies the message if it is not.
    if (const ArchiveOutcome opened = local.Open(); !local.IsOpen()) {
        report.ok = false;
        report.localFailure = true;
        report.message = opened.message;
        return report;
    }
    // The origin is read from the laptop's archive, so this has to follow its opening.
    PgArchive server(address, local.Origin());
    if (const ArchiveOutcome opened = server.Open(); !opened.ok) {
        report.ok = false;
        report.problem = server.Problem();
        report.detail = server.ProblemDetail();
        report.message = opened.message;
        // The count is taken from the laptop's archive, so the status text can say what waits even
        // without a connection.
        local.Pending(report.pending, address.Identity());
        return report;
    }
    if (progress) {
        progress(0, 0);  // the connection stands
    }
    local.NoteExchange(server.ServerId(), address.Identity(), false);
    // The laptop's archive serves both as the local replica and as the ledger. Run's result
    // replaces the whole report, so anything set in it before this line would be lost.
    report = ArchiveSync(local, local, server, server.ServerId()).Run(allMachines, progress);
    // TakeReceipts clears report.ok when it fails, which skips the comparison and also the note of
    // a completed exchange below.
    if (report.ok && TakeReceipts(local, server, report)) {
        if (const ArchiveOutcome compared =
                CompareWithServer(local, server, repair, report.differences);
            !compared.ok) {
            report.ok = false;
            report.message = compared.message;
        }
    }
    // The server's problem is read only after a failure not marked local; otherwise the status
    // text would blame the server for the laptop's archive.
    if (!report.ok && !report.localFailure) {
        report.problem = server.Problem();
        report.detail = server.ProblemDetail();
    }
    if (report.ok) {
        local.NoteExchange(server.ServerId(), address.Identity(), true);
    }
    // Counted last, after success and failure alike, so that the figure reflects what this
    // exchange moved.
    local.Pending(report.pending, address.Identity());
    return report;
}

QString SyncStatusText(const SyncReport& report, const ServerAddress& address) {
    if (report.ok) {
        if (!report.differences.isEmpty()) {
            // Only the first sentence is shown in full and the rest are counted: three differences
            // give the first one and "2 weitere Auslesungen".
            const qsizetype more = report.differences.size() - 1;
            const QString first =
                SyncText::tr("Archiv-Server weicht ab: %1").arg(report.differences[0]);
            return more == 0 ? first
                   : more == 1
                       ? SyncText::tr("%1 (und 1 weitere Auslesung)").arg(first)
                       : SyncText::tr("%1 (und %2 weitere Auslesungen)").arg(first).arg(more);
        }
        // Differences outrank refused read-outs, and these outrank the waiting count, so a
        // successful exchange shows just one of the three.
        if (!report.refused.isEmpty()) {
            return report.refused.size() == 1
                       ? SyncText::tr("Archiv-Server: verbunden, 1 Auslesung nicht übernommen")
                       : SyncText::tr("Archiv-Server: verbunden, %1 Auslesungen nicht übernommen")
                             .arg(report.refused.size());
        }
        return SyncText::tr("Archiv-Server: verbunden, %1").arg(Waiting(report.pending));
    }
    if (report.localFailure) {
        return SyncText::tr("Archiv-Server nicht abgeglichen: %1").arg(report.message);
    }
    // A problem that needs setting up is shown by its own text, without the count of what waits.
    if (NeedsSetUp(report.problem)) {
        return ServerProblemText(report.problem, address, QString());
    }
    // Other and None are explained by the message of the failed step; every other problem gets its
    // own wording, with the detail passed along.
    const QString reason =
        report.problem == ServerProblem::Other || report.problem == ServerProblem::None
            ? report.message
            : ServerProblemText(report.problem, address, report.detail);
    // A server that answered and refused (a password, a right, its version) was reached.
    return IsUnreachable(report.problem) ? SyncText::tr("Archiv-Server nicht erreichbar: %1 (%2)")
                                               .arg(Waiting(report.pending), reason)
                                         : SyncText::tr("Archiv-Server nicht abgeglichen: %1 (%2)")
                                               .arg(Waiting(report.pending), reason);
}

}  // namespace kv4100
