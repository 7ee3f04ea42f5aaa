#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <functional>
#include <map>

#include "archive/ArchiveEngine.h"
#include "archive/ArchiveReplica.h"
#include "archive/RecordsDigest.h"
#include "server/ServerAddress.h"
#include "server/ServerProblem.h"

class QSqlQuery;

namespace kv4100 {

// The practice's archive on a PostgreSQL server through Qt's QPSQL driver: the same records,
// identity rules and chains as the laptop's SQLite archive, for every laptop at once. Each
// laptop's read-outs keep their origin, so that its chain stays checkable here; the per-day
// counts and the machine list are kept as the records arrive, so that a page of a year reads a
// row per day whatever the archive holds. The schema carries its own version; a newer one is
// refused. The connection is the calling thread's: one object per thread.
class PgArchive final : public ArchiveEngine {
  public:
    static constexpr int SchemaVersion = 6;
    // The role that owns the archive's tables; nobody logs in as it.
    static constexpr char OwnerRole[] = "kv4100_owner";
    // The technicians' group that `SetUp` grants to unless told another.
    static constexpr char DefaultGroup[] = "kv4100";

    // `origin` is the chain the store's own merges, notes and handovers go under; the exchange
    // with a laptop's archive needs none.
    explicit PgArchive(ServerAddress address, QString origin = QString());
    ~PgArchive() override;
    PgArchive(const PgArchive&) = delete;
    PgArchive& operator=(const PgArchive&) = delete;

    // Why the last failed operation failed, as far as it is known.
    ServerProblem Problem() const { return problem_; }
    // The driver's words for it.
    const QString& ProblemDetail() const { return detail_; }
    // The server archive's own id, made with its schema: which server a laptop exchanged with.
    QString ServerId() const { return serverId_; }
    const ServerAddress& Address() const { return address_; }
    // Ends the connection; the next operation opens it again.
    void Close();
    // The database administrator's step (the address names the administrator): builds or
    // upgrades the schema up to `version`, owned by OwnerRole (made when missing), and lets
    // `group` read and add, nothing more. Open refuses a database not set up to this version.
    ArchiveOutcome SetUp(const QString& group, int version = SchemaVersion);

    QString Location() const override { return address_.Display(); }
    ArchiveOutcome Open() override;
    bool IsOpen() const override;
    ArchiveOutcome MergeCastrations(const QString& serial,
                                    const std::vector<CastrationRecord>& records,
                                    const ReadOut& origin,
                                    const std::vector<UnreadableRecord>& unreadable = {}) override;
    ArchiveOutcome MergeDaily(const QString& serial, const std::vector<DailyRecord>& records,
                              const ReadOut& origin,
                              const std::vector<UnreadableRecord>& unreadable = {}) override;
    std::vector<ReadOutRef> ReadOutsOfPeriod(const QString& serial, QDate from, QDate to) override;
    // With when the server took each and which role sent it.
    std::vector<ArchivedReadOut> ReadOuts(const QString& serial) override;
    ArchiveOutcome ReadEvidence(const QString& serial, EvidenceSink& sink) override;
    ArchiveOutcome AddNote(const QString& serial, const DayNote& note) override;
    ArchiveOutcome AddComplications(const QString& serial,
                                    const DayComplications& complications) override;
    ArchiveOutcome SetFarm(const QString& serial, const QString& farm) override;
    ArchiveOutcome AddHandover(const Handover& handover) override;
    // PgFarmRecords.cpp
    ArchiveOutcome AddMedicine(const Medicine& medicine) override;
    ArchiveOutcome AddPersonEvent(const PersonEvent& event) override;
    ArchiveOutcome AddReview(const FarmReview& review) override;
    ArchiveOutcome ReceiveMedicines(const std::vector<MedicineEntry>& entries) override;
    ArchiveOutcome ReceivePersonEvents(const std::vector<PersonEventEntry>& entries) override;
    ArchiveOutcome ReceiveReviews(const std::vector<ReviewEntry>& entries) override;
    // PgServiceHistory.cpp
    ArchiveOutcome AddParamSnapshot(const ParamSnapshot& snapshot) override;
    ArchiveOutcome AddParamWrite(const ParamWrite& write) override;
    QString TakeReadFailure() override { return std::exchange(failure_, QString()); }

    // ArchiveReplica (PgReplica.cpp)
    QString Origin() const override { return origin_; }
    QString SubjectName() const override;
    ArchiveOutcome Evidence(const QString& serial, const ReadOutRef& readOut,
                            ReadOutEvidence& evidence) override;
    ArchiveOutcome Receive(const ReadOutEvidence& evidence) override;
    // All in one transaction: a first sync sends years of read-outs.
    ArchiveOutcome ReceiveAll(const std::vector<ReadOutEvidence>& evidence,
                              std::vector<ArchiveOutcome>& outcomes) override;
    ArchiveOutcome ReceiveNotes(const std::vector<NoteEntry>& notes) override;
    ArchiveOutcome ReceiveComplications(const std::vector<ComplicationEntry>& entries) override;
    ArchiveOutcome ReceiveHandovers(const std::vector<HandoverEntry>& handovers) override;
    ArchiveOutcome ReceiveSnapshots(const std::vector<SnapshotEntry>& snapshots) override;
    ArchiveOutcome ReceiveWrites(const std::vector<WriteEntry>& writes) override;
    ArchiveOutcome ReceiveFarms(const std::vector<FarmEntry>& farms, QStringList& refused) override;

    // PgComparison.cpp
    // What the server holds of each read-out of `chains`, computed where the records lie, in
    // one statement however many machines a laptop syncs. A chain the server lacks has no entry.
    ArchiveOutcome HeldDigests(const std::vector<ChainKey>& chains,
                               std::map<ChainKey, ChainDigests>& digests);
    // Stores again the records of a read-out the server holds that it lacks; a record it holds
    // with other bytes stays as it is and is named in `kept`.
    ArchiveOutcome Mend(const ReadOutEvidence& evidence, QStringList& kept);

    // PgReceipts.cpp
    // The server's word (received, receivedBy) on those of `readOuts` (serial, origin, sequence)
    // it holds.
    ArchiveOutcome Receipts(const std::vector<ArchivedReadOut>& readOuts,
                            std::vector<ArchivedReadOut>& receipts);

  protected:
    const QSqlDatabase& Database() const override { return db_; }
    bool ReadyToRead() override { return EnsureOpen().ok; }
    void ReadFailed(const sql::Failure& failure) override { Fail(failure); }
    QString Greatest() const override { return QStringLiteral("greatest"); }
    QString TimeOrder(const QString&, const QString& instantColumn,
                      bool newestFirst) const override {
        return instantColumn +
               (newestFirst ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST"));
    }
    ArchiveOutcome OpenToWrite() override { return EnsureOpen(); }
    ArchiveOutcome StatementFailed(const QSqlError& error) override { return Fail(error); }
    using ArchiveEngine::StatementFailed;
    // Each chain's end is its newest read-out.
    QString ChainEndsStatement() const override {
        return QStringLiteral(
            "SELECT DISTINCT ON (serial, origin) serial, origin, sequence, link FROM readouts"
            " ORDER BY serial, origin, sequence DESC");
    }
    // The server adds to its counts and never changes a row.
    bool CountsByAdding() const override { return true; }
    QString EntryNumber(const QString&) const override { return QStringLiteral("origin_number"); }
    // The server's clock decides which farm entries it takes, not the laptop's.
    bool Now(sql::Failure& failure, QDateTime& now) override;

  private:
    ArchiveOutcome Fail(ServerProblem problem, const QString& detail);
    // A failed statement (or begin or commit); the transaction it was in rolls back as it ends.
    ArchiveOutcome Fail(const QSqlQuery& query);
    ArchiveOutcome Fail(const QSqlError& error);
    ArchiveOutcome Fail(const sql::Failure& failure) { return Fail(failure.error); }
    ArchiveOutcome EnsureOpen();
    // Without an origin the store writes nothing of its own.
    ArchiveOutcome NeedsOrigin();

    // Opens the connection and sets its time-outs, without looking at the schema.
    ArchiveOutcome Connect();
    // PgSchema.cpp: a server not set up, or set up by an older version of the tool, is refused.
    ArchiveOutcome CheckSchema();
    bool ReadSchemaVersion(QSqlQuery& query, int& found);
    // The step from `version` to the next, inside the migration's transaction.
    bool StepUpFrom(int version, QSqlQuery& query);
    bool CreateVersion1(QSqlQuery& query);
    bool UpgradeToVersion2(QSqlQuery& query);
    bool UpgradeToVersion3(QSqlQuery& query);
    bool UpgradeToVersion4(QSqlQuery& query);
    bool UpgradeToVersion5(QSqlQuery& query);
    bool UpgradeToVersion6(QSqlQuery& query);

    // PgReplica.cpp
    // Takes the chain for the transaction and reads its end (0 and the first link for a new
    // chain).
    bool LockChain(sql::Failure& failure, const QString& serial, const QString& origin,
                   int& sequence, QByteArray& link);
    // Takes the read-outs in one transaction, run once more when another laptop got in its way.
    ArchiveOutcome ReceiveInOne(const std::vector<const ReadOutEvidence*>& evidence,
                                std::vector<ArchiveOutcome>& outcomes);
    // Judges a read-out against its chain's end and stores it when it follows, inside the
    // caller's transaction; `outcome` is refused when it does not fit. False on a failure.
    bool TakeReadOut(sql::Failure& failure, const ReadOutEvidence& evidence, const QString& self,
                     ArchiveOutcome& outcome);
    // Stores a read-out that follows its chain's end with its records, inside the caller's
    // transaction: the records the server holds already are its claims, each daily version
    // stands or stays beside the one that does, the day counts and the machine grow.
    bool StoreEvidence(sql::Failure& failure, const ReadOutEvidence& evidence, int& added);
    bool StoreDaily(sql::Failure& failure, const ReadOutEvidence& evidence, qint64 readOutId,
                    int& newDays, QString& first, QString& last);
    // Which of `numbers` the server holds among the records of `log`, readable or not.
    bool HeldNumbers(sql::Failure& failure, const QString& serial, ReadOutLog log,
                     const QSet<int64_t>& numbers, QSet<int64_t>& held);
    // The next number of an own note, handover, snapshot or write; `originColumn` names the
    // table's archive.
    bool NextNumber(sql::Failure& failure, const QString& table, const QString& originColumn,
                    int64_t& number);
    // Stores an entry of this store's own origin: its number taken and the entry inserted in one
    // transaction that holds the origin's numbering of `table`, so that two programs writing
    // under one origin at once get a number each. `insert` counts the rows it stored; an entry
    // that did not land is an error, never a silent skip.
    ArchiveOutcome AddOwn(
        const QString& table, const QString& originColumn,
        const std::function<bool(sql::Failure&, int64_t number, int& stored)>& insert);
    // Runs `work` in a transaction of its own; a false from it rolls back with its error.
    ArchiveOutcome InOneTransaction(const std::function<bool(sql::Failure&)>& work);
    // The entries of an archive, those held already skipped; inside the caller's transaction.
    bool InsertNotes(sql::Failure& failure, const std::vector<NoteEntry>& notes, int& stored);
    bool InsertComplications(sql::Failure& failure, const std::vector<ComplicationEntry>& entries,
                             int& stored);
    bool InsertHandovers(sql::Failure& failure, const std::vector<HandoverEntry>& handovers,
                         int& stored);
    bool InsertSnapshots(sql::Failure& failure, const std::vector<SnapshotEntry>& snapshots,
                         int& stored);
    bool InsertWrites(sql::Failure& failure, const std::vector<WriteEntry>& writes, int& stored);
    // PgFarmRecords.cpp: an own entry of `table` numbered and stored, with its `count` columns
    // bound by `bind`; other archives' entries, those held already skipped.
    template <typename Entry, typename BindRow>
    bool InsertRecords(sql::Failure& failure, const QString& table, const QString& columns,
                       int count, const std::vector<Entry>& entries, BindRow bind, int& stored);
    template <typename Entry, typename BindRow>
    ArchiveOutcome AddRecord(const QString& table, const QString& columns, int count, Entry entry,
                             BindRow bind);
    template <typename Entry, typename BindRow>
    ArchiveOutcome ReceiveRecords(const QString& table, const QString& columns, int count,
                                  const std::vector<Entry>& entries, BindRow bind);
    // Runs the transaction `work` once more when another laptop's transaction on the same rows
    // got in its way (a key taken at the same moment, a deadlock).
    ArchiveOutcome Retrying(const std::function<ArchiveOutcome()>& work);

    ServerAddress address_;
    QString origin_;
    QString connection_;
    QSqlDatabase db_;
    bool open_ = false;
    ServerProblem problem_ = ServerProblem::None;
    QString lastSqlState_;  // of the last failed statement
    QString detail_;        // the driver's text of the last failure
    QString failure_;       // the message of the last failure, until taken
    QString serverId_;
};

}  // namespace kv4100
