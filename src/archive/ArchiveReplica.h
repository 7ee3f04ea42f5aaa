#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "archive/ArchiveStore.h"
#include "archive/EvidenceChain.h"
#include "archive/FarmEntries.h"
#include "archive/ReadOut.h"

namespace kv4100 {

// A read-out with everything its link covers, as one store hands it to another: the castration
// records it added in the chain's order and the daily versions it stored by date, and the link
// of the read-out before it in its chain, which tells a chain that went two ways from a read-out
// changed by hand.
struct ReadOutEvidence {
    ArchivedReadOut readOut;
    std::vector<StoredCastration> castrations;
    std::vector<StoredDaily> daily;
    QByteArray previousLink;
    std::vector<StoredUnreadable> unreadable;  // in the link's order
};

// The link the evidence's fields and records give after `previousLink`; equal to its stored link
// when nothing was changed since it was recorded.
QByteArray EvidenceLink(const QByteArray& previousLink, const ReadOutEvidence& evidence);

// Why a store does not take a read-out of another store's chain.
enum class Refusal {
    Conflict,  // it holds another read-out under the same number of that chain
    Gap,       // it lacks the read-out before
    Mismatch,  // the read-out's link does not match its fields and records
};
// The refused outcome, in a sentence that names the read-out and `store`, the store as the subject
// of a sentence ("das Archiv …", "der Archiv-Server …").
ArchiveOutcome Refused(Refusal refusal, const ArchivedReadOut& readOut, const QString& store);

// The chains of a run of read-outs of which a store refused one: those after it cannot follow.
class ChainsRefused {
  public:
    bool Follows(const ArchivedReadOut& r) const { return chains_.count({r.serial, r.origin}) > 0; }
    void Note(const ArchivedReadOut& r, const ArchiveOutcome& outcome) {
        if (outcome.refused) {
            chains_.insert({r.serial, r.origin});
        }
    }
    // The outcome of a read-out after a refused one: refused, without a sentence of its own.
    static ArchiveOutcome Skipped() {
        ArchiveOutcome outcome;
        outcome.ok = false;
        outcome.refused = true;
        return outcome;
    }

  private:
    std::set<std::pair<QString, QString>> chains_;  // serial, origin
};

// What stores exchange. Read-outs come in chains (one per machine and archive), the notes,
// handovers, parameter snapshots and writes of an archive are numbered by that archive in the
// order it wrote them; so a store holds of each a beginning, and how far it holds it says what
// another store may send it.
// The farms' medicines and reviews and the trained persons' entries belong to no machine: their
// ends name the farm or the person in place of the serial number.
enum class ExchangeKind {
    ReadOuts,
    Notes,
    Handovers,
    Snapshots,
    Writes,
    Farms,
    Complications,
    Medicines,
    PersonEvents,
    Reviews
};
// The kind as the stores keep it: "readouts", "notes", "handovers", "snapshots", "writes",
// "farms", "complications", "medicines", "persons", "reviews".
QString ExchangeKindText(ExchangeKind kind);
// Whether the kind's ends are a machine's (by serial number) rather than a farm's or a person's.
bool OfMachine(ExchangeKind kind);

// How far a store holds one chain of read-outs, or one archive's notes or handovers of a machine.
struct ExchangeEnd {
    QString serial;
    QString origin;
    int64_t last = 0;  // the newest read-out's sequence, or the newest entry's number
    QByteArray link;   // read-outs: the newest read-out's link
};

// A note as an archive numbered it.
struct NoteEntry {
    QString serial;
    QString origin;
    int64_t number = 0;
    DayNote note;
};

// A day's complications entry as an archive numbered it.
struct ComplicationEntry {
    QString serial;
    QString origin;
    int64_t number = 0;
    DayComplications complications;
};

// A handover as an archive numbered it.
struct HandoverEntry {
    QString origin;
    int64_t number = 0;
    Handover handover;
};

// A parameter snapshot as an archive numbered it.
struct SnapshotEntry {
    QString origin;
    int64_t number = 0;
    ParamSnapshot snapshot;
};

// A write to a parameter as an archive numbered it.
struct WriteEntry {
    QString origin;
    int64_t number = 0;
    ParamWrite write;
};

// A store that takes part in the exchange: the laptop's own archive and the practice's server.
// Every operation that writes is all or nothing, and receiving what a store holds already
// changes nothing, so that an exchange broken off anywhere can simply run again.
class ArchiveReplica {
  public:
    virtual ~ArchiveReplica() = default;

    // The chain this store records its own merges, notes and handovers under.
    virtual QString Origin() const = 0;
    // The store as the subject of a sentence: "das Archiv …", "der Archiv-Server …".
    virtual QString SubjectName() const = 0;

    // How far the store holds each chain (read-outs) or each archive's entries of each machine.
    virtual ArchiveOutcome Ends(ExchangeKind kind, std::vector<ExchangeEnd>& ends) = 0;

    // The read-out `readOut` of the machine with the records it stored.
    virtual ArchiveOutcome Evidence(const QString& serial, const ReadOutRef& readOut,
                                    ReadOutEvidence& evidence) = 0;
    // Stores a read-out of any chain as it was recorded, with its records. A read-out held
    // already with the same link is no change. The outcome is refused when the read-out does
    // not follow the store's end of its chain (a gap, or a read-out before it that is not the
    // store's), when its link does not match its records, or when the store holds another
    // read-out under its number.
    virtual ArchiveOutcome Receive(const ReadOutEvidence& evidence) = 0;
    // Stores read-outs as Receive does each, in their order; `outcomes` gets one per read-out.
    // Once a read-out of a chain is refused, the ones after it in that chain are not looked at
    // (refused, without a sentence). A store that can keeps them all in one transaction: on a
    // failure none is stored; otherwise `outcomes` holds those stored before the failure.
    virtual ArchiveOutcome ReceiveAll(const std::vector<ReadOutEvidence>& evidence,
                                      std::vector<ArchiveOutcome>& outcomes);

    // The machine's notes numbered by `origin` after `after`, in their order.
    virtual ArchiveOutcome NotesAfter(const QString& serial, const QString& origin, int64_t after,
                                      std::vector<NoteEntry>& notes) = 0;
    virtual ArchiveOutcome ReceiveNotes(const std::vector<NoteEntry>& notes) = 0;
    // The machine's complications entries numbered by `origin` after `after`, in their order.
    virtual ArchiveOutcome ComplicationsAfter(const QString& serial, const QString& origin,
                                              int64_t after,
                                              std::vector<ComplicationEntry>& entries) = 0;
    virtual ArchiveOutcome ReceiveComplications(const std::vector<ComplicationEntry>& entries) = 0;
    // The entries of the farm (medicines, reviews) or person numbered by `origin` after `after`,
    // in their order.
    virtual ArchiveOutcome MedicinesAfter(const QString& farm, const QString& origin, int64_t after,
                                          std::vector<MedicineEntry>& entries) = 0;
    virtual ArchiveOutcome ReceiveMedicines(const std::vector<MedicineEntry>& entries) = 0;
    virtual ArchiveOutcome PersonEventsAfter(const QString& person, const QString& origin,
                                             int64_t after,
                                             std::vector<PersonEventEntry>& entries) = 0;
    virtual ArchiveOutcome ReceivePersonEvents(const std::vector<PersonEventEntry>& entries) = 0;
    virtual ArchiveOutcome ReviewsAfter(const QString& farm, const QString& origin, int64_t after,
                                        std::vector<ReviewEntry>& entries) = 0;
    virtual ArchiveOutcome ReceiveReviews(const std::vector<ReviewEntry>& entries) = 0;
    virtual ArchiveOutcome HandoversAfter(const QString& serial, const QString& origin,
                                          int64_t after, std::vector<HandoverEntry>& handovers) = 0;
    virtual ArchiveOutcome ReceiveHandovers(const std::vector<HandoverEntry>& handovers) = 0;
    virtual ArchiveOutcome SnapshotsAfter(const QString& serial, const QString& origin,
                                          int64_t after, std::vector<SnapshotEntry>& snapshots) = 0;
    virtual ArchiveOutcome ReceiveSnapshots(const std::vector<SnapshotEntry>& snapshots) = 0;
    virtual ArchiveOutcome WritesAfter(const QString& serial, const QString& origin, int64_t after,
                                       std::vector<WriteEntry>& writes) = 0;
    virtual ArchiveOutcome ReceiveWrites(const std::vector<WriteEntry>& writes) = 0;

    // The machine's farm entries numbered by `origin` after `after`, in their order.
    virtual ArchiveOutcome FarmsAfter(const QString& serial, const QString& origin, int64_t after,
                                      std::vector<FarmEntry>& farms) = 0;
    // Every machine's standing farm entry (StandingFarm), by serial number.
    virtual ArchiveOutcome Farms(std::vector<FarmEntry>& farms) = 0;
    // Takes the entries in their order, each then standing: one the store does not hold is added,
    // one it holds that does not stand is taken once more. An entry dated after the store's clock
    // is not taken; `refused` gets a sentence for it. One that stands already changes nothing.
    virtual ArchiveOutcome ReceiveFarms(const std::vector<FarmEntry>& farms,
                                        QStringList& refused) = 0;
};

// What waits to be sent to a server, as the laptop's archive counts it from what the server held
// at the last exchange.
struct PendingCount {
    int64_t readOuts = 0;
    int64_t notes = 0;
    int64_t handovers = 0;
    int64_t snapshots = 0;
    int64_t writes = 0;
    int64_t complications = 0;
    int64_t farmRecords = 0;  // medicines, persons' entries, reviews
};

// Where a laptop's archive remembers how far each server held its own read-outs, notes and
// handovers, so that it can say without the network what still waits.
class ServerLedger {
  public:
    virtual ~ServerLedger() = default;
    // The server `server` (its id) holds this archive's entries of `kind` of the machine up to
    // `last`; also makes it the server the pending count is taken against.
    virtual ArchiveOutcome NoteServerHolds(const QString& server, ExchangeKind kind,
                                           const QString& serial, int64_t last) = 0;
    // An exchange with the server `server` (its id), reached as `identity`
    // (ServerAddress::Identity), begins; `whole`: it has run to its end.
    virtual ArchiveOutcome NoteExchange(const QString& server, const QString& identity,
                                        bool whole) = 0;
    // What the server does not hold yet: this archive's own entries after what the server of the
    // last exchange held, and the other archives' read-outs and entries it brought unless the
    // last whole exchange was with that server. For `identity` another server than the last
    // exchange's, everything; without one, the last exchange's server.
    virtual ArchiveOutcome Pending(PendingCount& pending, const QString& identity = QString()) = 0;
};

}  // namespace kv4100
