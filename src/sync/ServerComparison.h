#pragma once

#include <QStringList>

#include "archive/ArchiveOutcome.h"

namespace kv4100 {

class PgArchive;
class SqliteArchive;

// Compares what the server holds of every read-out the laptop's archive holds with the laptop's
// own records: their number and digest per log. Each difference is one sentence in
// `differences` ("Gerät 41007, Auslesung Nr. 3: 5 Kastrationen fehlen dort"). With `repair` a
// read-out that differs is mended first (what the server lacks is sent again, nothing it holds
// is overwritten) and only what still differs afterwards is named.
ArchiveOutcome CompareWithServer(SqliteArchive& local, PgArchive& server, bool repair,
                                 QStringList& differences);

}  // namespace kv4100
