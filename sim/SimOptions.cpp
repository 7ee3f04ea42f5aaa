/*
 * Turns a comma-separated text of key=value items and bare flags into a SimOptions, or into a
 * translated sentence saying what is wrong. ParseSimOptions looks each key up in OptionTable,
 * checks whether it needs a value and lets Apply convert and store it. Conditions that involve
 * several keys wait until all items are read, so the order of the items does not matter to them.
 * BoardSilent and Unplugged later answer from the stored times whether a disturbance is in force.
 */
#include "sim/SimOptions.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <cmath>

#include "sim/MachineHistory.h"
#include "sim/SimParameters.h"

namespace kv4100 {
namespace {

using std::chrono::milliseconds;

// A null value name marks a flag, and ParseSimOptions refuses a value for it. Keys must be lower
// case, because the typed key is lowered before the search. The texts are only marked for
// translation here and have to go through translate() when shown. A new key also needs a branch in
// Apply.
constexpr std::array OptionTable = {
    SimOptionInfo{
        "seed", "N",
        QT_TRANSLATE_NOOP("SimOptions",
                          "Startwert aller Zufallsfolgen; gleicher Wert, gleiche Fehler")},
    SimOptionInfo{
        "loss", "P",
        QT_TRANSLATE_NOOP("SimOptions",
                          "Verlustrate der Antworten an das Werkzeug: Aufzeichnungs-Frames und "
                          "Parameter-Antworten (0 bis 1)")},
    SimOptionInfo{
        "statusloss", "P",
        QT_TRANSLATE_NOOP("SimOptions",
                          "Verlustrate der Statusframes der Platinen und der Uhrzeit (0 bis 1)")},
    SimOptionInfo{
        "crc", "P",
        QT_TRANSLATE_NOOP("SimOptions",
                          "Anteil der gesendeten Aufzeichnungen mit falscher CRC (0 bis 1)")},
    SimOptionInfo{"dup", "P",
                  QT_TRANSLATE_NOOP("SimOptions",
                                    "Anteil der Aufzeichnungsteile, die doppelt kommen (0 bis 1)")},
    SimOptionInfo{
        "reorder", "P",
        QT_TRANSLATE_NOOP("SimOptions",
                          "Anteil der Aufzeichnungen, deren Teile vertauscht kommen (0 bis 1)")},
    SimOptionInfo{"baddate", "P",
                  QT_TRANSLATE_NOOP(
                      "SimOptions",
                      "Anteil der gespeicherten Aufzeichnungen mit ungültigem Datum (0 bis 1)")},
    SimOptionInfo{
        "days", "N",
        QT_TRANSLATE_NOOP(
            "SimOptions",
            "Tagesaufzeichnungen seit Inbetriebnahme (Nummern 1 bis N; der Ring hält 1500)")},
    SimOptionInfo{"castrations", "N",
                  QT_TRANSLATE_NOOP(
                      "SimOptions",
                      "Kastrationen seit Inbetriebnahme (Nummern 1 bis N; der Ring hält 4000); "
                      "die Tage vor heute nehmen sie der Reihe nach auf, 4 bis 20 am Tag, so dass "
                      "Kastration k bei jedem N dieselbe ist (Vorgabe 2500, höchstens so viele, "
                      "wie die Tage fassen)")},
    SimOptionInfo{
        "newcastrations", "N",
        QT_TRANSLATE_NOOP(
            "SimOptions",
            "N Kastrationen heute seit dem letzten Besuch, nach denselben Aufzeichnungen; "
            "sie überschreiben die ältesten im Ring (0 bis 4000)")},
    SimOptionInfo{
        "serial", "N",
        QT_TRANSLATE_NOOP("SimOptions", "Seriennummer des Geräts, Parameter 31 (Vorgabe 41007)")},
    SimOptionInfo{
        "wrap", nullptr,
        QT_TRANSLATE_NOOP("SimOptions",
                          "Beide Ringe übergelaufen: days=2000 und castrations=10000, wenn nicht "
                          "angegeben")},
    SimOptionInfo{"fullspeed", nullptr,
                  QT_TRANSLATE_NOOP("SimOptions",
                                    "Ohne Buszeit senden (sonst wie ein 250-kbit/s-Bus getaktet)")},
    SimOptionInfo{
        "holdstatus", nullptr,
        QT_TRANSLATE_NOOP("SimOptions",
                          "Die Hauptplatine hält ihre Statusframes und Antworten zurück, solange "
                          "sie Aufzeichnungen sendet (eine Sendewarteschlange der Reihe nach)")},
    SimOptionInfo{
        "activity", QT_TRANSLATE_NOOP("SimOptions", "DAUER"),
        QT_TRANSLATE_NOOP("SimOptions",
                          "Mittlere Pause zwischen zwei Kastrationen im Betrieb; 0 = keine")},
    SimOptionInfo{"silent", QT_TRANSLATE_NOOP("SimOptions", "PLATINE@ZEIT"),
                  QT_TRANSLATE_NOOP(
                      "SimOptions",
                      "Platine (main, display, heater, gas) verstummt zur Zeit nach dem Start")},
    SimOptionInfo{
        "silentfor", QT_TRANSLATE_NOOP("SimOptions", "DAUER"),
        QT_TRANSLATE_NOOP("SimOptions", "Dauer der Stille; ohne Angabe bleibt die Platine stumm")},
    SimOptionInfo{
        "unanswered", "N",
        QT_TRANSLATE_NOOP(
            "SimOptions",
            "Parameter N (0 bis 63) wird nie beantwortet, weder einzeln noch beim Lesen aller "
            "Parameter")},
    SimOptionInfo{
        "set", QT_TRANSLATE_NOOP("SimOptions", "N:ROHWERT"),
        QT_TRANSLATE_NOOP("SimOptions",
                          "Einstellung N (8 bis 31) wurde an der Maschine auf den Rohwert gesetzt, "
                          "etwa set=8:450 für 45,0 °C; mehrfach möglich")},
    SimOptionInfo{
        "unplug", QT_TRANSLATE_NOOP("SimOptions", "ZEIT"),
        QT_TRANSLATE_NOOP("SimOptions", "Adapter wird zur Zeit nach dem Start abgezogen")},
    SimOptionInfo{
        "plugin", QT_TRANSLATE_NOOP("SimOptions", "ZEIT"),
        QT_TRANSLATE_NOOP("SimOptions", "Adapter wird zur Zeit nach dem Start wieder eingesteckt")},
};

std::optional<double> ParseRate(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > 1) {
        return std::nullopt;
    }
    return v;
}

// A number too large for int fails in toInt already, so the range test sees real values only. Both
// 0 and max are accepted.
std::optional<int> ParseCount(const QString& text, int max) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0 || v > max) {
        return std::nullopt;
    }
    return v;
}

std::optional<Node> ParseBoard(const QString& text) {
    const QString t = text.toLower();
    if (t == "main" || t == "haupt") {
        return Node::MainBoard;
    }
    if (t == "display") {
        return Node::DisplayNode;
    }
    if (t == "heater" || t == "heizung") {
        return Node::HeaterNode;
    }
    if (t == "gas" || t == "gassensor") {
        return Node::GasSensorNode;
    }
    return std::nullopt;
}

// The pointer leads into the constant table and stays valid for the whole run. Null means the key
// is unknown.
const SimOptionInfo* FindOption(const QString& key) {
    for (const auto& info : OptionTable) {
        if (key == QLatin1String(info.key)) {
            return &info;
        }
    }
    return nullptr;
}

// Applies one key; false with the reason in *error.
bool Apply(SimOptions& o, const QString& key, const QString& value, QString* error) {
    // Returns false so that a branch can report and leave in one statement. The three texts go
    // into a single arg() call, which replaces all places at once; chained calls would also
    // replace a "%2" the user typed as part of the value.
    auto bad = [&](const QString& expected) {
        *error = QCoreApplication::translate("SimOptions", "Ungültiger Wert für %1: \"%2\" (%3).")
                     .arg(key, value, expected);
        return false;
    };
    if (key == "seed") {
        bool ok = false;
        // A failed conversion leaves 0 in the seed, which does no harm because ParseSimOptions
        // then discards the whole set.
        o.seed = value.toULongLong(&ok);
        return ok ||
               bad(QCoreApplication::translate("SimOptions", "erwartet eine ganze Zahl ab 0"));
    }
    // Keys that take a rate differ only in the field they fill, so the field is picked first and
    // one check serves them all. A null pointer means the key is of another kind.
    double* rate = key == "loss"         ? &o.loss
                   : key == "statusloss" ? &o.statusLoss
                   : key == "crc"        ? &o.crc
                   : key == "dup"        ? &o.dup
                   : key == "reorder"    ? &o.reorder
                   : key == "baddate"    ? &o.badDate
                                         : nullptr;
    if (rate) {
        const auto v = ParseRate(value);
        if (!v) {
            return bad(QCoreApplication::translate("SimOptions", "erwartet eine Zahl von 0 bis 1"));
        }
        *rate = *v;
        return true;
    }
    if (key == "days" || key == "castrations") {
        // Bounds keep every generated date after 2000 and the build quick.
        const int max = key == "days" ? 6000 : 1000000;
        // Only the fixed bounds are tested here. Whether the days can hold the castrations is
        // decided at the end of ParseSimOptions, since days may follow later in the text.
        const auto v = ParseCount(value, max);
        if (!v) {
            return bad(
                QCoreApplication::translate("SimOptions", "erwartet eine ganze Zahl von 0 bis %1")
                    .arg(max));
        }
        (key == "days" ? o.days : o.castrations) = *v;
        return true;
    }
    if (key == "newcastrations") {
        const auto v = ParseCount(value, 4000);
        if (!v) {
            return bad(
                QCoreApplication::translate("SimOptions", "erwartet eine ganze Zahl von 0 bis %1")
                    .arg(4000));
        }
        o.newCastrations = *v;
        return true;
    }
    if (key == "serial") {
        const auto v = ParseCount(value, 99999999);
        if (!v) {
            return bad(
                QCoreApplication::translate("SimOptions", "erwartet eine ganze Zahl von 0 bis %1")
                    .arg(99999999));
        }
        o.serialNumber = *v;
        return true;
    }
    if (key == "unanswered") {
        const auto v = ParseCount(value, ParamCount - 1);
        if (!v) {
            return bad(QCoreApplication::translate("SimOptions",
                                                   "erwartet eine Parameternummer von 0 bis %1")
                           .arg(ParamCount - 1));
        }
        o.unansweredParam = *v;
        return true;
    }
    if (key == "set") {
        const QStringList parts = value.split(':');
        bool indexOk = false;
        bool rawOk = false;
        // Anything but exactly two parts leaves indexOk false, so Writable is not asked about the
        // placeholder -1. "8:450" gives index 8 and raw value 450, while "8:450:1" is refused.
        // Entries are appended, and SimDevice applies them in order, so the last one for an index
        // is set last.
        const int index = parts.size() == 2 ? parts[0].toInt(&indexOk) : -1;
        const int32_t raw = parts.size() == 2 ? parts[1].toInt(&rawOk) : 0;
        if (!indexOk || !rawOk || !SimParameters::Writable(index)) {
            return bad(QCoreApplication::translate(
                "SimOptions", "erwartet N:ROHWERT mit einer Einstellung N, etwa 8:450"));
        }
        o.setOnMachine.emplace_back(index, raw);
        return true;
    }
    if (key == "fullspeed") {
        // Flags carry no value by the time they get here; ParseSimOptions has refused one already.
        // It also handles wrap itself, so that key does not reach Apply.
        o.fullSpeed = true;
        return true;
    }
    if (key == "holdstatus") {
        o.holdStatus = true;
        return true;
    }
    if (key == "silent") {
        const QStringList parts = value.split('@');
        // "heater@10s" gives the heater board and 10000 ms. There is room for one board only, so a
        // second silent item replaces the first.
        const auto board = parts.size() == 2 ? ParseBoard(parts[0]) : std::nullopt;
        const auto at = parts.size() == 2 ? ParseSimDuration(parts[1]) : std::nullopt;
        if (!board || !at) {
            return bad(QCoreApplication::translate("SimOptions",
                                                   "erwartet PLATINE@ZEIT, etwa heater@10s"));
        }
        o.silentBoard = board;
        o.silentAt = *at;
        return true;
    }
    // The keys still left all take a duration, and the last else below assumes plugin. A new key
    // without a branch above this line would be read as a duration and stored in plugInAt.
    const auto duration = ParseSimDuration(value);
    if (!duration) {
        return bad(QCoreApplication::translate("SimOptions",
                                               "erwartet eine Dauer wie 10s, 500ms oder 2m"));
    }
    if (key == "activity") {
        o.activity = *duration;
    } else if (key == "silentfor") {
        o.silentFor = duration;
    } else if (key == "unplug") {
        o.unplugAt = duration;
    } else {
        o.plugInAt = duration;
    }
    return true;
}

}  // namespace

// An unset silentBoard compares unequal to every node, so no board is silent then. The start
// belongs to the silence and the end does not: silent=heater@10s with silentfor=5s is silent from
// 10000 to 14999 ms and sends again at 15000.
bool SimOptions::BoardSilent(Node node, milliseconds sinceStart) const {
    if (silentBoard != node || sinceStart < silentAt) {
        return false;
    }
    return !silentFor || sinceStart < silentAt + *silentFor;
}

// Without plugInAt the adapter stays away for good. ParseSimOptions makes sure that plugInAt lies
// after unplugAt, so the interval is not empty.
bool SimOptions::Unplugged(milliseconds sinceStart) const {
    if (!unplugAt || sinceStart < *unplugAt) {
        return false;
    }
    return !plugInAt || sinceStart < *plugInAt;
}

std::span<const SimOptionInfo> SimOptionTable() {
    return OptionTable;
}

std::optional<milliseconds> ParseSimDuration(const QString& text) {
    QString t = text.trimmed().toLower();
    double factor = 1000;
    // "ms" has to be tested before the single letters, because "500ms" also ends in s and would
    // leave "500m", which is no number. Without a unit the number counts as seconds: "1.5" gives
    // 1500 ms and "2m" gives 120000.
    if (t.endsWith("ms")) {
        factor = 1;
        t.chop(2);
    } else if (t.endsWith('s')) {
        t.chop(1);
    } else if (t.endsWith('m')) {
        factor = 60000;
        t.chop(1);
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The upper limit of 1e12 ms keeps the rounded value well inside 64 bits, even when it is
    // converted to nanoseconds.
    if (!ok || !std::isfinite(v) || v < 0 || v * factor > 1e12) {
        return std::nullopt;
    }
    return milliseconds(std::llround(v * factor));
}

std::optional<SimOptions> ParseSimOptions(const QString& text, QString* error) {
    SimOptions o;
    bool wrap = false;
    bool daysGiven = false;
    bool castrationsGiven = false;
    QString ignored;
    // A caller may pass a null error; the sentence then goes into a local string. On success
    // nothing is written to it.
    QString& why = error ? *error : ignored;
    for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
        const QString entry = item.trimmed();
        if (entry.isEmpty()) {
            continue;
        }
        const qsizetype eq = entry.indexOf('=');
        const QString key = (eq < 0 ? entry : entry.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1).trimmed();
        const SimOptionInfo* info = FindOption(key);
        if (!info) {
            why = QCoreApplication::translate("SimOptions", "Unbekannte Option: \"%1\".").arg(key);
            return std::nullopt;
        }
        // True when exactly one of the two holds: a value is needed but there is no "=", or a flag
        // was given one. "loss=" passes here, as the sign is present, and is refused by ParseRate
        // for its empty value.
        if ((info->valueName != nullptr) != (eq >= 0)) {
            why = info->valueName
                      ? QCoreApplication::translate("SimOptions",
                                                    "Option %1 braucht einen Wert (%1=%2).")
                            .arg(key, QCoreApplication::translate("SimOptions", info->valueName))
                      : QCoreApplication::translate("SimOptions", "Option %1 hat keinen Wert.")
                            .arg(key);
            return std::nullopt;
        }
        if (key == "wrap") {
            // Only noted here and applied after the loop, so that "wrap,days=500" and
            // "days=500,wrap" both end with 500 days and 10000 castrations before the capacity
            // check.
            wrap = true;
            continue;
        }
        daysGiven |= key == "days";
        castrationsGiven |= key == "castrations";
        if (!Apply(o, key, value, &why)) {
            return std::nullopt;
        }
    }
    if (wrap) {
        o.days = daysGiven ? o.days : 2000;
        o.castrations = castrationsGiven ? o.castrations : 10000;
    }
    // The machine keeps its pace, so that record k stays the same whatever the total: a total
    // the days cannot hold is refused, and the default shrinks to what they hold.
    if (const int held = CastrationsTheDaysHold(o); o.castrations > held) {
        // The 10000 that wrap puts in does not count as given, so it shrinks like the default
        // instead of causing an error.
        if (castrationsGiven) {
            why = QCoreApplication::translate(
                      "SimOptions",
                      "castrations=%1 ist mehr, als die Tage vor heute fassen: bei days=%2 "
                      "höchstens %3 (%4 bis %5 Kastrationen am Tag); mehr Tage fassen mehr.")
                      .arg(o.castrations)
                      .arg(o.days)
                      .arg(held)
                      .arg(MinCastrationsPerDay)
                      .arg(MaxCastrationsPerDay);
            return std::nullopt;
        }
        o.castrations = held;
    }
    // Tested after the loop because silentfor may stand before silent in the text.
    if (o.silentFor && !o.silentBoard) {
        why = QCoreApplication::translate("SimOptions",
                                          "silentfor ohne silent: welche Platine soll verstummen?");
        return std::nullopt;
    }
    // Equal times are refused as well, since the adapter would then never be away.
    if (o.plugInAt && (!o.unplugAt || *o.plugInAt <= *o.unplugAt)) {
        why = QCoreApplication::translate("SimOptions", "plugin braucht ein früheres unplug.");
        return std::nullopt;
    }
    return o;
}

}  // namespace kv4100
