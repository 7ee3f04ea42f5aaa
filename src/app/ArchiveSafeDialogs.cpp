/*
 * Checks a path after the wrapped dialog has returned it, so callers need to handle only a path or
 * nullopt.
 */
#include "app/ArchiveSafeDialogs.h"

#include "archive/ArchiveFiles.h"

namespace kv4100 {

std::optional<QString> ArchiveSafeDialogs::AskFile(FileDialog which, const QString& suggestedName) {
    std::optional<QString> path = dialogs_.AskFile(which, suggestedName);
    if (!path || which == FileDialog::OpenParam) {
        return path;
    }
    // Asked anew at each choice; an unset function counts as no archive.
    const QString archive = archivePath_ ? archivePath_() : QString();
    if (NamesArchiveFile(*path, archive)) {
        dialogs_.ShowError(ArchiveFileRefusedMessage(*path, archive));
        return std::nullopt;
    }
    return path;
}

}  // namespace kv4100
