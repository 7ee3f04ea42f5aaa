#include "archive/ArchiveFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace kv4100 {
namespace {

// The file a path names, as far as it can be told before it exists: the real path of an
// existing file (links resolved), else the real path of its folder and its name.
QString RealPath(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) {
        return info.canonicalFilePath();
    }
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool SameFile(const QString& a, const QString& b) {
#ifdef Q_OS_UNIX
    struct stat sa;
    struct stat sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
#endif
    const QString ra = RealPath(a);
#ifdef Q_OS_WIN
    return ra.compare(RealPath(b), Qt::CaseInsensitive) == 0;
#else
    return ra == RealPath(b);
#endif
}

}  // namespace

bool NamesArchiveFile(const QString& path, const QString& archivePath) {
    if (path.isEmpty() || archivePath.isEmpty()) {
        return false;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (SameFile(path, archivePath + QLatin1String(suffix))) {
            return true;
        }
    }
    return false;
}

QString ArchiveFileRefusedMessage(const QString& path, const QString& archivePath) {
    return QCoreApplication::translate("ArchiveFiles",
                                       "Die Datei %1 gehört zum Archiv %2 und wird nicht "
                                       "überschrieben.")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(archivePath));
}

}  // namespace kv4100
