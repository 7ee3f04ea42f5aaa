#pragma once

#include <QString>

namespace kv4100 {

// The archive names farms, persons and their certificates: on Linux its file, the journal files
// SQLite keeps beside it, its backups and exports are readable by their user only (mode 600),
// as ~/.pgpass and SSH keys are, and a folder the tool makes for it by that user only (700).
// SQLite gives its -wal and -shm files the mode of the archive file. On Windows the user's
// application data folder is the user's own already; there these do nothing beyond creating.

// Makes the folder and any missing folder above it; each one made here is the user's only.
bool MakePrivateFolder(const QString& folder);
// Creates `path` as an empty file only its user reads; false when it exists already or cannot be
// made.
bool CreatePrivateFile(const QString& path);
// Takes the access of the group and of others off the archive file and the journal files beside
// it. The sentence for the Log when it took any, empty when the file was private already or
// cannot be changed by this user.
QString TightenArchiveFile(const QString& path);

// The archive file and the journal files SQLite keeps beside it.
QStringList ArchiveFileSet(const QString& archivePath);

// Puts `from` in the place of `to` in one step, replacing a file there: whoever reads `to`
// finds the old file or the new one, never a part. Both must be on one file system.
bool MoveOverFile(const QString& from, const QString& to);
// Asks the system to put the file's bytes on the disk before it is put in place.
void SyncFileToDisk(const QString& path);

}  // namespace kv4100
