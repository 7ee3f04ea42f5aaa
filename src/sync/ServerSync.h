#pragma once

#include <QString>
#include <optional>

#include "archive/SqliteArchive.h"
#include "server/ServerAddress.h"
#include "sync/ArchiveSync.h"

class QSettings;

namespace kv4100 {

// The environment variable and the setting that name the practice's archive server; the
// variable wins, so that a script can point one run elsewhere.
inline constexpr char ArchiveServerVariable[] = "KV4100_ARCHIVE_SERVER";
inline constexpr char ArchiveServerSetting[] = "archive/server";

// The server's URI as configured: KV4100_ARCHIVE_SERVER, otherwise the setting (`settings` may
// be nothing); empty for none.
QString ConfiguredServerUri(const QSettings* settings);

// One exchange as the tool runs it: the server opened under the laptop archive's origin, then
// both compared. A server that cannot be opened leaves the laptop's count of what waits; the
// report's problem says why the server could not be used. `progress` hears 0 of 0 once the
// server is open, then every step of the exchange. Afterwards what the server holds of the
// laptop's read-outs is compared with them (mended first with `repair`).
SyncReport SyncWithServer(const ServerAddress& address, SqliteArchive& local, bool allMachines,
                          const ArchiveSync::Progress& progress = {}, bool repair = false);

// What the status line and the Log page say after an exchange: "Archiv-Server: verbunden,
// nichts ausstehend", "Archiv-Server nicht erreichbar: 3 Auslesungen warten (den Rechner
// archiv.praxis gibt es im Netz nicht)", "Archiv-Server nicht abgeglichen: 1 Auslesung wartet
// (falsches Kennwort für anna)".
QString SyncStatusText(const SyncReport& report, const ServerAddress& address);

}  // namespace kv4100
