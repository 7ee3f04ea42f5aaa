#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "archive/ArchiveReplica.h"
#include "server/ServerProblem.h"

namespace kv4100 {

// What one exchange with the server did.
struct SyncReport {
    bool ok = true;  // every step ran; read-outs may still have been refused
    // Why the exchange broke off: the server's problem, or the laptop's archive (`localFailure`).
    ServerProblem problem = ServerProblem::None;
    bool localFailure = false;
    QString message;
    QString detail;       // the server's or libpq's own words for `problem`
    QStringList refused;  // read-outs a store did not take, one sentence each
    int readOutsSent = 0;
    int readOutsReceived = 0;
    int entriesSent = 0;  // notes, handovers, parameter snapshots and writes, farms
    int entriesReceived = 0;
    PendingCount pending;  // what still waits for the server afterwards
    // Where the server no longer holds what this laptop holds, one sentence per read-out.
    QStringList differences;
};

// One exchange between the laptop's archive and the server: the server gets what it lacks of the
// laptop's archive, the laptop what other laptops added for the machines it knows (every
// machine with `allMachines`). How far each store holds each chain decides what goes where, so
// an exchange broken off anywhere is simply run again: each read-out travels with its records
// in one transaction, notes and handovers per machine and archive in one, and the ledger of
// what the server holds is written only after the server took it.
class ArchiveSync {
  public:
    // `done` of `total` read-outs moved so far; told again, with the same counts, after each
    // machine's notes, handovers, snapshots or writes moved.
    using Progress = std::function<void(int done, int total)>;
    // Read-outs move in batches of about this many records, each batch in one transaction of
    // the store that takes it.
    static constexpr size_t RecordsPerBatch = 20000;

    ArchiveSync(ArchiveReplica& local, ServerLedger& ledger, ArchiveReplica& server,
                QString serverId);

    SyncReport Run(bool allMachines, const Progress& progress = {});

    // Only takes in what the other store holds and leaves it as it is: an archive file taken
    // into the laptop's archive, or the selection of an export taken into its new file.
    void TakeOnly() { takeOnly_ = true; }

  private:
    // Read-outs on their way to one store, sent together once they hold RecordsPerBatch records.
    struct Batch {
        bool up = false;  // to the server
        size_t records = 0;
        std::vector<ReadOutEvidence> evidence;
        std::set<std::pair<QString, QString>> refused;  // serial and origin of refused chains
    };

    bool ExchangeReadOuts(bool allMachines, const Progress& progress, SyncReport& report);
    // The counts of the read-outs' progress, told again by the entries' steps.
    int moved_ = 0;
    int total_ = 0;
    // Hands the batch to its store and counts what it took; false when the store failed.
    bool SendBatch(Batch& batch, int& moved, int total, const Progress& progress,
                   SyncReport& report);
    bool ExchangeEntries(ExchangeKind kind, bool allMachines, const Progress& progress,
                         SyncReport& report);
    bool ExchangeFarms(bool allMachines, SyncReport& report);
    // Reads entries with `read` and hands them to `receive`: how many, or -1 when either failed.
    template <typename Entry, typename Read, typename Receive>
    int Carry(SyncReport& report, bool up, Read read, Receive receive);
    // Whether the machine's records come back from the server.
    bool InScope(const QString& serial, bool allMachines) const;
    bool Failed(const ArchiveOutcome& outcome, bool local, SyncReport& report);
    // Whether the machine's read-outs and entries may move; says once per sync why not.
    bool Acceptable(const QString& serial, SyncReport& report);
    static QString NotTaken(const QString& serial);

    ArchiveReplica& local_;
    ServerLedger& ledger_;
    ArchiveReplica& server_;
    QString serverId_;
    bool takeOnly_ = false;
    QSet<QString> known_;  // the machines the laptop's archive holds read-outs of
    QSet<QString> refusedSerials_;
};

}  // namespace kv4100
