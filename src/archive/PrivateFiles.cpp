/*
 * Creates, tightens and replaces files and folders so that on systems other than Windows only
 * their owner has access. Modes are set explicitly there, while the Windows branches do without
 * them. To replace a file, the new one is created with CreatePrivateFile, filled, passed to
 * SyncFileToDisk and then moved with MoveOverFile; syncing after the move would leave a time in
 * which the name stands for bytes not yet on the disk.
 */
#include "archive/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv4100 {
namespace {

#ifndef Q_OS_WIN
constexpr mode_t OwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t OthersMask = S_IRWXG | S_IRWXO;

// Takes the group's and others' access off one file; true when it had any and has none now.
bool Tighten(const QString& path) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // A journal file that does not exist fails here and counts as nothing to do, as does anything
    // but a regular file.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_mode & OthersMask) == 0) {
        return false;
    }
    // The last mask drops the file type bits that st_mode also carries, and the owner's bits stay
    // as they were: 0100644 becomes 0600.
    return ::chmod(name.constData(), st.st_mode & ~OthersMask & 07777) == 0;
}
#endif

}  // namespace

bool MakePrivateFolder(const QString& folder) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    QStringList missing;
    // Climbs until a folder exists, putting parents in front, because mkdir makes one level at a
    // time. At the root the parent is the path itself, which ends the loop. Folders that existed
    // before keep their mode.
    for (QString at = absolute; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at) {
            break;
        }
        at = parent;
    }
    for (const QString& path : missing) {
        if (!QDir().mkdir(path)) {
            return QFileInfo(path).isDir();  // made by another program meanwhile
        }
#ifndef Q_OS_WIN
        ::chmod(QFile::encodeName(path).constData(), S_IRWXU);
#endif
    }
    return QFileInfo(absolute).isDir();
}

bool CreatePrivateFile(const QString& path) {
#ifdef Q_OS_WIN
    QFile file(path);
    return !file.exists() && file.open(QIODevice::NewOnly);
#else
    // O_EXCL makes the test for an existing file and the creation one step, and passing the mode
    // here means the file is at no time open to others.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, OwnerOnly);
    if (fd < 0) {
        return false;
    }
    // The process's umask may take more away, never less; the mode is set as meant.
    ::fchmod(fd, OwnerOnly);
    ::close(fd);
    return true;
#endif
}

QString TightenArchiveFile(const QString& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return QString();
#else
    bool tightened = false;
    for (const QString& file : ArchiveFileSet(path)) {
        // Tighten comes first in the expression; the other way round, the first success would
        // short-circuit and leave the remaining files as they are.
        tightened = Tighten(file) || tightened;
    }
    if (!tightened) {
        return QString();
    }
    return QCoreApplication::translate("PrivateFiles",
                                       "Das Archiv %1 war auch für andere Benutzer dieses Rechners "
                                       "lesbar; jetzt liest es nur noch sein Besitzer (Modus 600).")
        .arg(QDir::toNativeSeparators(path));
#endif
}

QStringList ArchiveFileSet(const QString& archivePath) {
    // The suffixes follow the full file name, so "a.db" gives "a.db-wal". The first two belong to
    // SQLite's write-ahead log, the last to its rollback journal.
    return {archivePath, archivePath + QStringLiteral("-wal"), archivePath + QStringLiteral("-shm"),
            archivePath + QStringLiteral("-journal")};
}

bool MoveOverFile(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    // The converted paths are temporaries that live until the call returns, so the pointers stay
    // valid for it.
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

void SyncFileToDisk(const QString& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
#else
    // A descriptor opened for reading is enough for fsync, which covers data written earlier
    // through other descriptors too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

}  // namespace kv4100
