#pragma once

#include <QSqlDatabase>

#include "archive/ArchiveStore.h"

namespace kv4100 {

// The archive in one SQLite file through Qt's QSQLITE driver: write-ahead journal, so that the
// archive page reads while a merge writes; the schema version in user_version.
class SqliteArchive final : public ArchiveStore {
  public:
    static constexpr int SchemaVersion = 1;

    explicit SqliteArchive(QString path);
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
    bool Migrate(int fromVersion, QString& nativeCode, QString& detail);

    QString path_;
    QString connection_;
    QSqlDatabase db_;
    bool open_ = false;
    bool readOnly_ = false;
};

}  // namespace kv4100
