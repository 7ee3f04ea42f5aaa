/*
 * Turns the text of the adapter choice into a driver object by testing the accepted forms in turn.
 * Each path returns an adapter, so the caller has no null to handle; bad input gives an
 * UnavailableAdapter carrying the same text as the warning. `warning` is written without a null
 * check on those paths and left untouched on the others.
 */
#include "startup/AdapterFactory.h"

#include <QCoreApplication>

#include "can/drivers/PcanBasicDriver.h"
#include "can/drivers/QtCanBusDriver.h"
#include "can/drivers/UnavailableAdapter.h"
#include "diagnostics/ReplayAdapter.h"
#include "sim/SimAdapter.h"

namespace kv4100 {

std::unique_ptr<TPCANBasic> CreateAdapter(const QString& choice, const QString& simOptions,
                                          const Clock& clock, QString* warning) {
    const QString c = choice.trimmed();
    if (c.isEmpty() || c.compare(QLatin1String("pcan"), Qt::CaseInsensitive) == 0) {
        return std::make_unique<PcanBasicDriver>();
    }
    if (c.compare(QLatin1String("sim"), Qt::CaseInsensitive) == 0) {
        QString error;
        if (auto sim = CreateSimAdapter(clock, simOptions, &error)) {
            return sim;
        }
        *warning = QStringLiteral("KV4100_SIM=\"%1\": %2").arg(simOptions, error);
        return std::make_unique<UnavailableAdapter>(*warning);
    }
    // Tested before the general colon form, which "replay:FILE" would match too and so be taken
    // for a Qt plugin named replay.
    const QLatin1String replay("replay:");
    if (c.startsWith(replay, Qt::CaseInsensitive)) {
        if (const auto trace = ReplayAdapter::ParseChoice(c.mid(replay.size()))) {
            return std::make_unique<ReplayAdapter>(trace->path, trace->speed, clock);
        }
        *warning = QCoreApplication::translate(
                       "AdapterFactory",
                       "KV4100_CAN=\"%1\": erwartet replay:DATEI oder replay:DATEI@4x (vierfach "
                       "schnell).")
                       .arg(choice);
        return std::make_unique<UnavailableAdapter>(*warning);
    }
    const int colon = c.indexOf(u':');
    // Both sides of the first colon must be non-empty: "socketcan:can0" has it at 10 of 14
    // characters and passes, while ":can0" and "socketcan:" fall through to the warning.
    if (colon > 0 && colon < c.size() - 1) {
        return std::make_unique<QtCanBusDriver>(c);
    }
    *warning = QCoreApplication::translate(
                   "AdapterFactory",
                   "KV4100_CAN=\"%1\" ist unbekannt. Erlaubt sind: pcan (Vorgabe, PCAN-Basic), "
                   "sim (simuliertes Gerät), replay:DATEI (aufgezeichneter Verkehr) oder "
                   "PLUGIN:SCHNITTSTELLE, z. B. socketcan:can0, "
                   "peakcan:usb0, virtualcan:can0.")
                   .arg(choice);
    return std::make_unique<UnavailableAdapter>(*warning);
}

}  // namespace kv4100
