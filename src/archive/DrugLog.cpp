/*
 * Joins a machine's days with its farm entries and the medicines into drug log lines. BuildDrugLog
 * goes through the days in the order given, asks FarmOnDay where the machine was and adds a line
 * for each medicine that MedicinesOnDay returns, so the log keeps the order of the days.
 */
#include "archive/DrugLog.h"

#include "archive/MedicineRules.h"

namespace kv4100 {

QString FarmOnDay(const std::vector<FarmEntry>& entries, QDate day) {
    if (entries.empty()) {
        return QString();
    }
    // The next local midnight in UTC, as an exclusive bound: with local time one hour ahead of
    // UTC, 7 March ends at 23:00 UTC, and an entry of exactly that moment counts from 8 March on.
    const QDateTime dayEnd = QDateTime(day.addDays(1), QTime(0, 0)).toUTC();
    const FarmEntry* standing = nullptr;
    for (const FarmEntry& e : entries) {
        // An entry from before the time was kept stood from the beginning.
        if (!e.entered.isValid() || e.entered < dayEnd) {
            // The loop runs on, so the last match in list order wins, even over one entered at a
            // later time.
            standing = &e;
        }
    }
    return standing ? standing->farm : entries.front().farm;
}

std::vector<DrugLogLine> BuildDrugLog(const std::vector<ArchivedDay>& days,
                                      const std::vector<FarmEntry>& farms,
                                      const std::vector<Medicine>& medicines,
                                      const std::optional<QString>& onlyFarm,
                                      const QLocale& locale) {
    std::vector<DrugLogLine> lines;
    for (const ArchivedDay& day : days) {
        const int piglets = day.Counted();
        if (piglets <= 0) {
            continue;
        }
        QString farm = FarmOnDay(farms, day.date);
        if (farm.isEmpty() && onlyFarm) {
            farm = *onlyFarm;
        }
        if (farm.isEmpty() || (onlyFarm && farm != *onlyFarm)) {
            continue;
        }
        for (const Medicine& m : MedicinesOnDay(medicines, farm, day.date)) {
            DrugLogLine line;
            line.date = day.date;
            line.farm = farm;
            line.piglets = piglets;
            line.medicine = m;
            line.quantity = DoseQuantity(m.dose, piglets, locale);
            // A period of 0 days ends on the day itself; only an unset one leaves the date
            // invalid.
            if (m.withdrawalDays) {
                line.withdrawalEnd = day.date.addDays(*m.withdrawalDays);
            }
            if (day.complications) {
                line.person = day.complications->person;
                line.certificate = day.complications->certificate;
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

}  // namespace kv4100
