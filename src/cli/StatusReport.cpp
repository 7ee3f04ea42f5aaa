#include "cli/StatusReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv4100 {
namespace {

struct BoardName {
    Node node;
    const char* german;
    const char* json;
};
constexpr BoardName Boards[] = {
    {Node::MainBoard, "Hauptplatine", "mainBoard"},
    {Node::DisplayNode, "Display", "display"},
    {Node::HeaterNode, "Heizung", "heater"},
    {Node::GasSensorNode, "Gassensor", "gasSensor"},
};

// The lamps beside the heater's and the gas sensor's values on the status page, bit by bit.
struct Flag {
    const char* german;
    const char* json;
    bool clearMeansSet = false;  // the heater says "start phase complete" with the bit clear
};
constexpr Flag HeaterFlags[5] = {
    {"Heizen", "heating"},
    {"IO", "ok"},
    {"Startphase komplett", "startPhaseComplete", true},
    {"Startphase Temperatur", "startPhaseTemperature"},
    {"Startphase Zeit", "startPhaseTime"},
};
constexpr Flag GasSensorFlags[8] = {
    {"Sensor EIN", "sensorOn"},
    {"Sensor IO", "sensorOk"},
    {"Fehler Strom", "currentFault"},
    {"Fehler Messwertdifferenz", "differenceFault"},
    {"Fehler Analogeingang U-Ref", "referenceInputFault"},
    {"Fehler Analogeingang U-Sensor", "sensorInputFault"},
    {"Aufwärmphase aktiv", "warmingUp"},
    {"Filter eingesetzt", "filterFitted"},
};

QString StateText(NodeState state) {
    switch (state) {
        case NodeState::Alive:
            return QStringLiteral("aktiv");
        case NodeState::TimedOut:
            return QStringLiteral("verstummt");
        case NodeState::Disconnected:
            return QStringLiteral("getrennt");
        case NodeState::NotSeen:
            break;
    }
    return QStringLiteral("nicht gesehen");
}

bool IsSet(uint8_t bits, size_t bit, const Flag& flag) {
    return bool((bits >> bit) & 1) != flag.clearMeansSet;
}

template <size_t N>
QString SetFlags(uint8_t bits, const Flag (&flags)[N]) {
    QStringList set;
    for (size_t bit = 0; bit < N; ++bit) {
        if (IsSet(bits, bit, flags[bit])) {
            set << QString::fromUtf8(flags[bit].german);
        }
    }
    return set.isEmpty() ? QStringLiteral("-") : set.join(QStringLiteral(", "));
}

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
    for (const BoardName& b : Boards) {
        lines << QStringLiteral("%1: %2").arg(QString::fromUtf8(b.german),
                                              StateText(link.StateOf(b.node)));
    }
    if (s.clockDate && s.clockTime) {
        lines << QStringLiteral("Geräteuhr: %1 %2")
                     .arg(s.clockDate->toString(QStringLiteral("dd.MM.yyyy")),
                          formats.FixedTime(*s.clockTime));
    }
    if (s.heater) {
        lines << QStringLiteral("Heizung Temperatur: %1 °C")
                     .arg(formats.GeneralNumber(s.heater->tenthsCelsius / 10.0));
        lines << QStringLiteral("Heizung Status: %1").arg(SetFlags(s.heater->flags, HeaterFlags));
    }
    if (s.gasSensor) {
        const GasSensorStatus& g = *s.gasSensor;
        lines << QStringLiteral("Gassensor Sensorspannung: %1 mV").arg(g.sensorMilliVolt);
        lines << QStringLiteral("Gassensor VRef: %1 mV").arg(g.referenceMilliVolt);
        lines << QStringLiteral("Gassensor Sensorstrom: %1 mA")
                     .arg(formats.Tenths(g.currentTenthsMilliAmp));
        lines << QStringLiteral("Gassensor Sensor-ID: %1").arg(g.sensorId);
        lines << QStringLiteral("Gassensor Status: %1").arg(SetFlags(g.flags, GasSensorFlags));
    }
    return lines.join(u'\n') + u'\n';
}

QByteArray StatusJson(const CanLink& link, const StatusSnapshot& s) {
    QJsonObject boards;
    for (const BoardName& b : Boards) {
        boards.insert(QLatin1String(b.json), link.StateOf(b.node) == NodeState::Alive);
    }
    QJsonObject root{{QStringLiteral("boards"), boards}};
    if (s.clockDate && s.clockTime) {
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
