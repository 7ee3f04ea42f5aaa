#pragma once

#include <QString>

#include "archive/ArchiveBackup.h"
#include "archive/ExportSelection.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {

// Writes the archive file for a farm owner: the machines asked for with their read-outs and
// chains, records, notes ("Bemerkungen / Komplikationen"), farm and handovers, taken from
// `source` through the exchange of the server's sync into a new archive file at `target`. Every
// chain in it verifies (see ExportSelection.h for what a period takes). The file is checked as a
// backup is, and put in place only then; it is one file, read without companion files.
ArchiveFileOutcome ExportArchive(SqliteArchive& source, const ExportRequest& request,
                                 const QString& target);

}  // namespace kv4100
