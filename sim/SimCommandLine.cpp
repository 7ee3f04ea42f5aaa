/*
 * Turns the program's arguments into a SimCommand, or into nothing and an error sentence. The
 * machine's flags come from SimOptionTable(): each row becomes a parser option, and those the user
 * set are joined into one comma-separated text for ParseSimOptions, which checks them. The steps
 * run in order and the first failure ends them: parsing, a search for options lacking their value,
 * help and version, stray arguments, then the individual values. Help and version return early,
 * before the remaining values are looked at.
 */
#include "sim/SimCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <limits>

namespace kv4100 {

using std::chrono::milliseconds;

namespace {

// Only marked for translation here, since a constant is initialised before any translator is
// installed. The lookup happens in ParseSimCommandLine and must use the same context name.
const char* const Description = QT_TRANSLATE_NOOP(
    "SimCommandLine",
    "Simulierte Kestrivon4100: vier Platinen mit Statusverkehr, Parametern und beiden\n"
    "Aufzeichnungsspeichern auf einem Qt-CAN-Bus, etwa für das Servicewerkzeug mit\n"
    "KV4100_CAN=virtualcan:can0 in einem zweiten Prozess.\n"
    "\n"
    "Raten P sind Wahrscheinlichkeiten von 0 bis 1. ZEIT und DAUER: 10s, 500ms, 2m oder eine\n"
    "Zahl in Sekunden; Zeiten zählen ab dem Programmstart. Alle Fehler sind mit --seed\n"
    "wiederholbar. Dieselben Angaben gelten als Text in KV4100_SIM für den Treiber im\n"
    "Werkzeug (KV4100_CAN=sim), etwa \"seed=7,loss=0.05,wrap,silent=heater@10s\".\n"
    "Im Programm trennt unplug/plugin die Maschine vom Bus (nichts wird gesendet oder\n"
    "gelesen).");

}  // namespace

std::optional<SimCommand> ParseSimCommandLine(const QStringList& arguments, QString* error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("SimCommandLine", Description));
    // Reads -seed like --seed instead of as the separate letters s, e, e and d.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are ordinary options, so this function returns to its caller with a flag
    // set instead of printing and exiting by itself.
    const QCommandLineOption help(
        {"h", "help"}, QCoreApplication::translate("SimCommandLine", "Diese Hilfe zeigen."));
    const QCommandLineOption version(
        "version", QCoreApplication::translate("SimCommandLine", "Die Version zeigen."));
    const QCommandLineOption bus(
        "bus",
        QCoreApplication::translate(
            "SimCommandLine", "Qt-CAN-Bus als PLUGIN:SCHNITTSTELLE (Vorgabe virtualcan:can0)."),
        QCoreApplication::translate("SimCommandLine", "PLUGIN:SCHNITTSTELLE"));
    const QCommandLineOption quitAfter(
        "quit-after", QCoreApplication::translate("SimCommandLine", "Nach SEKUNDEN beenden."),
        QCoreApplication::translate("SimCommandLine", "SEKUNDEN"));
    const QCommandLineOption text(
        "options",
        QCoreApplication::translate("SimCommandLine", "Optionen als Text wie in KV4100_SIM."),
        "TEXT");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(bus);
    parser.addOption(quitAfter);
    const QCommandLineOption record(
        "record",
        QCoreApplication::translate(
            "SimCommandLine",
            "Jeden Frame auf dem Bus mit Zeit in DATEI schreiben (candump-Format)."),
        QCoreApplication::translate("SimCommandLine", "DATEI"));
    parser.addOption(record);
    parser.addOption(text);
    // The program takes --lang out before the parser sees the arguments; listed for the help.
    parser.addOption(QCommandLineOption(
        "lang",
        QCoreApplication::translate("SimCommandLine",
                                    "Sprache der Meldungen: de oder en (auch KV4100_LANG)."),
        QCoreApplication::translate("SimCommandLine", "SPRACHE")));
    QList<QCommandLineOption> machine;
    for (const SimOptionInfo& info : SimOptionTable()) {
        // A null valueName makes a flag without a value. Its empty valueName() is what the loops
        // below use to tell the two kinds apart.
        machine.append(
            info.valueName
                ? QCommandLineOption(QString::fromLatin1(info.key),
                                     QCoreApplication::translate("SimOptions", info.help),
                                     QCoreApplication::translate("SimOptions", info.valueName))
                : QCommandLineOption(QString::fromLatin1(info.key),
                                     QCoreApplication::translate("SimOptions", info.help)));
        // The parser refuses a name that is already taken, so a key in the table must differ from
        // the options added above.
        parser.addOption(machine.back());
    }

    // parse() just reports failure, whereas process() would print the error and end the program.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // "--loss --bus x" gives --loss the value "--bus" and leaves "x" over; name the option that
    // lacks its value rather than the argument left over.
    QList<QCommandLineOption> all = {help, version, bus, quitAfter, record, text};
    all.append(machine);
    QStringList names;
    for (const QCommandLineOption& option : std::as_const(all)) {
        // All spellings are collected, so both h and help are recognised when they turn up as a
        // value.
        names << option.names();
    }
    for (const QCommandLineOption& option : std::as_const(all)) {
        if (option.valueName().isEmpty()) {
            continue;
        }
        for (const QString& value : parser.values(option)) {
            // Cut at the equals sign so that "--loss --seed=7" is caught too: the value "--seed=7"
            // becomes "--seed", which matches the option seed.
            const QString name = value.section('=', 0, 0);
            // Both conditions are needed. A value like "-5" starts with a dash but names no
            // option, and a file called "bus" names one but has no dash; both are accepted. The
            // inner QString is a copy because remove() edits in place, and the message needs the
            // dashes.
            if (name.startsWith('-') &&
                names.contains(QString(name).remove(QRegularExpression("^--?")))) {
                *error = QCoreApplication::translate("SimCommandLine",
                                                     "--%1 erwartet %2, nicht die Option \"%3\".")
                             .arg(option.names().first(), option.valueName(), name);
                return std::nullopt;
            }
        }
    }
    SimCommand command;
    // Comes before the check for stray arguments, so help appears despite them. If help and
    // version are both given, help wins.
    if (parser.isSet(help)) {
        command.showHelp = true;
        command.helpText = parser.helpText();
        return command;
    }
    if (parser.isSet(version)) {
        command.showVersion = true;
        return command;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QCoreApplication::translate("SimCommandLine", "Unerwartetes Argument: \"%1\".")
                     .arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    // Without --bus, plugin and interface keep the values SimCommand starts with.
    if (parser.isSet(bus)) {
        const QString value = parser.value(bus);
        const qsizetype colon = value.indexOf(':');
        // Not above 0 covers a missing colon (-1) and an empty plugin; the second test covers an
        // empty interface. In "virtualcan:can0" the colon is at 10, so the first 10 characters are
        // the plugin and the text from 11 on is the interface. Further colons stay in the
        // interface.
        if (colon <= 0 || colon == value.size() - 1) {
            *error = QCoreApplication::translate(
                         "SimCommandLine", "--bus erwartet PLUGIN:SCHNITTSTELLE, nicht \"%1\".")
                         .arg(value);
            return std::nullopt;
        }
        command.plugin = value.left(colon);
        command.interface = value.mid(colon + 1);
    }
    if (parser.isSet(quitAfter)) {
        // Stays empty when the text is no duration, so it has to be tested before it is read
        // below. The longest accepted time is 2147483647 ms, which the message rounds down to
        // 2147483 seconds.
        command.quitAfter = ParseSimDuration(parser.value(quitAfter));
        if (!command.quitAfter) {
            *error = QCoreApplication::translate("SimCommandLine",
                                                 "--quit-after erwartet Sekunden, nicht \"%1\".")
                         .arg(parser.value(quitAfter));
            return std::nullopt;
        }
        // The program quits through a timer, which holds whole milliseconds in an int.
        if (*command.quitAfter > milliseconds(std::numeric_limits<int>::max())) {
            *error = QCoreApplication::translate(
                         "SimCommandLine",
                         "--quit-after erlaubt höchstens %1 Sekunden (gut 24 Tage), nicht \"%2\".")
                         .arg(QString::number(std::numeric_limits<int>::max() / 1000),
                              parser.value(quitAfter));
            return std::nullopt;
        }
    }
    // No isSet test is needed: value() gives an empty string when --record is absent.
    command.recordPath = parser.value(record);
    // The flags become one option text, after the --options text so that a flag wins.
    QStringList items;
    if (parser.isSet(text)) {
        items << parser.value(text);
    }
    // Walks the flags in table order, not in the order typed. "--seed 9 --options seed=7,wrap"
    // becomes "seed=7,wrap,seed=9".
    for (const QCommandLineOption& option : machine) {
        if (!parser.isSet(option)) {
            continue;
        }
        const QString key = option.names().first();
        // For a flag given several times, value() returns the last one.
        items << (option.valueName().isEmpty() ? key : key + '=' + parser.value(option));
    }
    // Errors in single flags surface here as well, with ParseSimOptions writing the sentence into
    // *error, so both ways of giving options obey the same rules.
    const auto options = ParseSimOptions(items.join(','), error);
    if (!options) {
        return std::nullopt;
    }
    command.options = *options;
    return command;
}

}  // namespace kv4100
