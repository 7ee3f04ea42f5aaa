#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

namespace kv4100 {

// A connection of its own to an SQLite file, for what the archive store does not do itself:
// copying the whole file, reading its schema version before it is opened as an archive. The
// connection goes with the object.
class SqliteFile {
  public:
    enum class Access { Read, Write };

    SqliteFile(const QString& path, Access access,
               std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(10000));
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool IsOpen() const { return db_.isOpen(); }
    // Why the last statement (or the open) failed; SQLite's result code in nativeErrorCode().
    QSqlError Error() const { return error_; }

    // The schema version the file's header carries; nothing when it is no SQLite database.
    std::optional<int> SchemaVersion();
    // A consistent copy of the file as it is now into `target`, which must not exist or be empty:
    // the file's committed state, also while other programs write it.
    bool CopyInto(const QString& target);
    // SQLite's own check of every page and index: empty when it found nothing, else its first
    // finding (or why it could not check).
    QString IntegrityProblem();
    // The journal back to one beside the file only while it is written, so that the finished
    // file is read alone, without companion files.
    bool KeepJournalOnlyWhileWriting();

  private:
    bool Exec(const QString& sql, const QVariant& bind = {});

    QString connection_;
    QSqlDatabase db_;
    QSqlError error_;
};

// A failed statement's SQLite result code: full disk, file that cannot be opened, ….
enum class SqliteProblem { Other, Full, CannotOpen, Busy, NotADatabase, ReadOnly };
SqliteProblem ProblemOf(const QSqlError& error);

}  // namespace kv4100
