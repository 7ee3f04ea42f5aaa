/*
 * Turns a decoded castration record into the list line, the channel names, the sensor warnings and
 * the detail view's texts. Number, date, durations and channel come from the decoded fields, while
 * the gas sensor values are read from the body bytes. A record marked invalid therefore shows zero
 * durations but still the sensor values its body holds.
 */
#include "records/CastrationTexts.h"

#include <QCoreApplication>

#include "core/GasSensorLamps.h"
#include "records/BodyBytes.h"

namespace kv4100 {
namespace {

QChar KanalLetter(int32_t kanal) {
    switch (kanal) {
        case 1:
            return u'L';
        case 2:
            return u'R';
        case 3:
            return u'M';
        default:
            return u'?';
    }
}

}  // namespace

QString CastrationListLine(const CastrationRecord& record, const RegionalFormats& formats) {
    const QTime time = record.DatumZeit.time();
    QString line =
        QString::number(record.Nummer) + u' ' + formats.ShortDate(record.DatumZeit.date());
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0) {
        line += u' ' + formats.LongTime(time);
    }
    return line + QLatin1String(" CH") + KanalLetter(record.Kanal) + u' ' +
           formats.Tenths(record.DauerBegas);
}

namespace {

// The German name, which the castration file carries under every language; the detail view
// shows it translated.
const char* KanalNameText(int32_t kanal) {
    // The names are only marked for translation here, so one table serves both KanalName, which
    // keeps the German text, and KanalTitle, which looks it up at each call.
    switch (kanal) {
        case 1:
            return QT_TRANSLATE_NOOP("CastrationTexts", "Links");
        case 2:
            return QT_TRANSLATE_NOOP("CastrationTexts", "Rechts");
        case 3:
            return QT_TRANSLATE_NOOP("CastrationTexts", "Mitte");
        default:
            return "??";
    }
}

}  // namespace

QString KanalName(int32_t kanal) {
    return QString::fromUtf8(KanalNameText(kanal));
}

QString KanalTitle(int32_t kanal) {
    return QCoreApplication::translate("CastrationTexts", KanalNameText(kanal));
}

QStringList GasSensorFaults(const CastrationRecord& record) {
    // Bits 0 and 1 are set when things are in order, bits 2 to 6 when something is reported. So
    // 0x03 gives an empty list, 0x00 gives two entries and 0x0B gives only "Fehler
    // Messwertdifferenz". Bit 7 is not looked at.
    const uint8_t bits = record.Body[19];
    QStringList faults;
    if (!(bits & 0x01)) {
        faults << QCoreApplication::translate("CastrationTexts", "Sensor aus");
    }
    if (!(bits & 0x02)) {
        faults << QCoreApplication::translate("CastrationTexts", "Sensor nicht IO");
    }
    // The order follows bits 2 to 5, so an entry moved here would name the wrong error.
    static const char* const errors[] = {
        QT_TRANSLATE_NOOP("CastrationTexts", "Fehler Strom"),
        QT_TRANSLATE_NOOP("CastrationTexts", "Fehler Messwertdifferenz"),
        QT_TRANSLATE_NOOP("CastrationTexts", "Fehler Analogeingang U-Ref"),
        QT_TRANSLATE_NOOP("CastrationTexts", "Fehler Analogeingang U-Sensor"),
    };
    for (int bit = 2; bit <= 5; ++bit) {
        if (bits & (1u << bit)) {
            faults << QCoreApplication::translate("CastrationTexts", errors[bit - 2]);
        }
    }
    if (bits & 0x40) {
        faults << QCoreApplication::translate("CastrationTexts", "Aufwärmphase aktiv");
    }
    return faults;
}

CastrationDetail DescribeCastration(const CastrationRecord& record,
                                    const RegionalFormats& formats) {
    const uint8_t* body = record.Body;
    CastrationDetail detail;
    detail.nummer = QString::number(record.Nummer);
    detail.datum = formats.FixedTime(record.DatumZeit.time()) + u' ' +
                   RegionalFormats::FixedDate(record.DatumZeit.date());
    detail.dauerBegas = formats.Tenths(record.DauerBegas);
    detail.dauerEingelegt = formats.Tenths(record.DauerEingelegt);
    detail.kanal = QCoreApplication::translate("CastrationTexts", KanalNameText(record.Kanal));
    detail.gasSensor = QString::number(BodyU16(body + 12));
    detail.gasVRef = QString::number(BodyU16(body + 14));
    // The current is stored in tenths, unlike the two voltages above: 125 is shown as 12.5.
    detail.gasStrom = formats.Tenths(BodyU16(body + 16));
    detail.gasLamps = GasSensorLampColours(body[19]);
    return detail;
}

}  // namespace kv4100
