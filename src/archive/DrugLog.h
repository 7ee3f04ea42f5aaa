#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>
#include <vector>

#include "archive/ArchiveDays.h"
#include "archive/FarmDuties.h"
#include "archive/FarmEntries.h"

namespace kv4100 {

// The farm a machine was at on `day`, from its farm entries in the order the store took them:
// the one that stood at the day's end (local time); for days before its first entry, the first,
// as a machine is entered for a farm after it came there. Empty without entries.
QString FarmOnDay(const std::vector<FarmEntry>& entries, QDate day);

// One line of the drug log: a medicine used on a day with castrations.
struct DrugLogLine {
    QDate date;
    QString farm;
    int piglets = 0;
    Medicine medicine;
    QString quantity;     // dose × piglets; empty where no dose is kept
    QDate withdrawalEnd;  // the day the withdrawal period ends; invalid when it is not kept
    QString person;       // from the day's complications entry
    QString certificate;
};

// The lines of the days with castrations (`days`, in date order, as ArchiveDays gives them
// with their complications entries), one per medicine that stood for the farm the machine was
// at that day; a day at no farm or at a farm without medicines has no line. `onlyFarm`: that
// farm's days only; it also names the farm of a machine never entered for one.
std::vector<DrugLogLine> BuildDrugLog(const std::vector<ArchivedDay>& days,
                                      const std::vector<FarmEntry>& farms,
                                      const std::vector<Medicine>& medicines,
                                      const std::optional<QString>& onlyFarm,
                                      const QLocale& locale);

}  // namespace kv4100
