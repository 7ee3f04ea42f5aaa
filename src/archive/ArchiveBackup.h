#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class QSettings;

namespace kv4100 {

class ArchiveStore;
class SqliteFile;

// What writing an archive file (a backup, an export for a farm) did: done, or why not, in one
// sentence that names the file; under it what the check of the copy found, a line each.
struct ArchiveFileOutcome {
    bool ok = true;
    QString message;
    QStringList details;
    // Nothing was written: what was asked for names no file to write (the archive itself, an
    // archive that is not there, no machine).
    bool notAsked = false;
};

// An archive file as it is written: a temporary file of its user's only beside its place, put in
// its place once it has checked out, in one step, so that a file there before stays as it was
// until then and a failed write leaves nothing behind.
class PendingArchiveFile {
  public:
    enum class Kind { Backup, Export };

    PendingArchiveFile(Kind kind, QString target);
    ~PendingArchiveFile();
    PendingArchiveFile(const PendingArchiveFile&) = delete;
    PendingArchiveFile& operator=(const PendingArchiveFile&) = delete;

    // The temporary file, empty and private; failed when the folder takes no new file.
    const QString& Path() const { return path_; }
    std::optional<ArchiveFileOutcome> Failure() const { return failure_; }

    // The outcome of a write into Path() that failed, with SQLite's reason.
    ArchiveFileOutcome WriteFailed(const SqliteFile& writer) const;
    ArchiveFileOutcome Failed(const QString& why) const;
    // Checks the written file (SQLite's check of every page and index, then every machine's
    // chains), and puts it in its place. `done` is the sentence of success, given what the file
    // holds ("2 Geräte, 4.150 Kastrationen").
    ArchiveFileOutcome CheckAndPlace(const std::function<QString(const QString& holds)>& done);

  private:
    QString Subject() const;

    Kind kind_;
    QString target_;
    QString path_;
    std::optional<ArchiveFileOutcome> failure_;
    bool placed_ = false;
};

// What the check of every machine's chains found in an archive file, the lines `archive verify`
// prints for each machine whose chains are not intact; empty when all are.
QStringList BrokenChainLines(ArchiveStore& store);

// The outcome when `target` is the archive itself or one of its journal files: the archive would
// be overwritten by its own copy.
std::optional<ArchiveFileOutcome> RefuseArchiveAsTarget(const QString& target,
                                                        const QString& archivePath);

// A copy of the archive at `archivePath` in `target`, made while other programs may merge into
// the archive: SQLite's copy of what is committed, checked before it takes the place of an
// earlier file there.
ArchiveFileOutcome BackupArchive(const QString& archivePath, const QString& target,
                                 std::chrono::milliseconds busyTimeout);

// The last backup of an archive, as the window and kv4100-cli note it in the user's settings.
struct BackupNote {
    QDateTime when;
    QString file;
};
void NoteBackup(QSettings& settings, const QString& archivePath, const BackupNote& note);
std::optional<BackupNote> LastBackup(QSettings& settings, const QString& archivePath);

}  // namespace kv4100
