/*
 * Carries what any store needs for the exchange, whatever it keeps its rows in: recomputing a
 * link, wording a refusal and running a batch through Receive. The batch turns on two flags of
 * each outcome: `refused` shuts out the rest of one chain and lets the others go on, while a
 * failure without it ends the run.
 */
#include "archive/ArchiveReplica.h"

#include <QCoreApplication>

namespace kv4100 {

// The link before comes from the parameter, not from evidence.previousLink, so a caller can
// compute against the link it holds itself.
QByteArray EvidenceLink(const QByteArray& previousLink, const ReadOutEvidence& evidence) {
    const ArchivedReadOut& r = evidence.readOut;
    return ReadOutLink(previousLink, r.serial, r.sequence, r.readOut, evidence.castrations,
                       evidence.daily, evidence.unreadable);
}

ArchiveOutcome Refused(Refusal refusal, const ArchivedReadOut& r, const QString& store) {
    const QString which =
        QCoreApplication::translate("ArchiveReplica", "Auslesung Nr. %1 von Gerät %2 (Rechner %3)")
            .arg(QString::number(r.sequence), r.serial, r.readOut.computer);
    QString why;
    switch (refusal) {
        case Refusal::Conflict:
            why = QCoreApplication::translate(
                      "ArchiveReplica",
                      "%1 hat unter dieser Nummer schon eine andere Auslesung desselben Archivs; "
                      "wurde ein Archiv auf einen anderen Rechner kopiert?")
                      .arg(store);
            break;
        case Refusal::Gap:
            why = QCoreApplication::translate("ArchiveReplica", "%1 hat die Auslesung davor nicht.")
                      .arg(store);
            break;
        // Leaves out `store`, since the contradiction lies within the read-out itself; "ihre"
        // refers back to the read-out named in front.
        case Refusal::Mismatch:
            why = QCoreApplication::translate(
                "ArchiveReplica",
                "ihre Aufzeichnungen oder Angaben passen nicht zu ihrer Prüfsumme.");
            break;
    }
    ArchiveOutcome outcome;
    outcome.ok = false;
    outcome.refused = true;
    // Both texts go into one arg call, so a "%1" inside a computer name or serial number is not
    // taken for a place to fill.
    outcome.message =
        QCoreApplication::translate("ArchiveReplica", "%1 nicht übernommen: %2").arg(which, why);
    return outcome;
}

ArchiveOutcome ArchiveReplica::ReceiveAll(const std::vector<ReadOutEvidence>& evidence,
                                          std::vector<ArchiveOutcome>& outcomes) {
    outcomes.clear();
    ChainsRefused refused;
    for (const ReadOutEvidence& e : evidence) {
        // If numbers 4, 5 and 6 of one chain arrive and 5 is refused, 4 stays stored, 5 gets its
        // sentence and 6 is skipped without calling Receive.
        if (refused.Follows(e.readOut)) {
            outcomes.push_back(refused.Skipped());
            continue;
        }
        const ArchiveOutcome taken = Receive(e);
        // The failed read-out gets no entry, so the size of `outcomes` is its index in `evidence`.
        if (!taken.ok && !taken.refused) {
            return taken;
        }
        refused.Note(e.readOut, taken);
        outcomes.push_back(taken);
    }
    // Also ok when read-outs were refused; a caller finds those only in `outcomes`.
    return {};
}

QString ExchangeKindText(ExchangeKind kind) {
    switch (kind) {
        case ExchangeKind::ReadOuts:
            return QStringLiteral("readouts");
        case ExchangeKind::Notes:
            return QStringLiteral("notes");
        case ExchangeKind::Handovers:
            return QStringLiteral("handovers");
        case ExchangeKind::Snapshots:
            return QStringLiteral("snapshots");
        case ExchangeKind::Writes:
            return QStringLiteral("writes");
        case ExchangeKind::Farms:
            return QStringLiteral("farms");
        case ExchangeKind::Complications:
            return QStringLiteral("complications");
        case ExchangeKind::Medicines:
            return QStringLiteral("medicines");
        case ExchangeKind::PersonEvents:
            return QStringLiteral("persons");
        case ExchangeKind::Reviews:
            return QStringLiteral("reviews");
    }
    return QString();
}

// Lists the exceptions, so a new kind counts as a machine's until it is named here.
bool OfMachine(ExchangeKind kind) {
    return kind != ExchangeKind::Medicines && kind != ExchangeKind::PersonEvents &&
           kind != ExchangeKind::Reviews;
}

}  // namespace kv4100
