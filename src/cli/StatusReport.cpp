/*
 * Renders the values kept in a StatusSnapshot, and each board's state asked from the CanLink, as
 * text or as JSON. Both forms walk the same board and flag tables, so an entry added there appears
 * in both. A clock, heater or gas sensor reading that has not arrived is left out rather than
 * shown as zero; the boards are listed regardless. The display's digits and lamps go into the JSON
 * only.
 */
#include "cli/StatusReport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "can/BoardNames.h"

namespace kv4100 {
namespace {

// Pairs a board with its key in the JSON; the text takes its name from BoardName instead.
struct BoardKey {
    Node node;
    const char* json;
};
// The text lists the boards in this order; QJsonObject sorts its keys, so the order does not show
// in the JSON.
constexpr BoardKey Boards[] = {
    {Node::MainBoard, "mainBoard"},
    {Node::DisplayNode, "display"},
    {Node::HeaterNode, "heater"},
    {Node::GasSensorNode, "gasSensor"},
};

// The lamps beside the heater's and the gas sensor's values on the status page, bit by bit.
struct Flag {
    const char* text;  // marked for translation, shown translated
    const char* json;
    bool clearMeansSet = false;  // the heater says "start phase complete" with the bit clear
};
// The position in the array is the bit number in the heater's flags byte, so an entry inserted or
// moved shifts the meaning of those after it.
constexpr Flag HeaterFlags[5] = {
    {QT_TRANSLATE_NOOP("StatusReport", "Heizen"), "heating"},
    {QT_TRANSLATE_NOOP("StatusReport", "IO"), "ok"},
    {QT_TRANSLATE_NOOP("StatusReport", "Startphase komplett"), "startPhaseComplete", true},
    {QT_TRANSLATE_NOOP("StatusReport", "Startphase Temperatur"), "startPhaseTemperature"},
    {QT_TRANSLATE_NOOP("StatusReport", "Startphase Zeit"), "startPhaseTime"},
};
// Covers all eight bits, bit 0 first: 0x83 reads as Sensor EIN, Sensor IO and Filter eingesetzt.
constexpr Flag GasSensorFlags[8] = {
    {QT_TRANSLATE_NOOP("StatusReport", "Sensor EIN"), "sensorOn"},
    {QT_TRANSLATE_NOOP("StatusReport", "Sensor IO"), "sensorOk"},
    {QT_TRANSLATE_NOOP("StatusReport", "Fehler Strom"), "currentFault"},
    {QT_TRANSLATE_NOOP("StatusReport", "Fehler Messwertdifferenz"), "differenceFault"},
    {QT_TRANSLATE_NOOP("StatusReport", "Fehler Analogeingang U-Ref"), "referenceInputFault"},
    {QT_TRANSLATE_NOOP("StatusReport", "Fehler Analogeingang U-Sensor"), "sensorInputFault"},
    {QT_TRANSLATE_NOOP("StatusReport", "Aufwärmphase aktiv"), "warmingUp"},
    {QT_TRANSLATE_NOOP("StatusReport", "Filter eingesetzt"), "filterFitted"},
};

// True when the flag's statement holds, not merely when the bit is 1. Comparing with clearMeansSet
// flips the bit for inverted flags: heater flags 0x02 give IO from bit 1 and also Startphase
// komplett from the clear bit 2.
bool IsSet(uint8_t bits, size_t bit, const Flag& flag) {
    return bool((bits >> bit) & 1) != flag.clearMeansSet;
}

// N comes from the table, so the heater's bits 5 to 7 are not looked at. A dash stands for no flag
// set; for the heater that takes bit 2 set and bits 0, 1, 3 and 4 clear, as in 0x04.
template <size_t N>
QString SetFlags(uint8_t bits, const Flag (&flags)[N]) {
    QStringList set;
    for (size_t bit = 0; bit < N; ++bit) {
        if (IsSet(bits, bit, flags[bit])) {
            set << QCoreApplication::translate("StatusReport", flags[bit].text);
        }
    }
    return set.isEmpty() ? QStringLiteral("-") : set.join(QStringLiteral(", "));
}

// Unlike SetFlags, this lists flags that are not set too, as false, so that a reader finds the
// same keys every time.
template <size_t N>
QJsonObject FlagObject(uint8_t bits, const Flag (&flags)[N]) {
    QJsonObject object;
    for (size_t bit = 0; bit < N; ++bit) {
        object.insert(QLatin1String(flags[bit].json), IsSet(bits, bit, flags[bit]));
    }
    return object;
}

}  // namespace

QString StatusText(const CanLink& link, const StatusSnapshot& s, const RegionalFormats& formats) {
    QStringList lines;
    if (s.serialNumber) {
        lines
            << QCoreApplication::translate("StatusReport", "Seriennummer: %1").arg(*s.serialNumber);
    }
    for (const BoardKey& b : Boards) {
        lines << QStringLiteral("%1: %2").arg(BoardName(b.node),
                                              BoardStateName(link.StateOf(b.node)));
    }
    if (s.clockDate && s.clockTime) {
        lines << QCoreApplication::translate("StatusReport", "Geräteuhr: %1 %2")
                     .arg(s.clockDate->toString(QStringLiteral("dd.MM.yyyy")),
                          formats.FixedTime(*s.clockTime));
    }
    if (s.heater) {
        // Dividing by 10.0 keeps the tenth: 385 becomes 38.5.
        lines << QCoreApplication::translate("StatusReport", "Heizung Temperatur: %1 °C")
                     .arg(formats.GeneralNumber(s.heater->tenthsCelsius / 10.0));
        lines << QCoreApplication::translate("StatusReport", "Heizung Status: %1")
                     .arg(SetFlags(s.heater->flags, HeaterFlags));
    }
    if (s.gasSensor) {
        const GasSensorStatus& g = *s.gasSensor;
        lines << QCoreApplication::translate("StatusReport", "Gassensor Sensorspannung: %1 mV")
                     .arg(g.sensorMilliVolt);
        lines << QCoreApplication::translate("StatusReport", "Gassensor VRef: %1 mV")
                     .arg(g.referenceMilliVolt);
        lines << QCoreApplication::translate("StatusReport", "Gassensor Sensorstrom: %1 mA")
                     .arg(formats.Tenths(g.currentTenthsMilliAmp));
        lines << QCoreApplication::translate("StatusReport", "Gassensor Sensor-ID: %1")
                     .arg(g.sensorId);
        lines << QCoreApplication::translate("StatusReport", "Gassensor Status: %1")
                     .arg(SetFlags(g.flags, GasSensorFlags));
    }
    return lines.join(u'\n') + u'\n';
}

QByteArray StatusJson(const CanLink& link, const StatusSnapshot& s) {
    QJsonObject boards;
    for (const BoardKey& b : Boards) {
        // The JSON reduces the state to yes or no: every state but Alive becomes false, where the
        // text shows what BoardStateName gives for it.
        boards.insert(QLatin1String(b.json), link.StateOf(b.node) == NodeState::Alive);
    }
    QJsonObject root{{QStringLiteral("boards"), boards}};
    if (s.serialNumber) {
        root.insert(QStringLiteral("serialNumber"), *s.serialNumber);
    }
    if (s.clockDate && s.clockTime) {
        // Carries no zone offset, for example 2024-03-07T14:05:09.
        root.insert(QStringLiteral("deviceClock"),
                    s.clockDate->toString(Qt::ISODate) + u'T' +
                        s.clockTime->toString(QStringLiteral("HH:mm:ss")));
    }
    if (s.heater) {
        root.insert(
            QStringLiteral("heater"),
            QJsonObject{{QStringLiteral("temperatureCelsius"), s.heater->tenthsCelsius / 10.0},
                        {QStringLiteral("flags"), FlagObject(s.heater->flags, HeaterFlags)}});
    }
    if (s.gasSensor) {
        const GasSensorStatus& g = *s.gasSensor;
        root.insert(QStringLiteral("gasSensor"),
                    QJsonObject{{QStringLiteral("sensorMilliVolt"), g.sensorMilliVolt},
                                {QStringLiteral("referenceMilliVolt"), g.referenceMilliVolt},
                                {QStringLiteral("currentMilliAmp"), g.currentTenthsMilliAmp / 10.0},
                                {QStringLiteral("sensorId"), g.sensorId},
                                {QStringLiteral("flags"), FlagObject(g.flags, GasSensorFlags)}});
    }
    // The indicators decide whether the object appears: digits received without them are left out,
    // and digits not yet received appear as empty strings.
    if (s.displayIndicators) {
        root.insert(QStringLiteral("display"),
                    QJsonObject{{QStringLiteral("left"), s.displayDigits[0]},
                                {QStringLiteral("middle"), s.displayDigits[1]},
                                {QStringLiteral("right"), s.displayDigits[2]},
                                {QStringLiteral("heaterLamp"), s.displayIndicators->heaterLamp},
                                {QStringLiteral("gasRed"), s.displayIndicators->gasRed},
                                {QStringLiteral("gasGreen"), s.displayIndicators->gasGreen}});
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace kv4100
