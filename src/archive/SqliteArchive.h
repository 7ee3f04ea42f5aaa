#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <chrono>

#include "archive/ArchiveStore.h"

class QSqlQuery;

namespace kv4100 {

// The archive in one SQLite file through Qt's QSQLITE driver: write-ahead journal, so that the
// archive page reads while a merge writes; the schema version in user_version.
class SqliteArchive final : public ArchiveStore {
  public:
    static constexpr int SchemaVersion = 3;
    // How long a merge waits for another program's merge to end before it gives up. Merges take
    // milliseconds; several downloads into one archive at once wait for one another in turn.
    static constexpr std::chrono::milliseconds DefaultBusyTimeout{10000};

    explicit SqliteArchive(QString path,
                           std::chrono::milliseconds busyTimeout = DefaultBusyTimeout);
    ~SqliteArchive() override;
    SqliteArchive(const SqliteArchive&) = delete;
    SqliteArchive& operator=(const SqliteArchive&) = delete;

    QString Location() const override { return path_; }
    ArchiveOutcome Open() override;
    bool IsOpen() const override { return open_; }
    ArchiveOutcome MergeCastrations(const QString& serial,
                                    const std::vector<CastrationRecord>& records,
                                    const ReadOut& origin) override;
    ArchiveOutcome MergeDaily(const QString& serial, const std::vector<DailyRecord>& records,
                              const ReadOut& origin) override;
    std::vector<ArchivedMachine> Machines() override;
    std::vector<CastrationDay> CastrationDays(const QString& serial, QDate from, QDate to) override;
    std::vector<DailyCount> DailyCounts(const QString& serial, QDate from, QDate to) override;
    std::vector<CastrationRecord> Castrations(const QString& serial, QDate from, QDate to) override;
    std::optional<DailyRecord> Daily(const QString& serial, QDate date) override;
    std::vector<ArchivedReadOut> ReadOuts(const QString& serial) override;
    std::vector<int> ReadOutsOfPeriod(const QString& serial, QDate from, QDate to) override;
    ArchiveOutcome ReadEvidence(const QString& serial, EvidenceSink& sink) override;
    ArchiveOutcome AddNote(const QString& serial, const DayNote& note) override;
    std::vector<DayNote> Notes(const QString& serial, QDate from, QDate to) override;
    QString Farm(const QString& serial) override;
    ArchiveOutcome SetFarm(const QString& serial, const QString& farm) override;
    ArchiveOutcome AddHandover(const Handover& handover) override;
    std::optional<Handover> LastHandover(const QString& serial, const QString& farm) override;
    ArchiveOutcome AddParamSnapshot(const ParamSnapshot& snapshot) override;
    ArchiveOutcome AddParamWrite(const ParamWrite& write) override;
    std::vector<ParamSnapshot> ParamSnapshots(const QString& serial) override;
    std::vector<ParamWrite> ParamWrites(const QString& serial) override;
    std::vector<ParamSnapshot> NewestParamSnapshots() override;

  private:
    ArchiveOutcome Fail(const QString& nativeCode, const QString& detail);
    ArchiveOutcome Fail(const QSqlQuery& query);
    ArchiveOutcome EnsureOpen();
    ArchiveOutcome Fail(const QSqlError& error);
    bool Migrate(QString& nativeCode, QString& detail);
    // Every write transaction starts as a writer: one that started as a reader and wanted to
    // write later would be refused at once while another program writes, without waiting.
    QSqlError BeginWrite();
    // The commit's own error, with its result code (QSqlDatabase::commit() drops it).
    QSqlError Commit();
    // The step from `version` to the next, inside the migration's transaction.
    bool StepUpFrom(int version, QSqlQuery& query);
    bool CreateVersion1(QSqlQuery& query);
    bool UpgradeToVersion2(QSqlQuery& query);
    bool UpgradeToVersion3(QSqlQuery& query);
    // The snapshots whose ids the statement `ids` selects with `binds`, by serial number and in
    // the order they were stored, with their values.
    std::vector<ParamSnapshot> ReadSnapshots(const QString& ids, const QStringList& binds);
    bool StreamEvidence(const QString& serial, EvidenceSink& sink, QSqlQuery& query);
    // The newest read-out's sequence number and link; 0 and the first previous link for none.
    bool ChainEnd(QSqlQuery& query, const QString& serial, int& sequence, QByteArray& link);
    bool InsertReadOut(QSqlQuery& query, const QString& serial, int sequence,
                       const ReadOut& readOut, const QByteArray& link);
    bool AddToMachine(QSqlQuery& query, const QString& serial, const QString& first,
                      const QString& last, int castrations, int daily);

    QString path_;
    std::chrono::milliseconds busyTimeout_;
    QString connection_;
    QSqlDatabase db_;
    bool open_ = false;
    bool readOnly_ = false;
};

}  // namespace kv4100
