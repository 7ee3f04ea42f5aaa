/*
 * Backs up an archive by copying it to a temporary file beside the target, checking that copy and
 * only then moving it into place. BackupArchive leads the way: it refuses unsuitable paths, lets
 * PendingArchiveFile create the temporary file, copies the source into it and ends with
 * CheckAndPlace. Until the move succeeds the target is left as it was, and the pending file's
 * destructor removes what was written. Failures come back as outcomes with a translated message.
 * Separately, NoteBackup and LastBackup keep the time and file of the last backup in the settings,
 * under a key derived from the archive's path.
 */
#include "archive/ArchiveBackup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryFile>

#include "archive/ArchiveFiles.h"
#include "archive/ChainCheck.h"
#include "archive/PrivateFiles.h"
#include "archive/SqliteArchive.h"
#include "archive/SqliteFile.h"

namespace kv4100 {
namespace {

// Gives the free functions here a tr() with the translation context "ArchiveBackup"; changing that
// name would detach the existing translations.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(ArchiveBackup)
};

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Sums the castrations over all machines and words the singular separately. Two machines with 1200
// and 34 castrations give "2 Geräte, 1.234 Kastrationen" under a German locale.
QString Holdings(const std::vector<ArchivedMachine>& machines) {
    int64_t castrations = 0;
    for (const ArchivedMachine& m : machines) {
        castrations += m.castrations;
    }
    const QLocale locale;
    const QString devices =
        machines.size() == 1
            ? Text::tr("1 Gerät")
            : Text::tr("%1 Geräte").arg(locale.toString(qlonglong(machines.size())));
    const QString records =
        castrations == 1 ? Text::tr("1 Kastration")
                         : Text::tr("%1 Kastrationen").arg(locale.toString(qlonglong(castrations)));
    return devices + QStringLiteral(", ") + records;
}

QString SettingsKey(const QString& archivePath) {
    const QFileInfo info(archivePath);
    // The canonical path makes a symbolic link and its target share one key. It is empty for a
    // file that does not exist, hence the absolute path as fallback.
    const QString where = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(where.toUtf8(), QCryptographicHash::Sha256);
    // The first 16 hex digits, 8 bytes of the hash, form the key. Hex keeps the path's slashes out
    // of it, which QSettings would read as nested groups.
    return QStringLiteral("archiveBackups/") + QString::fromLatin1(hash.toHex().left(16));
}

}  // namespace

// The temporary file is made in the target's own folder, so a folder that is missing or takes no
// new file shows before any copying, and the final move stays within one folder. On failure path_
// stays empty and failure_ says why; callers must check Failure() before using Path().
PendingArchiveFile::PendingArchiveFile(Kind kind, QString target)
    : kind_(kind), target_(std::move(target)) {
    QTemporaryFile file(
        QFileInfo(target_).absoluteDir().filePath(QStringLiteral(".kv4100-XXXXXX")));
    // The file must outlive this local object; from here on the destructor of PendingArchiveFile
    // is responsible for it.
    file.setAutoRemove(false);
    if (file.open()) {
        path_ = file.fileName();
        file.close();
        // QTemporaryFile makes it its user's only already; said once more for every platform's
        // umask.
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        return;
    }
    const QString folder = QFileInfo(target_).absolutePath();
    failure_ = Failed(QFileInfo(folder).isDir()
                          ? Text::tr("Der Ordner %1 nimmt keine neue Datei an.").arg(Native(folder))
                          : Text::tr("Den Ordner %1 gibt es nicht.").arg(Native(folder)));
}

// Removes the whole set of files belonging to the temporary archive, unless none was created or it
// has been placed at the target.
PendingArchiveFile::~PendingArchiveFile() {
    if (path_.isEmpty() || placed_) {
        return;
    }
    for (const QString& file : ArchiveFileSet(path_)) {
        QFile::remove(file);
    }
}

QString PendingArchiveFile::Subject() const {
    return kind_ == Kind::Backup
               ? Text::tr("Die Sicherung %1 ist nicht geschrieben").arg(Native(target_))
               : Text::tr("Der Export %1 ist nicht geschrieben").arg(Native(target_));
}

ArchiveFileOutcome PendingArchiveFile::Failed(const QString& why) const {
    return {false, Subject() + QStringLiteral(": ") + why, {}};
}

// Takes the error from the connection that did the copying. Known causes get a message of their
// own, any other the database's text.
ArchiveFileOutcome PendingArchiveFile::WriteFailed(const SqliteFile& writer) const {
    switch (ProblemOf(writer.Error())) {
        case SqliteProblem::Full:
            return Failed(Text::tr("Auf dem Datenträger ist kein Platz mehr."));
        case SqliteProblem::CannotOpen:
        case SqliteProblem::ReadOnly:
            return Failed(Text::tr("Die Datei kann dort nicht geschrieben werden."));
        default:
            return Failed(writer.Error().text());
    }
}

// Checks pages and indexes first, then the evidence chains, and moves the file only if both hold.
// Each check has its own block so that its connection is closed before the file is moved; Windows,
// for one, may refuse to move a file still open. The done callback words the success message and
// runs only after the move.
ArchiveFileOutcome PendingArchiveFile::CheckAndPlace(
    const std::function<QString(const QString& holds)>& done) {
    {
        SqliteFile file(path_, SqliteFile::Access::Read);
        if (const QString problem = file.IntegrityProblem(); !problem.isEmpty()) {
            ArchiveFileOutcome failed =
                Failed(Text::tr("Die Kopie besteht die Prüfung ihrer Seiten und Indizes nicht."));
            failed.details << problem;
            return failed;
        }
    }
    QString holds;
    {
        SqliteArchive copy(path_, SqliteArchive::DefaultBusyTimeout, SqliteArchive::Use::LookOnly);
        if (const ArchiveOutcome opened = copy.Open(); !opened.ok) {
            return Failed(opened.message);
        }
        if (const QStringList broken = BrokenChainLines(copy); !broken.isEmpty()) {
            ArchiveFileOutcome failed =
                Failed(Text::tr("In der Kopie ist eine Beweiskette nicht intakt."));
            failed.details = broken;
            return failed;
        }
        // Counted from the copy, so the success message tells what the backup holds rather than
        // what the source held.
        holds = Holdings(copy.Machines());
    }
    // Flushed before the move, so that the target's name does not come to stand for contents not
    // yet on the disk.
    SyncFileToDisk(path_);
    if (!MoveOverFile(path_, target_)) {
        return Failed(Text::tr("Die Datei kann dort nicht an ihren Platz gelegt werden."));
    }
    // From here the destructor leaves the file alone.
    placed_ = true;
    return {true, done(holds), {}};
}

// Collects the report lines of the chains that are not intact; an empty list means no chain was
// found broken.
QStringList BrokenChainLines(ArchiveStore& store) {
    QStringList lines;
    for (const ChainCheck& check : CheckChains(store)) {
        if (!check.Intact()) {
            lines << ChainCheckLines(check, [](const QDateTime& t) {
                return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            });
        }
    }
    return lines;
}

std::optional<ArchiveFileOutcome> RefuseArchiveAsTarget(const QString& target,
                                                        const QString& archivePath) {
    if (!NamesArchiveFile(target, archivePath)) {
        return std::nullopt;
    }
    return ArchiveFileOutcome{false, ArchiveFileRefusedMessage(target, archivePath), {}, true};
}

// The refusals come before the pending file is created, so a missing archive or a target that
// names the archive leaves nothing behind in the target's folder.
ArchiveFileOutcome BackupArchive(const QString& archivePath, const QString& target,
                                 std::chrono::milliseconds busyTimeout) {
    if (!QFileInfo::exists(archivePath)) {
        return {false, Text::tr("Das Archiv %1 gibt es nicht.").arg(Native(archivePath)), {}, true};
    }
    if (auto refused = RefuseArchiveAsTarget(target, archivePath)) {
        return *refused;
    }
    PendingArchiveFile pending(PendingArchiveFile::Kind::Backup, target);
    if (pending.Failure()) {
        return *pending.Failure();
    }
    {
        // Reading is all the copy does; a file only its owner may write is copied all the same.
        const QFileInfo archive(archivePath);
        SqliteFile source(
            archivePath,
            archive.isWritable() ? SqliteFile::Access::Write : SqliteFile::Access::Read,
            busyTimeout);
        if (!source.IsOpen()) {
            return {false,
                    Text::tr("Das Archiv %1 kann nicht gelesen werden: %2")
                        .arg(Native(archivePath), source.Error().text()),
                    {}};
        }
        // A lock held by another program is told apart from trouble with writing, since waiting
        // may help there. Either way the return lets pending remove the partial copy.
        if (!source.CopyInto(pending.Path())) {
            return ProblemOf(source.Error()) == SqliteProblem::Busy
                       ? ArchiveFileOutcome{false,
                                            Text::tr("Das Archiv %1 ist von einem anderen "
                                                     "Programm gesperrt.")
                                                .arg(Native(archivePath)),
                                            {}}
                       : pending.WriteFailed(source);
        }
    }
    return pending.CheckAndPlace([&](const QString& holds) {
        return Text::tr("Archiv gesichert in %1 (%2); die Kopie ist geprüft.")
            .arg(Native(target), holds);
    });
}

// The time is stored as ISO text without milliseconds: 12:30:45.678 is read back as 12:30:45.
// sync() writes the note out at once instead of leaving it to QSettings' own timing.
void NoteBackup(QSettings& settings, const QString& archivePath, const BackupNote& note) {
    const QString key = SettingsKey(archivePath);
    settings.setValue(key + QStringLiteral("/when"), note.when.toString(Qt::ISODate));
    settings.setValue(key + QStringLiteral("/file"), note.file);
    settings.sync();
}

std::optional<BackupNote> LastBackup(QSettings& settings, const QString& archivePath) {
    const QString key = SettingsKey(archivePath);
    const QDateTime when = QDateTime::fromString(
        settings.value(key + QStringLiteral("/when")).toString(), Qt::ISODate);
    // A missing entry reads as an empty string and so as an invalid time, which means no backup is
    // noted for this archive. An unreadable time counts the same.
    if (!when.isValid()) {
        return std::nullopt;
    }
    return BackupNote{when, settings.value(key + QStringLiteral("/file")).toString()};
}

}  // namespace kv4100
