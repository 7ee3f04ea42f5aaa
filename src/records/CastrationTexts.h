#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "core/Colour.h"
#include "core/RegionalFormats.h"
#include "records/CastrationRecord.h"

namespace kv4100 {

// "<Nummer> <short date>[ <long time>] CH<L|R|M|?> <DauerBegas 0.0>"; the time is left out
// for a record at exactly midnight.
QString CastrationListLine(const CastrationRecord& record, const RegionalFormats& formats);

// "Links", "Rechts", "Mitte", or "??" for a channel without a name: the castration file's
// channel column, German under every language.
QString KanalName(int32_t kanal);

// The channel's name in the installed language ("Links", "Rechts", "Mitte", "??").
QString KanalTitle(int32_t kanal);

// What the gas sensor reported at the castration, by the captions of its lamps, as warnings and
// errors: the sensor off or not in order, its four error flags, the warm-up still running. Empty
// when it was in order.
QStringList GasSensorFaults(const CastrationRecord& record);

// The texts and lamps of the detail view of one castration record, the channel's name in the
// installed language. The gas sensor values come straight from the body, so a part received
// again after completion shows here.
struct CastrationDetail {
    QString nummer;                    // edAufzKNummer
    QString datum;                     // edAufzKDatum, "hh:nn:ss dd.mm.yy"
    QString dauerBegas;                // edAufzKDauerBegas
    QString dauerEingelegt;            // edAufzKDauerEingelegt
    QString kanal;                     // edAufzKKanal
    QString gasSensor;                 // edAufzKGasSensor, mV
    QString gasVRef;                   // edAufzKGasVRef, mV
    QString gasStrom;                  // edAufzKGasStrom, mA
    std::array<Colour, 8> gasLamps{};  // shAufzKGas1 to shAufzKGas8
};
CastrationDetail DescribeCastration(const CastrationRecord& record, const RegionalFormats& formats);

}  // namespace kv4100
