#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include "archive/ArchiveEngine.h"
#include "archive/ArchiveReplica.h"
#include "archive/RecordsDigest.h"

class QSqlQuery;

namespace kv4100 {

// The archive in one SQLite file through Qt's QSQLITE driver: write-ahead journal, so that the
// archive page reads while a merge writes; the schema version in user_version. Its own read-outs,
// notes and handovers are stored with an empty origin and named by the archive's origin id
// outside; those of other archives (brought from a server) keep theirs.
class SqliteArchive final : public ArchiveEngine, public ServerLedger {
  public:
    static constexpr int SchemaVersion = 8;
    // PRAGMA application_id of our archives ("KV41"), set by version 5 and kept by every later
    // one: a file that carries another is another program's and is left as it is.
    static constexpr int ApplicationId = 0x4B563431;
    // How long a merge waits for another program's merge to end before it gives up. Merges take
    // milliseconds; several downloads into one archive at once wait for one another in turn.
    static constexpr std::chrono::milliseconds DefaultBusyTimeout{10000};

    // How the file is opened: for merging into it, or only for looking at another archive file
    // (a backup, a farm's export), which is then never written.
    enum class Use { Merge, LookOnly };

    explicit SqliteArchive(QString path, std::chrono::milliseconds busyTimeout = DefaultBusyTimeout,
                           Use use = Use::Merge);
    ~SqliteArchive() override;
    SqliteArchive(const SqliteArchive&) = delete;
    SqliteArchive& operator=(const SqliteArchive&) = delete;

    QString Location() const override { return path_; }
    ArchiveOutcome Open() override;
    bool IsOpen() const override { return open_; }
    ArchiveOutcome MergeCastrations(const QString& serial,
                                    const std::vector<CastrationRecord>& records,
                                    const ReadOut& origin,
                                    const std::vector<UnreadableRecord>& unreadable = {}) override;
    ArchiveOutcome MergeDaily(const QString& serial, const std::vector<DailyRecord>& records,
                              const ReadOut& origin,
                              const std::vector<UnreadableRecord>& unreadable = {}) override;
    std::vector<ReadOutRef> ReadOutsOfPeriod(const QString& serial, QDate from, QDate to) override;
    ArchiveOutcome ReadEvidence(const QString& serial, EvidenceSink& sink) override;
    ArchiveOutcome AddNote(const QString& serial, const DayNote& note) override;
    ArchiveOutcome AddComplications(const QString& serial,
                                    const DayComplications& complications) override;
    ArchiveOutcome SetFarm(const QString& serial, const QString& farm) override;
    ArchiveOutcome AddHandover(const Handover& handover) override;
    ArchiveOutcome AddParamSnapshot(const ParamSnapshot& snapshot) override;
    ArchiveOutcome AddParamWrite(const ParamWrite& write) override;
    // SqliteFarmRecords.cpp
    ArchiveOutcome AddMedicine(const Medicine& medicine) override;
    ArchiveOutcome AddPersonEvent(const PersonEvent& event) override;
    ArchiveOutcome AddReview(const FarmReview& review) override;
    ArchiveOutcome ReceiveMedicines(const std::vector<MedicineEntry>& entries) override;
    ArchiveOutcome ReceivePersonEvents(const std::vector<PersonEventEntry>& entries) override;
    ArchiveOutcome ReceiveReviews(const std::vector<ReviewEntry>& entries) override;
    QString TakeReadFailure() override { return std::exchange(failure_, QString()); }

    // ArchiveReplica (SqliteReplica.cpp)
    QString Origin() const override { return origin_; }
    QString SubjectName() const override;
    // What the archive holds of each read-out of a chain that stored records, by its number,
    // read in one pass: the comparison with the server's.
    ArchiveOutcome RecordDigests(const QString& serial, const QString& origin,
                                 std::map<int, RecordsDigest>& digests);
    ArchiveOutcome Evidence(const QString& serial, const ReadOutRef& readOut,
                            ReadOutEvidence& evidence) override;
    ArchiveOutcome Receive(const ReadOutEvidence& evidence) override;
    ArchiveOutcome ReceiveNotes(const std::vector<NoteEntry>& notes) override;
    ArchiveOutcome ReceiveComplications(const std::vector<ComplicationEntry>& entries) override;
    ArchiveOutcome ReceiveHandovers(const std::vector<HandoverEntry>& handovers) override;
    ArchiveOutcome ReceiveSnapshots(const std::vector<SnapshotEntry>& snapshots) override;
    ArchiveOutcome ReceiveWrites(const std::vector<WriteEntry>& writes) override;
    ArchiveOutcome ReceiveFarms(const std::vector<FarmEntry>& farms, QStringList& refused) override;

    // SqliteReceipts.cpp
    bool ServerReceipt(const QString& serial, const ReadOutRef& readOut, QDateTime& received,
                       QString& receivedBy) override;
    // The read-outs the archive holds without the server's word on them (serial, origin,
    // sequence).
    ArchiveOutcome ReadOutsWithoutReceipt(std::vector<ArchivedReadOut>& readOuts);
    // Keeps the server's word on each read-out (received, receivedBy) as the server told it.
    ArchiveOutcome KeepServerReceipts(const std::vector<ArchivedReadOut>& receipts);

    // ServerLedger (SqliteReplica.cpp)
    ArchiveOutcome NoteServerHolds(const QString& server, ExchangeKind kind, const QString& serial,
                                   int64_t last) override;
    ArchiveOutcome NoteExchange(const QString& server, const QString& identity,
                                bool whole) override;
    ArchiveOutcome Pending(PendingCount& pending, const QString& identity = QString()) override;

  protected:
    const QSqlDatabase& Database() const override { return db_; }
    bool ReadyToRead() override { return open_; }
    void ReadFailed(const sql::Failure& failure) override { Fail(failure.error); }
    QString Greatest() const override { return QStringLiteral("max"); }
    QString TimeOrder(const QString& textColumn, const QString&, bool newestFirst) const override {
        return QStringLiteral("julianday(%1)%2")
            .arg(textColumn, newestFirst ? QStringLiteral(" DESC") : QString());
    }
    ArchiveOutcome OpenToWrite() override { return EnsureOpen(); }
    ArchiveOutcome StatementFailed(const QSqlError& error) override { return Fail(error); }
    // SQLite takes the bare column from the row with the greatest sequence.
    QString ChainEndsStatement() const override {
        return QStringLiteral(
            "SELECT serial, origin, max(sequence), link FROM readouts GROUP BY serial, origin");
    }
    // The archive's own entries are numbered by their row.
    QString EntryNumber(const QString& originColumn) const override {
        return QStringLiteral("CASE WHEN %1 = '' THEN id ELSE origin_number END").arg(originColumn);
    }
    // The origin as others name it and as the tables keep it (empty for this archive's own).
    QString NamedOrigin(const QString& stored) const override;
    QString StoredOrigin(const QString& origin) const override;

  private:
    // Stores an own entry of `table`, its `count` columns bound by `bind`; takes another
    // archive's entries, those held already skipped.
    template <typename Value, typename BindRow>
    ArchiveOutcome AddRecord(const QString& table, const QString& columns, int count,
                             const Value& value, BindRow bind);
    template <typename Entry, typename BindEntry>
    ArchiveOutcome ReceiveRecords(const QString& table, const QString& columns, int count,
                                  const std::vector<Entry>& entries, BindEntry bind);

    ArchiveOutcome Fail(const QString& nativeCode, const QString& detail);
    ArchiveOutcome Fail(const QSqlQuery& query);
    ArchiveOutcome EnsureOpen();
    ArchiveOutcome Fail(const QSqlError& error);
    bool Migrate(QString& nativeCode, QString& detail);
    // The file's schema version, application id and number of schema entries, and whether it is
    // an archive of ours (of any version) or a file without tables that becomes one.
    bool ReadIdentity(QSqlQuery& query, int& version, int& application, int& tables, bool& ours);
    // Runs `work` in a write transaction of its own; a false from it rolls back with its error.
    ArchiveOutcome InWriteTransaction(const std::function<bool(sql::Failure&)>& work);
    // The step from `version` to the next, inside the migration's transaction.
    bool StepUpFrom(int version, QSqlQuery& query);
    bool CreateVersion1(QSqlQuery& query);
    bool UpgradeToVersion2(QSqlQuery& query);
    bool UpgradeToVersion3(QSqlQuery& query);
    bool UpgradeToVersion4(QSqlQuery& query);
    bool UpgradeToVersion5(QSqlQuery& query);
    bool UpgradeToVersion6(QSqlQuery& query);
    bool UpgradeToVersion7(QSqlQuery& query);
    bool UpgradeToVersion8(QSqlQuery& query);
    // Lets the version the rule names stand on each day that has several (StandingVersion).
    bool SettleDailyVersions(QSqlQuery& query);
    bool ReadOrigin(QSqlQuery& query);
    sql::Failure StreamEvidence(const QString& serial, EvidenceSink& sink);
    // The newest read-out's sequence number and link in the chain of `storedOrigin`; 0 and the
    // first previous link for none.
    bool ChainEnd(sql::Failure& failure, const QString& serial, const QString& storedOrigin,
                  int& sequence, QByteArray& link);
    bool InsertReadOut(sql::Failure& failure, const QString& serial, const QString& storedOrigin,
                       int sequence, const ReadOut& readOut, const QByteArray& link);
    // Stores castrations the archive does not hold yet under a read-out, with their day counts
    // and the machine's span and count.
    bool InsertCastrations(sql::Failure& failure, const QString& serial,
                           const QString& storedOrigin, int sequence,
                           const std::vector<StoredCastration>& records);
    // Which of `numbers` the archive holds among the records of `log`, readable or not.
    bool HeldNumbers(sql::Failure& failure, const QString& serial, ReadOutLog log,
                     const QSet<int64_t>& numbers, QSet<int64_t>& held);
    bool InsertUnreadable(sql::Failure& failure, const QString& serial, const QString& storedOrigin,
                          int sequence, const std::vector<StoredUnreadable>& records);
    // Copies the write-ahead journal into the file after a merge, without waiting for readers.
    void Checkpoint();

    QString path_;
    std::chrono::milliseconds busyTimeout_;
    QString connection_;
    QSqlDatabase db_;
    bool open_ = false;
    bool lookOnly_ = false;
    bool readOnly_ = false;
    QString origin_;
    QString failure_;  // the message of the last failure, until taken
};

}  // namespace kv4100
