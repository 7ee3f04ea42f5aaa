#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kv4100 {

// What the desktop shell is handed to open a document with its registered program.
struct ShellOpenRequest {
    QString file;              // the path or file URL, quoted where the shell needs it
    QString workingDirectory;  // empty when the path names no existing folder
};

using DirectoryExists = std::function<bool(const QString& directory)>;

// The folder part of a path as the Windows shell expects it: C:\Daten\x.htm gives C:\Daten,
// C:\x.htm keeps its root C:\, D:x.htm gives D: and a bare name gives an empty text.
QString DirectoryPartOf(const QString& path);

// A file URL with a blank is only understood by the shell between double quotes; plain paths
// with blanks are passed as they are.
QString QuoteForShell(const QString& text);

// The request for a path, or nothing for an empty path. The working directory is left empty
// when it would be the whole path or does not name an existing folder.
std::optional<ShellOpenRequest> PrepareShellOpen(const QString& path,
                                                 const DirectoryExists& directoryExists);

// Hands a file or file URL to the desktop's default program; true when the desktop accepted it.
bool ShellOpenDocument(const QString& path);

}  // namespace kv4100
