#pragma once

#include <QString>

namespace kv4100 {

// Whether writing a file to `path` would write over the archive at `archivePath` or one of the
// files SQLite keeps beside it (its write-ahead log "-wal", its index "-shm", a rollback
// "-journal"), under any name: the same path, a symbolic link to it, another hard link.
bool NamesArchiveFile(const QString& path, const QString& archivePath);

// "Die Datei … gehört zum Archiv … und wird nicht überschrieben."
QString ArchiveFileRefusedMessage(const QString& path, const QString& archivePath);

}  // namespace kv4100
