/*
 * Brings two replicas level by comparing how far each holds a chain, meaning one machine's numbers
 * under one origin, and moving what the other lacks. Run takes the kinds in a fixed order,
 * read-outs first, because that step sets known_, moved_ and total_ for the later ones. A failure
 * ends the exchange, while a refusal is listed in the SyncReport and the rest goes on. With
 * takeOnly_ set, nothing goes from local_ to server_. The ledger is told along the way what the
 * server holds of this archive's own chains.
 */
#include "sync/ArchiveSync.h"

#include "archive/SerialNumber.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <utility>

namespace kv4100 {
namespace {

using ChainKey = std::pair<QString, QString>;  // serial, origin

// Indexes the ends for lookup by chain; should a chain be listed twice, the later end stands.
std::map<ChainKey, ExchangeEnd> ByChain(const std::vector<ExchangeEnd>& ends) {
    std::map<ChainKey, ExchangeEnd> chains;
    for (const ExchangeEnd& end : ends) {
        chains[{end.serial, end.origin}] = end;
    }
    return chains;
}

// 0 for a chain the store does not have, so that held + 1 gives 1, the first number, and the whole
// chain moves.
int64_t EndOf(const std::map<ChainKey, ExchangeEnd>& chains, const ChainKey& key) {
    const auto at = chains.find(key);
    return at == chains.end() ? 0 : at->second.last;
}

// Whether `store` holds the entry, standing or not. An archive file taken in brings a farm only
// where this archive never had it: an older copy must not put back a farm entered over since.
ArchiveOutcome HoldsFarmEntry(ArchiveReplica& store, const FarmEntry& entry, bool& held) {
    // FarmsAfter returns what lies above a number, so number - 1 includes the entry itself: for
    // entry 4 it asks for those after 3. Later entries may come along, which is why SameEntry
    // picks out the right one.
    std::vector<FarmEntry> entries;
    const ArchiveOutcome read =
        store.FarmsAfter(entry.serial, entry.origin, entry.number - 1, entries);
    held = std::any_of(entries.begin(), entries.end(),
                       [&](const FarmEntry& e) { return e.SameEntry(entry); });
    return read;
}

}  // namespace

// Nothing of a machine whose serial number is no serial number is taken, either way: it would
// end up in file names, CSV files and reports.
QString ArchiveSync::NotTaken(const QString& serial) {
    return QCoreApplication::translate("ArchiveSync", "Nicht übernommen: %1")
        .arg(NotASerialNumberMessage(serial));
}

// Lists a bad serial number once per run, though it can turn up in several chains and kinds:
// refusedSerials_ remembers it until the next Run.
bool ArchiveSync::Acceptable(const QString& serial, SyncReport& report) {
    if (IsSerialNumber(serial)) {
        return true;
    }
    if (!refusedSerials_.contains(serial)) {
        refusedSerials_.insert(serial);
        report.refused << NotTaken(serial);
    }
    return false;
}

ArchiveSync::ArchiveSync(ArchiveReplica& local, ServerLedger& ledger, ArchiveReplica& server,
                         QString serverId)
    : local_(local), ledger_(ledger), server_(server), serverId_(std::move(serverId)) {}

// known_ holds the machines this archive had read-outs of when the run began, so the answer is
// right only after ExchangeReadOuts has filled it.
bool ArchiveSync::InScope(const QString& serial, bool allMachines) const {
    return allMachines || known_.contains(serial);
}

// True only when the run has to stop. A refusal goes into the report and gives false, so callers
// carry on after it. `local` says which store the outcome came from, so that the report can tell a
// fault of this archive from one of the server.
bool ArchiveSync::Failed(const ArchiveOutcome& outcome, bool local, SyncReport& report) {
    if (outcome.ok) {
        return false;
    }
    if (outcome.refused) {
        report.refused << outcome.message;
        return false;
    }
    report.ok = false;
    report.localFailure = local;
    report.message = outcome.message;
    return true;
}

// Reads entries from one store and hands them to the other in a single call, returning how many
// were read or -1 after a failure. Going up, the reader is the local store and the receiver the
// server; going down it is the reverse, hence `up` for the one and `!up` for the other.
template <typename Entry, typename Read, typename Receive>
int ArchiveSync::Carry(SyncReport& report, bool up, Read read, Receive receive) {
    std::vector<Entry> entries;
    if (Failed(read(entries), up, report) || Failed(receive(entries), !up, report)) {
        return -1;
    }
    return int(entries.size());
}

SyncReport ArchiveSync::Run(bool allMachines, const Progress& progress) {
    SyncReport report;
    refusedSerials_.clear();
    // The && chain stops at the first step that fails; what earlier steps moved stays counted in
    // the report.
    const bool done = ExchangeReadOuts(allMachines, progress, report) &&
                      ExchangeEntries(ExchangeKind::Notes, allMachines, progress, report) &&
                      ExchangeEntries(ExchangeKind::Complications, allMachines, progress, report) &&
                      ExchangeEntries(ExchangeKind::Handovers, allMachines, progress, report) &&
                      ExchangeEntries(ExchangeKind::Snapshots, allMachines, progress, report) &&
                      ExchangeEntries(ExchangeKind::Writes, allMachines, progress, report) &&
                      ExchangeEntries(ExchangeKind::Medicines, allMachines, progress, report) &&
                      ExchangeEntries(ExchangeKind::PersonEvents, allMachines, progress, report) &&
                      ExchangeEntries(ExchangeKind::Reviews, allMachines, progress, report) &&
                      ExchangeFarms(allMachines, report);
    // The result is not needed, since a step that fails has already set report.ok and the message.
    // The pending count is asked for in either case, so it is there after a broken run too.
    Q_UNUSED(done);
    ledger_.Pending(report.pending);
    return report;
}

// Works in three stages: compare the ends of both stores and plan the moves, carry them out in
// batches, then note what the server already held. The plan rests on the ends read at the start
// and is not refreshed while read-outs move.
bool ArchiveSync::ExchangeReadOuts(bool allMachines, const Progress& progress, SyncReport& report) {
    std::vector<ExchangeEnd> localEnds;
    std::vector<ExchangeEnd> serverEnds;
    if (Failed(local_.Ends(ExchangeKind::ReadOuts, localEnds), true, report) ||
        Failed(server_.Ends(ExchangeKind::ReadOuts, serverEnds), false, report)) {
        return false;
    }
    // Taken from the ends before anything is received, so machines that arrive during this run do
    // not widen its scope.
    known_.clear();
    for (const ExchangeEnd& end : localEnds) {
        known_.insert(end.serial);
    }
    const auto local = ByChain(localEnds);
    const auto server = ByChain(serverEnds);
    // Each chain goes the way of the store that holds more of it.
    struct Move {
        ChainKey chain;
        int64_t from;  // the first read-out to move
        int64_t to;
        bool up;  // to the server
    };
    std::vector<Move> moves;
    int total = 0;
    for (const auto& [key, end] : local) {
        const int64_t held = EndOf(server, key);
        // With 7 read-outs here and 4 there, numbers 5 to 7 go up and total grows by 3. Sending
        // does not ask for the scope: whatever this archive holds is offered.
        if (end.last > held) {
            if (takeOnly_) {
                continue;
            }
            moves.push_back({key, held + 1, end.last, true});
            total += int(end.last - held);
        } else if (end.last == held && end.link != server.at(key).link) {
            // The same number, another read-out: the chain went two ways (a copied archive).
            ReadOutEvidence mine;
            // Read only to name the read-out in the message. The conflict is a refusal and not a
            // failure: this chain does not move, the others do.
            if (Failed(local_.Evidence(key.first, {key.second, int(end.last)}, mine), true,
                       report)) {
                return false;
            }
            report.refused
                << Refused(Refusal::Conflict, mine.readOut, server_.SubjectName()).message;
        }
    }
    for (const auto& [key, end] : server) {
        const int64_t held = EndOf(local, key);
        // Own chains are not left out here: an archive that holds fewer of its own read-outs than
        // the server gets them back.
        if (end.last > held && InScope(key.first, allMachines)) {
            moves.push_back({key, held + 1, end.last, false});
            total += int(end.last - held);
        }
    }
    int moved = 0;
    // Announces the total before the first batch, which may take a while to arrive.
    if (progress && total > 0) {
        progress(0, total);
    }
    // The read-outs go in batches of a few thousand records, each batch in one transaction of
    // the store that takes it: a first sync sends years of them, and a transaction per read-out
    // costs the server more than the records do.
    Batch batch;
    for (const Move& move : moves) {
        if (!Acceptable(move.chain.first, report)) {
            continue;
        }
        // A batch has one receiver, so what has gathered must be sent before the direction turns;
        // otherwise read-outs meant for the server would go to the local store. The upward moves
        // were planned first, so the direction turns once at most.
        if (!batch.evidence.empty() && batch.up != move.up &&
            !SendBatch(batch, moved, total, progress, report)) {
            return false;
        }
        batch.up = move.up;
        ArchiveReplica& from = move.up ? local_ : server_;
        // In ascending order, so that each read-out reaches the receiver after the one it follows.
        for (int64_t sequence = move.from; sequence <= move.to; ++sequence) {
            ReadOutEvidence evidence;
            if (Failed(
                    from.Evidence(move.chain.first, {move.chain.second, int(sequence)}, evidence),
                    move.up, report)) {
                return false;
            }
            batch.records += evidence.castrations.size() + evidence.daily.size();
            batch.evidence.push_back(std::move(evidence));
            // Checked after adding, so a batch can exceed the limit by part of its last read-out;
            // a read-out is never split between two batches.
            if (batch.records >= RecordsPerBatch &&
                !SendBatch(batch, moved, total, progress, report)) {
                return false;
            }
            // Known only once a batch has gone out. The set outlives the batch, because SendBatch
            // clears just the evidence and the record count.
            if (batch.refused.count(move.chain) > 0) {
                break;  // refused: the rest of the chain cannot follow
            }
        }
    }
    // The rest that never reached the limit.
    if (!batch.evidence.empty() && !SendBatch(batch, moved, total, progress, report)) {
        return false;
    }
    // Kept for ExchangeEntries, which repeats these figures in its progress calls.
    moved_ = moved;
    total_ = total;
    // What the server held of the own chains that had nothing to send.
    const QString own = local_.Origin();
    // Own chains that were longer here are left out, as SendBatch notes those as far as the server
    // really took them.
    for (const auto& [key, end] : server) {
        if (key.second == own && EndOf(local, key) <= end.last &&
            Failed(ledger_.NoteServerHolds(serverId_, ExchangeKind::ReadOuts, key.first, end.last),
                   true, report)) {
            return false;
        }
    }
    return true;
}

// Hands the batch to its receiver, books each outcome, and only then judges the call as a whole.
// In that order read-outs stored before a failure are still counted and noted in the ledger.
// Empties the batch for the next round but keeps its refused chains.
bool ArchiveSync::SendBatch(Batch& batch, int& moved, int total, const Progress& progress,
                            SyncReport& report) {
    ArchiveReplica& to = batch.up ? server_ : local_;
    std::vector<ArchiveOutcome> outcomes;
    const ArchiveOutcome received = to.ReceiveAll(batch.evidence, outcomes);
    // What a store took before it failed is held there (a store that takes each read-out in a
    // transaction of its own) and counts.
    const QString own = local_.Origin();
    std::map<QString, int64_t> ownHeld;  // serial, the newest own read-out the server took
    int taken = 0;
    // outcomes[i] belongs to evidence[i]. The loop follows the outcomes, so read-outs the store
    // gave no outcome for count neither as taken nor as refused.
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const ArchivedReadOut& r = batch.evidence[i].readOut;
        if (!outcomes[i].ok) {
            // An outcome without a message adds no line to the report, but its chain is marked as
            // refused all the same.
            if (!outcomes[i].message.isEmpty()) {
                report.refused << outcomes[i].message;
            }
            batch.refused.insert({r.serial, r.origin});
            continue;
        }
        ++taken;
        if (batch.up && r.origin == own) {
            // Overwriting is enough: a chain's read-outs stand in ascending order, so the last one
            // taken is the newest. After 5, 6 and 7 the ledger gets a single note, 7.
            ownHeld[r.serial] = r.sequence;
        }
    }
    (batch.up ? report.readOutsSent : report.readOutsReceived) += taken;
    for (const auto& held : ownHeld) {
        if (Failed(
                ledger_.NoteServerHolds(serverId_, ExchangeKind::ReadOuts, held.first, held.second),
                true, report)) {
            return false;
        }
    }
    // Steps once per read-out taken, after the store has the batch, so progress moves in bursts
    // and refused read-outs do not advance it.
    for (int i = 0; i < taken; ++i) {
        if (progress) {
            progress(moved + 1, total);
        }
        ++moved;
    }
    batch.evidence.clear();
    batch.records = 0;
    return !Failed(received, !batch.up, report);
}

// Does for one kind of numbered entries what ExchangeReadOuts does for read-outs, but without
// batches: each chain's missing entries move in one Carry. There is no check for conflicts here;
// only the numbers are compared.
bool ArchiveSync::ExchangeEntries(ExchangeKind kind, bool allMachines, const Progress& progress,
                                  SyncReport& report) {
    std::vector<ExchangeEnd> localEnds;
    std::vector<ExchangeEnd> serverEnds;
    if (Failed(local_.Ends(kind, localEnds), true, report) ||
        Failed(server_.Ends(kind, serverEnds), false, report)) {
        return false;
    }
    const auto local = ByChain(localEnds);
    const auto server = ByChain(serverEnds);
    const QString own = local_.Origin();
    // Moves the entries of one machine and archive after `after` in one transaction.
    const auto move = [&](ArchiveReplica& from, ArchiveReplica& to, const ChainKey& key,
                          int64_t after, bool up) -> int {
        // Picks the entry type with its pair of read and receive calls; the switch is needed
        // because each kind has its own type. With `after` at 4, entries from 5 on are moved.
        switch (kind) {
            case ExchangeKind::Notes:
                return Carry<NoteEntry>(
                    report, up,
                    [&](auto& entries) {
                        return from.NotesAfter(key.first, key.second, after, entries);
                    },
                    [&](const auto& entries) { return to.ReceiveNotes(entries); });
            case ExchangeKind::Complications:
                return Carry<ComplicationEntry>(
                    report, up,
                    [&](auto& entries) {
                        return from.ComplicationsAfter(key.first, key.second, after, entries);
                    },
                    [&](const auto& entries) { return to.ReceiveComplications(entries); });
            case ExchangeKind::Handovers:
                return Carry<HandoverEntry>(
                    report, up,
                    [&](auto& entries) {
                        return from.HandoversAfter(key.first, key.second, after, entries);
                    },
                    [&](const auto& entries) { return to.ReceiveHandovers(entries); });
            case ExchangeKind::Snapshots:
                return Carry<SnapshotEntry>(
                    report, up,
                    [&](auto& entries) {
                        return from.SnapshotsAfter(key.first, key.second, after, entries);
                    },
                    [&](const auto& entries) { return to.ReceiveSnapshots(entries); });
            case ExchangeKind::Writes:
                return Carry<WriteEntry>(
                    report, up,
                    [&](auto& entries) {
                        return from.WritesAfter(key.first, key.second, after, entries);
                    },
                    [&](const auto& entries) { return to.ReceiveWrites(entries); });
            case ExchangeKind::Medicines:
                return Carry<MedicineEntry>(
                    report, up,
                    [&](auto& entries) {
                        return from.MedicinesAfter(key.first, key.second, after, entries);
                    },
                    [&](const auto& entries) { return to.ReceiveMedicines(entries); });
            case ExchangeKind::PersonEvents:
                return Carry<PersonEventEntry>(
                    report, up,
                    [&](auto& entries) {
                        return from.PersonEventsAfter(key.first, key.second, after, entries);
                    },
                    [&](const auto& entries) { return to.ReceivePersonEvents(entries); });
            case ExchangeKind::Reviews:
                return Carry<ReviewEntry>(
                    report, up,
                    [&](auto& entries) {
                        return from.ReviewsAfter(key.first, key.second, after, entries);
                    },
                    [&](const auto& entries) { return to.ReceiveReviews(entries); });
            case ExchangeKind::ReadOuts:
            case ExchangeKind::Farms:
                // These two have exchanges of their own and are not passed in by Run; -1 would
                // make the caller stop.
                break;
        }
        return -1;
    };
    // A farm's or a person's records belong to no machine: every laptop of the practice keeps
    // them all, whatever machines it knows.
    const bool ofMachine = OfMachine(kind);
    // For kinds that belong to no machine the key's first part is not tested as a serial number,
    // or all their entries would be turned away.
    const auto acceptable = [&](const QString& key) {
        return !ofMachine || Acceptable(key, report);
    };
    // Entries are not part of total_, so this repeats the final figures of the read-outs: a sign
    // of life after each chain, not an advance.
    const auto stepped = [&] {
        if (progress) {
            progress(moved_, total_);
        }
    };
    for (const auto& [key, end] : local) {
        const int64_t held = EndOf(server, key);
        if (takeOnly_) {
            // Skips the ledger note below as well as the sending.
            continue;
        }
        // Other archives' entries held here are sent too, not just the own ones.
        if (end.last > held && acceptable(key.first)) {
            const int sent = move(local_, server_, key, held, true);
            if (sent < 0) {
                return false;
            }
            report.entriesSent += sent;
            stepped();
        }
        if (key.second == own &&
            Failed(ledger_.NoteServerHolds(serverId_, kind, key.first, std::max(end.last, held)),
                   true, report)) {
            return false;
        }
    }
    // The own entries were written here; another archive's come back for the machines in scope.
    for (const auto& [key, end] : server) {
        const int64_t held = EndOf(local, key);
        if (key.second != own && end.last > held &&
            (!ofMachine || InScope(key.first, allMachines)) && acceptable(key.first)) {
            const int received = move(server_, local_, key, held, false);
            if (received < 0) {
                return false;
            }
            report.entriesReceived += received;
            stepped();
        }
    }
    return true;
}

// A farm entered on this laptop goes to the server, where the entry it took last stands. Then
// each machine's farm on the server comes back where it is not the one that stands here, so
// that after every sync the laptop's farm is the server's: the entry that reached the server
// last, whatever the clocks of the laptops that entered them said.
bool ArchiveSync::ExchangeFarms(bool allMachines, SyncReport& report) {
    std::vector<ExchangeEnd> localEnds;
    std::vector<ExchangeEnd> serverEnds;
    if (Failed(local_.Ends(ExchangeKind::Farms, localEnds), true, report) ||
        Failed(server_.Ends(ExchangeKind::Farms, serverEnds), false, report)) {
        return false;
    }
    const auto server = ByChain(serverEnds);
    const QString own = local_.Origin();
    for (const ExchangeEnd& end : localEnds) {
        const int64_t held = EndOf(server, {end.serial, end.origin});
        // Only entries made under this archive's origin go up; a farm that came from elsewhere is
        // not sent on, where it could displace a newer one on the server.
        if (takeOnly_ || end.origin != own || end.last <= held) {
            continue;
        }
        std::vector<FarmEntry> up;
        if (Failed(local_.FarmsAfter(end.serial, own, held, up), true, report)) {
            return false;
        }
        if (!IsSerialNumber(end.serial)) {
            report.refused << NotTaken(end.serial);
            continue;
        }
        QStringList refused;
        if (Failed(server_.ReceiveFarms(up, refused), false, report)) {
            return false;
        }
        report.refused << refused;
        // Refused farms are listed one by one, so they can be subtracted: 3 offered and 1 refused
        // count as 2 sent.
        report.entriesSent += int(up.size()) - int(refused.size());
    }
    std::vector<FarmEntry> localFarms;
    std::vector<FarmEntry> serverFarms;
    // Has to be read after the sending above, so that the server's answer already takes in the
    // farms entered here. Read earlier, it would bring the replaced farm back down.
    if (Failed(local_.Farms(localFarms), true, report) ||
        Failed(server_.Farms(serverFarms), false, report)) {
        return false;
    }
    // By machine, for the comparison with the server's standing entry.
    std::map<QString, FarmEntry> here;
    for (const FarmEntry& f : localFarms) {
        here[f.serial] = f;
    }
    std::vector<FarmEntry> down;
    for (const FarmEntry& f : serverFarms) {
        const auto at = here.find(f.serial);
        // A farm comes down when the machine has none here or another entry stands here; which of
        // the two is newer is not asked.
        if (InScope(f.serial, allMachines) && (at == here.end() || !at->second.SameEntry(f))) {
            if (!Acceptable(f.serial, report)) {
                continue;
            }
            // Asked only when taking in a file. In a sync with the server `known` stays false, and
            // the server's farm comes down even if this archive had that entry before.
            bool known = false;
            if (takeOnly_ && Failed(HoldsFarmEntry(local_, f, known), true, report)) {
                return false;
            }
            if (known) {
                continue;
            }
            down.push_back(f);
        }
    }
    QStringList refused;
    // All farms go to the local store in one call, which reports the refused ones separately; the
    // rest count as received.
    if (Failed(local_.ReceiveFarms(down, refused), true, report)) {
        return false;
    }
    report.refused << refused;
    report.entriesReceived += int(down.size()) - int(refused.size());
    return true;
}

}  // namespace kv4100
