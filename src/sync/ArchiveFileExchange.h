#pragma once

#include "archive/ArchiveReplica.h"
#include "sync/ArchiveSync.h"

namespace kv4100 {

// Takes into `into` what `from` holds and `into` lacks, through the exchange the server's sync
// runs (each read-out with its records in one step, each chain with its origin, notes and
// handovers by their numbers), for every machine; `from` is only read, and nothing is noted as
// held by a server. Run again it takes nothing.
SyncReport TakeIn(ArchiveReplica& into, ArchiveReplica& from,
                  const ArchiveSync::Progress& progress = {});

}  // namespace kv4100
