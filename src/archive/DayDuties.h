#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "archive/ArchiveDays.h"
#include "archive/ReadOut.h"

namespace kv4100 {

// What the trained person still owes for a working day with castrations: the day's complications
// entry, and the machine's read-out on that same day.
enum class MissingDuty { Complications, ReadOut };

// The key as the command line's JSON names it: "complications", "readout".
QString MissingDutyKey(MissingDuty duty);
// As a person reads it: "Komplikationen", "Auslesung am Tag".
QString MissingDutyName(MissingDuty duty);

// A day with castrations whose duty is open ("offen").
struct OpenDay {
    QDate date;
    int castrations = 0;
    std::vector<MissingDuty> missing;
};

// The open days among `days` (in date order, as ArchiveDays gives them): each day with
// castrations that has no complications entry, or on whose date no read-out of the machine was
// made. `readOuts` are the machine's read-outs in any order; the upgrade's read-out of an old
// archive was made by nobody on a working day and counts for none.
std::vector<OpenDay> OpenDays(const std::vector<ArchivedDay>& days,
                              const std::vector<ArchivedReadOut>& readOuts);

// The day a finished download offers to document, with its castrations as the archive counts
// them.
struct DayToDocument {
    QDate date;
    int castrations = 0;
};
// Among the days a download brought (`days`, in date order, with their archived counts): today
// when it had castrations, as new ones may have come since an entry; otherwise the newest day with
// castrations that has no entry among `entered` (the days' standing entries). Nothing when every
// day is documented.
std::optional<DayToDocument> DayToOffer(const std::vector<CastrationDay>& days,
                                        const std::vector<DayComplications>& entered, QDate today);

}  // namespace kv4100
