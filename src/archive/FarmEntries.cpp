/*
 * Decides which farm entry stands for a machine and which entries a store takes or passes on.
 * StandingFarm holds the central rule; StandingFarms applies it machine by machine, and
 * TakeFarmEntry compares an incoming entry with its result. The caller supplies the clock, so one
 * value of `now` should serve a whole decision.
 */
#include "archive/FarmEntries.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>

namespace kv4100 {

bool FarmEntryAcceptable(const FarmEntry& entry, const QDateTime& now) {
    return !entry.entered.isValid() || entry.entered <= now;
}

const FarmEntry* StandingFarm(const std::vector<FarmEntry>& entries, const QDateTime& now) {
    const FarmEntry* standing = nullptr;
    for (const FarmEntry& e : entries) {
        // The store's own sequence decides, not the time entered, so the list may come in any
        // order.
        if (FarmEntryAcceptable(e, now) && (!standing || e.order > standing->order)) {
            standing = &e;
        }
    }
    return standing;
}

std::vector<FarmEntry> StandingFarms(const std::vector<FarmEntry>& entries, const QDateTime& now) {
    std::vector<FarmEntry> standing;
    for (auto from = entries.begin(); from != entries.end();) {
        // A machine's entries are the run of neighbours with the same serial number. If the list
        // were not grouped, a machine split into two runs would get two standing entries.
        const auto to = std::find_if(from, entries.end(),
                                     [&](const FarmEntry& e) { return e.serial != from->serial; });
        const std::vector<FarmEntry> machine(from, to);
        if (const FarmEntry* stands = StandingFarm(machine, now)) {
            // Copied here because `stands` points into `machine`, which ends with this pass of the
            // loop.
            standing.push_back(*stands);
        }
        from = to;
    }
    return standing;
}

std::vector<FarmEntry> FarmEntriesAfter(const std::vector<FarmEntry>& entries,
                                        const QString& origin, int64_t after) {
    std::vector<FarmEntry> found;
    QSet<int64_t> numbers;
    for (const FarmEntry& e : entries) {
        if (e.origin == origin && e.number > after && !numbers.contains(e.number)) {
            numbers.insert(e.number);
            found.push_back(e);
        }
    }
    return found;
}

FarmTaking TakeFarmEntry(const std::vector<FarmEntry>& held, const FarmEntry& entry,
                         const QDateTime& now) {
    if (!FarmEntryAcceptable(entry, now)) {
        return FarmTaking::Refuse;
    }
    const FarmEntry* standing = StandingFarm(held, now);
    // Only the standing entry is compared, not all held ones: with A taken first and B after it, A
    // arriving again is taken once more and stands over B.
    return standing && standing->SameEntry(entry) ? FarmTaking::AlreadyStands : FarmTaking::Take;
}

QString FarmEntryRefusedMessage(const FarmEntry& entry, const QString& store) {
    return QCoreApplication::translate(
               "FarmEntries",
               "Betrieb \"%1\" für Gerät %2 nicht übernommen: eingetragen am %3 UTC; %4 nimmt "
               "keinen Eintrag an, der nach seiner Uhrzeit liegt.")
        .arg(entry.farm, entry.serial,
             entry.entered.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), store);
}

}  // namespace kv4100
