#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv4100 {

// The tool's text files: UTF-8 without byte-order mark, CR LF after every line, the last too.
QByteArray JoinTextLines(const QStringList& lines);

// Writes through a temporary file, so a failed write leaves an existing file as it was; where
// the folder allows no new file, writes the existing file in place. A path that is no file (a
// device, a pipe) is written to directly: there is nothing to replace.
// On failure *error (if given) holds a sentence in the installed language naming the file.
bool SaveTextFile(const QString& path, const QStringList& lines, QString* error);
// The same for any bytes.
bool SaveFileBytes(const QString& path, const QByteArray& bytes, QString* error);

// Whether SaveTextFile can put a file at `path`, asked before long work: an existing file opens
// for writing (and stays as it is), or its folder takes a new file. The write itself may still
// fail (a full disk) and says so then.
bool CanSaveTextFile(const QString& path);

// The whole file as UTF-8 text; a byte-order mark stays in the text as U+FEFF.
std::optional<QString> ReadTextFile(const QString& path, QString* error);

// Lines ended by CR LF, LF or CR; a final line break makes no extra empty line.
QStringList SplitTextLines(const QString& text);

QString CannotReadMessage(const QString& path);
QString CannotWriteMessage(const QString& path);

}  // namespace kv4100
