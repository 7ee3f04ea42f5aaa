#include "archive/FarmEntries.h"

#include <QCoreApplication>

namespace kv4100 {

bool FarmEntryAcceptable(const FarmEntry& entry, const QDateTime& now) {
    return !entry.entered.isValid() || entry.entered <= now;
}

const FarmEntry* StandingFarm(const std::vector<FarmEntry>& entries, const QDateTime& now) {
    const FarmEntry* standing = nullptr;
    for (const FarmEntry& e : entries) {
        if (FarmEntryAcceptable(e, now) && (!standing || e.order > standing->order)) {
            standing = &e;
        }
    }
    return standing;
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
