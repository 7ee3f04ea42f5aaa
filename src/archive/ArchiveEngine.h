#pragma once

#include <QSqlDatabase>

#include <QSet>

#include "archive/ArchiveReplica.h"
#include "archive/ArchiveStore.h"
#include "archive/FarmEntries.h"
#include "archive/MergeRules.h"
#include "archive/SqlStatement.h"

namespace kv4100 {

// What both stores do alike, written once over Qt SQL: the reads and steps whose statements both
// SQL dialects take as they are. A store adds its connection, its locking and waiting, its schema
// and the statements whose SQL differs.
class ArchiveEngine : public ArchiveStore, public ArchiveReplica {
  public:
    std::vector<ArchivedMachine> Machines() override;
    std::vector<CastrationDay> CastrationDays(const QString& serial, QDate from, QDate to) override;
    std::vector<DailyCount> DailyCounts(const QString& serial, QDate from, QDate to) override;
    std::vector<CastrationRecord> Castrations(const QString& serial, QDate from, QDate to) override;
    std::optional<DailyRecord> Daily(const QString& serial, QDate date) override;
    std::vector<ArchivedUnreadable> Unreadable(const QString& serial, QDate from,
                                               QDate to) override;
    std::vector<ArchivedReadOut> ReadOuts(const QString& serial) override;
    QString Farm(const QString& serial) override;
    std::vector<DayNote> Notes(const QString& serial, QDate from, QDate to) override;
    std::vector<DayComplications> Complications(const QString& serial, QDate from,
                                                QDate to) override;
    std::vector<TrainedPerson> Persons() override;
    std::optional<Handover> LastHandover(const QString& serial, const QString& farm) override;
    std::vector<Medicine> Medicines(const QString& farm = QString()) override;
    std::vector<PersonEvent> PersonEvents() override;
    std::vector<FarmReview> Reviews(const QString& farm = QString()) override;
    std::vector<FarmEntry> FarmHistory(const QString& serial) override;
    std::vector<ParamSnapshot> ParamSnapshots(const QString& serial) override;
    std::vector<ParamWrite> ParamWrites(const QString& serial) override;
    std::vector<ParamSnapshot> NewestParamSnapshots() override;

    // ArchiveReplica
    ArchiveOutcome FarmsAfter(const QString& serial, const QString& origin, int64_t after,
                              std::vector<FarmEntry>& farms) override;
    ArchiveOutcome Farms(std::vector<FarmEntry>& farms) override;
    ArchiveOutcome Ends(ExchangeKind kind, std::vector<ExchangeEnd>& ends) override;
    ArchiveOutcome NotesAfter(const QString& serial, const QString& origin, int64_t after,
                              std::vector<NoteEntry>& notes) override;
    ArchiveOutcome ComplicationsAfter(const QString& serial, const QString& origin, int64_t after,
                                      std::vector<ComplicationEntry>& entries) override;
    ArchiveOutcome HandoversAfter(const QString& serial, const QString& origin, int64_t after,
                                  std::vector<HandoverEntry>& handovers) override;
    ArchiveOutcome MedicinesAfter(const QString& farm, const QString& origin, int64_t after,
                                  std::vector<MedicineEntry>& entries) override;
    ArchiveOutcome PersonEventsAfter(const QString& person, const QString& origin, int64_t after,
                                     std::vector<PersonEventEntry>& entries) override;
    ArchiveOutcome ReviewsAfter(const QString& farm, const QString& origin, int64_t after,
                                std::vector<ReviewEntry>& entries) override;
    ArchiveOutcome SnapshotsAfter(const QString& serial, const QString& origin, int64_t after,
                                  std::vector<SnapshotEntry>& snapshots) override;
    ArchiveOutcome WritesAfter(const QString& serial, const QString& origin, int64_t after,
                               std::vector<WriteEntry>& writes) override;

  protected:
    // The store's connection, open when ReadyToRead() says so.
    virtual const QSqlDatabase& Database() const = 0;
    // Whether the store can be read now (opening it where the store opens on demand).
    virtual bool ReadyToRead() = 0;
    // A read that failed: the store keeps the failure for TakeReadFailure().
    virtual void ReadFailed(const sql::Failure& failure) = 0;
    // An origin as others name it, from the origin as the store keeps it, and back.
    virtual QString NamedOrigin(const QString& stored) const { return stored; }
    virtual QString StoredOrigin(const QString& origin) const { return origin; }

    // The dialect's function for the greater of two values: "max" (SQLite), "greatest".
    virtual QString Greatest() const = 0;
    // Opens the store where it is not open, for an exchange or a write.
    virtual ArchiveOutcome OpenToWrite() = 0;
    // A statement that failed, as the store reports it.
    virtual ArchiveOutcome StatementFailed(const QSqlError& error) = 0;
    // How far the store holds each chain of read-outs: serial, origin, sequence and link.
    virtual QString ChainEndsStatement() const = 0;
    // Whether the per-day counts and the machine list grow by a row of what each read-out added
    // (castration_day_counts, machine_counts) rather than by changing their rows in place.
    virtual bool CountsByAdding() const { return false; }
    // The number of an entry of the table whose archive `originColumn` names, as the archive
    // that made it numbered it.
    virtual QString EntryNumber(const QString& originColumn) const = 0;
    // Orders by the time an entry was made, kept as text in `textColumn` (SQLite compares its
    // instant through julianday) or as an instant in `instantColumn` (the server); an entry
    // without a time sorts before the others, and after them with `newestFirst`.
    virtual QString TimeOrder(const QString& textColumn, const QString& instantColumn,
                              bool newestFirst) const = 0;
    // The clock that decides which farm entry stands: the computer's, or the server's.
    virtual bool Now(sql::Failure& failure, QDateTime& now);

    // Runs `statement` once with `values`; a false hands its failure to `failure`.
    template <typename... Values>
    bool Run(sql::Failure& failure, const QString& statement, const Values&... values) {
        sql::Statement run(Database(), statement);
        run.BindAll(values...).Exec();
        return run.Passed(failure);
    }

    // Steps of a merge both stores take alike, inside the caller's transaction; a false hands
    // the statement's failure to `failure`.
    //
    // The keys of the machine's castrations between two date-time keys, and those without a time.
    bool HeldCastrations(sql::Failure& failure, const QString& serial, const QString& earliest,
                         const QString& latest, QSet<QString>& held);
    // Widens the machine's span and adds to its counts, making its row where it has none.
    bool AddToMachine(sql::Failure& failure, const QString& serial, const QString& first,
                      const QString& last, int64_t castrations, int64_t daily);
    // The farm entries of a machine (of every machine for a null serial), in the order taken.
    bool ReadFarmEntries(sql::Failure& failure, const QString& serial,
                         std::vector<FarmEntry>& entries);
    // Takes a farm entry, which then stands: the row's id is this store's order.
    bool InsertFarmEntry(sql::Failure& failure, const FarmEntry& entry);
    // The link of the read-out before `sequence` in the chain the store keeps as `storedOrigin`;
    // the first previous link for a chain's first read-out.
    sql::Failure PreviousLink(const QString& serial, const QString& storedOrigin, int sequence,
                              QByteArray& link);
    // The records of a read-out, from the tables that hold them, in the link's order: those
    // whose rows the condition `where` selects with `key`.
    sql::Failure ReadOutRecords(const QString& where, const QVariantList& key,
                                ReadOutEvidence& evidence);
    // The read-out `ref` of the machine from a row of its link and then its ReadOutColumns.
    static ArchivedReadOut ReadOutRow(const sql::Statement& row, const QString& serial,
                                      const ReadOutRef& ref, int linkColumn);
    // Adds the castrations of `tally` to the machine's day counts, `rowsPerStatement` days an
    // INSERT.
    bool AddCastrationDays(sql::Failure& failure, const QString& serial,
                           const CastrationTally& tally, int rowsPerStatement);

    // The values of a snapshot just stored under `snapshotId`, those the main board answered.
    bool InsertParamValues(sql::Failure& failure, int64_t snapshotId,
                           const ParamSnapshot& snapshot);

    // The snapshots (with their values) and writes the condition `where` selects with `binds`,
    // by machine and in the order they were taken and sent; `numbers`: the number each has in
    // the archive that made it.
    sql::Failure ReadSnapshots(const QString& where, const QVariantList& binds,
                               std::vector<ParamSnapshot>& snapshots,
                               std::vector<int64_t>* numbers = nullptr);
    sql::Failure ReadWrites(const QString& where, const QVariantList& binds,
                            std::vector<ParamWrite>& writes,
                            std::vector<int64_t>* numbers = nullptr);

    // The entries of `table` whose `keyColumn` is `key`, numbered by `origin` after `after`, each
    // decoded from its `columns` by `decode`.
    template <typename Entry, typename Decode>
    ArchiveOutcome KeyedEntriesAfter(const QString& table, const QString& keyColumn,
                                     const QString& columns, const QString& key,
                                     const QString& origin, int64_t after,
                                     std::vector<Entry>& entries, Decode decode);

    // Runs `statement` (bound already) and hands each row to `take`; a failure goes to
    // ReadFailed().
    template <typename Take>
    void ReadRows(sql::Statement& statement, Take&& take) {
        if (!statement.Exec()) {
            ReadFailed(statement.Failed());
            return;
        }
        while (statement.Next()) {
            take(statement);
        }
        if (statement.Failed().Failed()) {
            ReadFailed(statement.Failed());
        }
    }
};

}  // namespace kv4100
