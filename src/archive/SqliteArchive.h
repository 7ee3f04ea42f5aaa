#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <chrono>

#include "archive/ArchiveStore.h"

namespace kv4100 {

// The archive in one SQLite file through Qt's QSQLITE driver: write-ahead journal, so that the
// archive page reads while a merge writes; the schema version in user_version.
class SqliteArchive final : public ArchiveStore {
  public:
    static constexpr int SchemaVersion = 1;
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
                                    const std::vector<CastrationRecord>& records) override;
    ArchiveOutcome MergeDaily(const QString& serial,
                              const std::vector<DailyRecord>& records) override;
    std::vector<ArchivedMachine> Machines() override;
    std::vector<ArchivedDay> DayCounts(const QString& serial, QDate from, QDate to) override;
    std::vector<CastrationRecord> Castrations(const QString& serial, QDate from, QDate to) override;
    std::optional<DailyRecord> Daily(const QString& serial, QDate date) override;

  private:
    ArchiveOutcome Fail(const QString& nativeCode, const QString& detail);
    ArchiveOutcome Fail(const QSqlError& error);
    bool Migrate(QString& nativeCode, QString& detail);
    // Every write transaction starts as a writer: one that started as a reader and wanted to
    // write later would be refused at once while another program writes, without waiting.
    QSqlError BeginWrite();
    // The commit's own error, with its result code (QSqlDatabase::commit() drops it).
    QSqlError Commit();

    QString path_;
    std::chrono::milliseconds busyTimeout_;
    QString connection_;
    QSqlDatabase db_;
    bool open_ = false;
    bool readOnly_ = false;
};

}  // namespace kv4100
