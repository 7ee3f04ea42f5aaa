/*
 * Turns the argument list into a CliOptions, or into one message that says why it cannot, and
 * holds the help text. Parsing goes in two passes: the first collects options and plain words in
 * whatever order they come, the second looks the words up in a table of commands, counts the
 * operands and reads them. Only then is it known which options fit, so the tests for options at
 * the wrong command come after the lookup. The first problem found ends the parsing. Nothing here
 * opens a file, an archive or an adapter; the code that runs a command relies on the combinations
 * refused here.
 */
#include "cli/CliOptions.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "archive/DayComplications.h"
#include "archive/MedicineRules.h"
#include "can/Protocol.h"

namespace kv4100 {
namespace {

// One row of the command table. The parser accepts from operands up to operands plus
// optionalOperands further words, so code that reads an operand below the first number needs no
// test of its own.
struct CommandWords {
    const char* first;
    const char* second;  // nullptr for a one-word command
    CliCommand command;
    int operands;  // after the command words
    // Comes on top of operands; rows that leave it out take an exact number.
    int optionalOperands = 0;
};

// The parser finds its command here, and UnknownCommand draws its suggestions from the same rows.
// A new archive command also needs its case in IsArchiveCommand and its lines in CliUsage. Example
// of the counts: archive complications has 2 and 5, so it takes 2 to 7 operands, and archive
// verify takes none or one.
constexpr CommandWords Commands[] = {
    {"status", nullptr, CliCommand::Status, 0},
    {"params", "read", CliCommand::ParamsRead, 0},
    {"params", "write", CliCommand::ParamsWrite, 1},
    {"params", "set", CliCommand::ParamsSet, 2},
    {"clock", "set", CliCommand::ClockSet, 0},
    {"records", "castrations", CliCommand::RecordsCastrations, 0},
    {"records", "daily", CliCommand::RecordsDaily, 0},
    {"archive", "machines", CliCommand::ArchiveMachines, 0},
    {"archive", "days", CliCommand::ArchiveDays, 1},
    {"archive", "readouts", CliCommand::ArchiveReadOuts, 1},
    {"archive", "report", CliCommand::ArchiveReport, 1},
    {"archive", "csv", CliCommand::ArchiveCsv, 1},
    {"archive", "verify", CliCommand::ArchiveVerify, 0, 1},
    {"archive", "params", CliCommand::ArchiveParams, 1},
    {"archive", "sync", CliCommand::ArchiveSync, 0},
    {"archive", "server", CliCommand::ArchiveServerSetup, 1},
    {"archive", "backup", CliCommand::ArchiveBackup, 1},
    {"archive", "export", CliCommand::ArchiveExport, 0},
    {"archive", "import", CliCommand::ArchiveImport, 1},
    // SERIAL DATE, then "none" or up to one KIND=N per kind
    {"archive", "complications", CliCommand::ArchiveComplications, 2, 5},
    {"archive", "duties", CliCommand::ArchiveDuties, 1},
    {"archive", "medicine", CliCommand::ArchiveMedicine, 1},
    {"archive", "druglog", CliCommand::ArchiveDrugLog, 1},
    // nothing (the list), add NAME, check NAME DATE, course NAME DATE
    {"archive", "persons", CliCommand::ArchivePersons, 0, 3},
    // add DATE, list
    {"archive", "review", CliCommand::ArchiveReview, 1, 1},
    {"service", "report", CliCommand::ServiceReport, 0},
};

// A date as the command line takes it: YYYY-MM-DD.
std::optional<QDate> ParseDate(const QString& text) {
    // Static, so the pattern is compiled once and not for each date.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // Both tests are needed. The pattern demands the full number of digits, so 2024-2-3 is
    // refused; the calendar test refuses 2024-02-30, which has the right form.
    if (!form.match(text).hasMatch() || !date.isValid()) {
        return std::nullopt;
    }
    return date;
}

// Sets the text and gives the empty result in one step, so callers can write return Fail(...). The
// pointer is dereferenced without a test: callers of ParseCliArguments must pass a real QString.
std::optional<CliOptions> Fail(QString* error, const QString& text) {
    *error = text;
    return std::nullopt;
}

// "-40" or "-2,5" is a value (params set 8 -40), not an option.
bool IsNegativeNumber(const QString& argument) {
    // Only the character after the minus is looked at. "-4x" counts as a value too and is left to
    // whoever reads the number, while "-o" and a lone "-" do not count.
    return argument.size() > 1 && argument[0] == u'-' && argument[1].isDigit();
}

// "records" alone or "records foo" names the words that may follow "records".
QString UnknownCommand(const QStringList& words) {
    // Expects at least one word. The suggestions come from the table, in its order, so they follow
    // when a command is added.
    QStringList next;
    for (const CommandWords& c : Commands) {
        // One-word commands have no second word to suggest and are passed over.
        if (c.second && words[0] == QLatin1String(c.first)) {
            next << QLatin1String(c.second);
        }
    }
    // No row begins with this word, so there is nothing to suggest and the words are shown as
    // typed.
    if (next.isEmpty()) {
        return QCoreApplication::translate("CliOptions", "Unbekannter Befehl: %1")
            .arg(words.join(u' '));
    }
    // takeLast removes the last word from the list, so the rest can be joined with commas.
    // "params" gives "read, write oder set"; "clock" has only one second word and gives "set"
    // alone.
    const QString last = next.takeLast();
    const QString choices = next.isEmpty() ? last
                                           : QCoreApplication::translate("CliOptions", "%1 oder %2")
                                                 .arg(next.join(QStringLiteral(", ")), last);
    // With one word the command is incomplete, with more the second is wrong. Only the first two
    // are named: "records foo bar" is reported as "records foo".
    return words.size() == 1
               ? QCoreApplication::translate("CliOptions", "Unvollständiger Befehl: %1 (%2)")
                     .arg(words[0], choices)
               : QCoreApplication::translate("CliOptions", "Unbekannter Befehl: %1 (%2)")
                     .arg(words.mid(0, 2).join(u' '), choices);
}

// archive complications: after the date either "none" or KIND=N for some kinds, each once;
// an empty text when they are right, else why not.
QString ParseComplications(const QStringList& operands, CliOptions& options) {
    // The caller has already dropped the serial number, so the date is the first operand here.
    const auto date = ParseDate(operands.value(0));
    if (!date) {
        return QCoreApplication::translate("CliOptions",
                                           "archive complications erwartet ein Datum als "
                                           "JJJJ-MM-TT, nicht \"%1\".")
            .arg(operands.value(0));
    }
    options.day = *date;
    const QStringList kinds = operands.mid(1);
    // Built before the tests because two different messages below use it.
    const QString expected = QCoreApplication::translate(
        "CliOptions",
        "archive complications braucht \"none\" oder ART=ANZAHL mit den Arten awake, "
        "breathing, circulation, allergic, death.");
    // Saying nothing is not the same as "none": an entry without any statement is refused, and so
    // is "none" beside a kind, which would contradict itself.
    if (kinds.isEmpty() || (kinds.contains(QStringLiteral("none")) && kinds.size() > 1)) {
        return expected;
    }
    // Leaves options.complications as it was created.
    if (kinds.first() == u"none") {
        return QString();
    }
    // Keeps which kinds were named. The counts alone could not show it, because awake=0 is a valid
    // entry and must still make a second awake an error. The array is indexed by the kind's enum
    // value, as options.complications is.
    std::array<bool, 5> given{};
    for (const QString& k : kinds) {
        // Without "=" the position is -1, and left(-1) gives the whole text. "awake" is then a
        // known kind, but no count is read, ok stays false and the word is refused. "awake=2" has
        // the position 5 and gives the kind awake with the count 2.
        const qsizetype at = k.indexOf(u'=');
        const auto kind = ComplicationKindFromKey(k.left(at));
        bool ok = false;
        // The test at > 0 also refuses "=2", where the kind is missing.
        const int count = at > 0 ? k.mid(at + 1).toInt(&ok) : 0;
        if (!kind || !ok || count < 0) {
            return QCoreApplication::translate("CliOptions",
                                               "\"%1\" ist keine Komplikation mit Anzahl. %2")
                .arg(k, expected);
        }
        // awake=1 awake=2 is refused instead of adding the two or letting the last one win.
        if (given[size_t(*kind)]) {
            return QCoreApplication::translate("CliOptions", "%1 ist zweimal angegeben.")
                .arg(k.left(at));
        }
        given[size_t(*kind)] = true;
        options.complications[size_t(*kind)] = count;
    }
    return QString();
}

// The command's words after "archive medicine", "persons" or "review", and the options each
// takes; an empty text when they are right, else why not.
QString ParseFarmRecords(const QStringList& operands, CliOptions& options) {
    // ParseCliArguments calls this for each command, not only for the three. The part up to the
    // switch refuses options that belong to another command; the switch then reads the operands.
    // value(0) gives an empty text when there are no operands, so the three flags are false then.
    const bool medicineAdd =
        options.command == CliCommand::ArchiveMedicine && operands.value(0) == u"add";
    const bool personsAdd =
        options.command == CliCommand::ArchivePersons && operands.value(0) == u"add";
    const bool reviewAdd =
        options.command == CliCommand::ArchiveReview && operands.value(0) == u"add";
    // The name is a plain text whose emptiness means "not given"; that works because the parser
    // refuses an empty --name. This has to be worked out before the switch, where the persons
    // commands put their NAME operand into the same options.name.
    const bool medicineFields = options.supplier || options.proof || options.withdrawal ||
                                options.dose || options.since || options.discontinued ||
                                !options.name.isEmpty();
    if (medicineFields && !medicineAdd) {
        return QCoreApplication::translate(
            "CliOptions",
            "--name, --supplier, --proof, --withdrawal, --dose, --since und --discontinued "
            "gelten für archive medicine add.");
    }
    // The vet belongs to two commands: the one named with a medicine and the one a review was held
    // with.
    if (options.vet && !medicineAdd && !reviewAdd) {
        return QCoreApplication::translate(
            "CliOptions", "--vet gilt für archive medicine add und archive review add.");
    }
    if (options.certified && !personsAdd) {
        return QCoreApplication::translate("CliOptions",
                                           "--certified gilt für archive persons add.");
    }
    // The certificate number also goes with a day's complications, so that command is let through
    // beside persons add.
    if (options.certificate && !personsAdd && options.command != CliCommand::ArchiveComplications) {
        return QCoreApplication::translate(
            "CliOptions", "--certificate gilt für archive complications und archive persons add.");
    }
    if (options.note && !reviewAdd && options.command != CliCommand::ArchiveComplications) {
        return QCoreApplication::translate(
            "CliOptions", "--note gilt für archive complications und archive review add.");
    }
    switch (options.command) {
        case CliCommand::ArchiveMedicine:
            // The caller has stored the first operand as the serial number. For this command it is
            // the action, so "archive medicine list" would otherwise leave a machine called
            // "list". The two cases below clear it for the same reason.
            options.serial.clear();
            // The command table demands one operand for medicine, so the first is there.
            options.action = operands[0];
            if (options.action != u"add" && options.action != u"list") {
                return QCoreApplication::translate("CliOptions", "Unbekannter Befehl: %1 (%2)")
                    .arg(QStringLiteral("archive medicine ") + operands[0],
                         QStringLiteral("add, list"));
            }
            // CliArchive::Medicines reads options_.farm without a test when it adds, so this
            // refusal is what it relies on. For list the farm stays optional.
            if (medicineAdd && (!options.farm || options.name.isEmpty())) {
                return QCoreApplication::translate(
                    "CliOptions", "archive medicine add braucht --farm NAME und --name TEXT.");
            }
            return QString();
        case CliCommand::ArchivePersons: {
            options.serial.clear();
            // The list has no word of its own here: it is what the command does without operands,
            // and "archive persons list" is refused below as unknown.
            if (operands.isEmpty()) {
                options.action = QStringLiteral("list");
                return QString();
            }
            options.action = operands[0];
            // check and course carry their date as an operand, add carries it in --certified; the
            // number of operands and the later tests follow from this.
            const bool dated = options.action == u"check" || options.action == u"course";
            if (options.action != u"add" && !dated) {
                return QCoreApplication::translate("CliOptions", "Unbekannter Befehl: %1 (%2)")
                    .arg(QStringLiteral("archive persons ") + operands[0],
                         QStringLiteral("add, check, course"));
            }
            options.name = operands.value(1).trimmed();
            // The action counts as an operand: 3 stands for action, name and date, 2 for action
            // and name. A name with a blank has to be quoted, since unquoted it comes as two
            // operands and the count no longer fits.
            if (options.name.isEmpty() || operands.size() != (dated ? 3 : 2)) {
                return dated ? QCoreApplication::translate(
                                   "CliOptions",
                                   "archive persons check und course brauchen NAME und DATUM.")
                             : QCoreApplication::translate(
                                   "CliOptions",
                                   "archive persons add braucht NAME, --certificate NR und "
                                   "--certified DATUM.");
            }
            // Whether the date lies after today is not tested here but in CliArchive::Persons,
            // which has the clock.
            if (dated) {
                const auto date = ParseDate(operands[2]);
                if (!date) {
                    return QCoreApplication::translate(
                               "CliOptions", "%1 erwartet ein Datum als JJJJ-MM-TT, nicht \"%2\".")
                        .arg(QStringLiteral("archive persons ") + options.action, operands[2]);
                }
                options.day = *date;
            } else if (!options.certificate || options.certificate->isEmpty() ||
                       !options.certified) {
                // The certificate was trimmed when it was read, so one made of blanks is empty by
                // now and refused like a missing one.
                return QCoreApplication::translate(
                    "CliOptions",
                    "archive persons add braucht NAME, --certificate NR und --certified "
                    "DATUM.");
            }
            return QString();
        }
        case CliCommand::ArchiveReview:
            options.serial.clear();
            options.action = operands[0];
            // list takes no further word; with one it falls to the next test and is refused.
            if (options.action == u"list" && operands.size() == 1) {
                return QString();
            }
            if (options.action != u"add") {
                return QCoreApplication::translate("CliOptions", "Unbekannter Befehl: %1 (%2)")
                    .arg(QStringLiteral("archive review ") + operands[0],
                         QStringLiteral("add, list"));
            }
            // The table allows one or two operands because list needs one. add needs both, and
            // CliArchive::Review reads the farm and the vet without testing them again.
            if (operands.size() != 2 || !options.farm || !options.vet) {
                return QCoreApplication::translate(
                    "CliOptions", "archive review add braucht DATUM, --farm NAME und --vet NAME.");
            }
            // As with the persons' dates, only the form is judged here; CliArchive::Review refuses
            // a day after today.
            if (const auto date = ParseDate(operands[1])) {
                options.day = *date;
                return QString();
            }
            return QCoreApplication::translate(
                       "CliOptions", "%1 erwartet ein Datum als JJJJ-MM-TT, nicht \"%2\".")
                .arg(QStringLiteral("archive review add"), operands[1]);
        // The other commands come only for the tests above the switch.
        default:
            return QString();
    }
}

}  // namespace

// ParseCliArguments uses this to decide whether the first operand is a serial number and whether
// --server may be given. An archive command missing from the list would have its serial number
// dropped without a message and would be refused with --server.
bool IsArchiveCommand(CliCommand command) {
    switch (command) {
        case CliCommand::ArchiveMachines:
        case CliCommand::ArchiveDays:
        case CliCommand::ArchiveReadOuts:
        case CliCommand::ArchiveReport:
        case CliCommand::ArchiveCsv:
        case CliCommand::ArchiveVerify:
        case CliCommand::ArchiveParams:
        case CliCommand::ArchiveSync:
        case CliCommand::ArchiveServerSetup:
        case CliCommand::ArchiveBackup:
        case CliCommand::ArchiveExport:
        case CliCommand::ArchiveImport:
        case CliCommand::ArchiveComplications:
        case CliCommand::ArchiveDuties:
        case CliCommand::ArchiveMedicine:
        case CliCommand::ArchiveDrugLog:
        case CliCommand::ArchivePersons:
        case CliCommand::ArchiveReview:
            return true;
        default:
            return false;
    }
}

// Returns nothing after setting *error. Callers should look at the result and not at the text,
// since on success the text is left as it was.
std::optional<CliOptions> ParseCliArguments(const QStringList& arguments, QString* error) {
    CliOptions options;
    QStringList words;
    bool onlyOperands = false;  // after "--"
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // After "--" even a word such as --json is an operand, which allows file names that begin
        // with a dash.
        if (onlyOperands) {
            words << a;
            continue;
        }
        // Takes the next argument and moves the loop's index past it, so it may be called only
        // once for an option. The argument is taken as it is, even with a leading dash: "--note
        // -x" gives the note "-x".
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                return std::nullopt;
            }
            return arguments[++i];
        };
        // Help ends the parsing at once, so nothing after it is judged and no command is needed.
        // What stands before it has already been read: an unknown option in front of --help is
        // still an error.
        if (a == u"--help" || a == u"-h") {
            options.command = CliCommand::Help;
            return options;
        }
        if (a == u"--version") {
            options.command = CliCommand::Version;
            return options;
        }
        if (a == u"--") {
            onlyOperands = true;
        } else if (a == u"--json") {
            // The switches are only noted here. The command may come later on the line, so the
            // tests of whether a switch fits it wait until it is known.
            options.json = true;
        } else if (a == u"--service") {
            options.serviceColumns = true;
        } else if (a == u"--no-archive") {
            options.noArchive = true;
        } else if (a == u"--strict") {
            options.strict = true;
        } else if (a == u"--force") {
            options.force = true;
        } else if (a == u"--due") {
            options.due = true;
        } else if (a == u"--detail") {
            options.detail = true;
        } else if (a == u"--server") {
            options.server = true;
        } else if (a == u"--all-machines") {
            options.allMachines = true;
        } else if (a == u"--repair") {
            options.repair = true;
        } else if (a == u"--discontinued") {
            options.discontinued = true;
        } else if (a == u"--can" || a == u"--timeout" || a == u"-o" || a == u"--output" ||
                   a == u"--from" || a == u"--to" || a == u"--farm" || a == u"--technician" ||
                   a == u"--serial" || a == u"--group" || a == u"--person" ||
                   a == u"--certificate" || a == u"--note" || a == u"--name" ||
                   a == u"--supplier" || a == u"--proof" || a == u"--vet" || a == u"--withdrawal" ||
                   a == u"--dose" || a == u"--since" || a == u"--certified") {
            // The options in this list share the reading of the value; the chain below sorts them
            // out. An empty text is allowed for those not named in the next test, among them
            // --note, --supplier, --proof and --dose, where it means "blank".
            const auto v = value();
            // An empty name would mean "no file" or "no farm" where a name is asked for.
            if (!v || ((a == u"-o" || a == u"--output" || a == u"--farm" || a == u"--serial" ||
                        a == u"--group" || a == u"--name" || a == u"--vet") &&
                       v->trimmed().isEmpty())) {
                return Fail(error, QCoreApplication::translate("CliOptions",
                                                               "Option %1 braucht einen Wert.")
                                       .arg(a));
            }
            if (a == u"--can") {
                options.can = *v;
            } else if (a == u"--timeout") {
                bool ok = false;
                const double seconds = v->toDouble(&ok);
                if (!ok || seconds <= 0 || seconds > 86400) {
                    return Fail(error, QCoreApplication::translate(
                                           "CliOptions",
                                           "--timeout erwartet Sekunden zwischen 0 und 86400, "
                                           "nicht \"%1\".")
                                           .arg(*v));
                }
                // 2.5 seconds become 2500. The upper limit also keeps the product within int:
                // 86400 times 1000 is 86,400,000.
                options.timeoutMs = static_cast<int>(seconds * 1000);
            } else if (a == u"--withdrawal") {
                bool ok = false;
                const int days = v->toInt(&ok);
                // 0 is a valid withdrawal time and differs from leaving the option out, which
                // keeps the optional empty.
                if (!ok || days < 0 || days > 3650) {
                    return Fail(error, QCoreApplication::translate(
                                           "CliOptions",
                                           "--withdrawal erwartet die Wartezeit in Tagen (0 bis "
                                           "3650), nicht \"%1\".")
                                           .arg(*v));
                }
                options.withdrawal = days;
            } else if (a == u"--dose") {
                // An empty dose passes, so that a later entry can blank an earlier one. ParseDose
                // serves only as a test here; the text itself is stored, trimmed.
                if (!v->trimmed().isEmpty() && !ParseDose(*v)) {
                    return Fail(error, QCoreApplication::translate(
                                           "CliOptions",
                                           "--dose erwartet die Menge je Ferkel als Zahl mit "
                                           "Einheit, etwa \"0,5 ml\", nicht \"%1\".")
                                           .arg(*v));
                }
                options.dose = v->trimmed();
            } else if (a == u"--name") {
                // Trimmed because CliArchive::Medicines compares the name exactly with the stored
                // ones; a stray blank would start a second medicine.
                options.name = v->trimmed();
            } else if (a == u"--supplier") {
                options.supplier = v->trimmed();
            } else if (a == u"--proof") {
                options.proof = v->trimmed();
            } else if (a == u"--vet") {
                options.vet = v->trimmed();
            } else if (a == u"--from" || a == u"--to" || a == u"--since" || a == u"--certified") {
                // The four date options share one form and one message, which names the option as
                // it was typed.
                const auto date = ParseDate(*v);
                if (!date) {
                    return Fail(error, QCoreApplication::translate(
                                           "CliOptions",
                                           "%1 erwartet ein Datum als JJJJ-MM-TT, nicht \"%2\".")
                                           .arg(a, *v));
                }
                // What is neither --since nor --certified is --from or --to, and the conditional
                // in the last branch picks the one to assign.
                if (a == u"--since") {
                    options.since = *date;
                } else if (a == u"--certified") {
                    options.certified = *date;
                } else {
                    (a == u"--from" ? options.from : options.to) = *date;
                }
            } else if (a == u"--farm") {
                options.farm = v->trimmed();
            } else if (a == u"--technician") {
                options.technician = v->trimmed();
            } else if (a == u"--serial") {
                // The one option here that collects: each further --serial adds a machine. For the
                // others a repeated option replaces the earlier value.
                options.serials << v->trimmed();
            } else if (a == u"--group") {
                options.group = v->trimmed();
            } else if (a == u"--person") {
                options.person = v->trimmed();
            } else if (a == u"--certificate") {
                options.certificate = v->trimmed();
            } else if (a == u"--note") {
                options.note = v->trimmed();
            } else {
                // Only -o and --output are left for this branch. An option added to the list above
                // without a branch of its own would end up here and change the output file. The
                // path is kept untrimmed.
                options.output = *v;
            }
        } else if (a.startsWith(u'-') && a.size() > 1 && !IsNegativeNumber(a)) {
            // A lone "-" and negative numbers do not get here and count as words, so "params set 8
            // -40" has the operands 8 and -40.
            return Fail(error,
                        QCoreApplication::translate("CliOptions", "Unbekannte Option: %1").arg(a));
        } else {
            words << a;
        }
    }
    // Reached also when only options were given, for instance --json alone.
    if (words.isEmpty()) {
        return Fail(error, QCoreApplication::translate("CliOptions", "Kein Befehl angegeben."));
    }
    const CommandWords* match = nullptr;
    for (const CommandWords& c : Commands) {
        if (words[0] != QLatin1String(c.first)) {
            continue;
        }
        // For a one-word command the first word decides; what follows are operands and are counted
        // below.
        if (!c.second) {
            match = &c;
            break;
        }
        // A first word alone, or with an unknown second one, matches no row and leaves match null.
        if (words.size() > 1 && words[1] == QLatin1String(c.second)) {
            match = &c;
            break;
        }
    }
    if (!match) {
        return Fail(error, UnknownCommand(words));
    }
    // The number of command words, so that operands begins right behind them.
    const int used = match->second ? 2 : 1;
    const QStringList operands = words.mid(used);
    if (operands.size() < match->operands ||
        operands.size() > match->operands + match->optionalOperands) {
        // Too many operands: the index is the largest number allowed, which is the position of the
        // first surplus one. "archive verify A B" allows 0 + 1, so operands[1], the B, is named.
        return Fail(error,
                    operands.size() < match->operands
                        ? QCoreApplication::translate("CliOptions", "Zu wenige Angaben für \"%1\".")
                              .arg(words.mid(0, used).join(u' '))
                        : QCoreApplication::translate("CliOptions", "Unerwartetes Argument: %1")
                              .arg(operands[match->operands + match->optionalOperands]));
    }
    // From here on the operands required by the table exist, so the code below reads operands[0],
    // and operands[1] for params set, without testing the size.
    options.command = match->command;
    // The table knows two command words only, so the third word of "archive server setup" is
    // counted as an operand and checked here.
    if (options.command == CliCommand::ArchiveServerSetup && operands[0] != u"setup") {
        return Fail(error, QCoreApplication::translate("CliOptions", "Unbekannter Befehl: %1 (%2)")
                               .arg(words.mid(0, 3).join(u' '), QStringLiteral("setup")));
    }
    if (options.command == CliCommand::ParamsWrite) {
        options.file = operands[0];
    } else if (options.command == CliCommand::ParamsSet) {
        bool ok = false;
        const int index = operands[0].toInt(&ok);
        // The first test is for a whole number, the rest for the range 0 to ParamCount - 1, whose
        // upper end the message names.
        if (!ok || index < 0 || index >= ParamCount) {
            return Fail(error, QCoreApplication::translate(
                                   "CliOptions",
                                   "Parameter \"%1\" gibt es nicht: erlaubt sind die Nummern 0 "
                                   "bis %2.")
                                   .arg(operands[0], QString::number(ParamCount - 1)));
        }
        options.paramIndex = index;
        // Kept as typed and not judged here; the help allows numbers as well as dates.
        options.paramValue = operands[1];
    } else if (options.command == CliCommand::ArchiveBackup ||
               options.command == CliCommand::ArchiveImport) {
        // For backup the file to write, for import the one to read.
        options.file = operands[0];
    } else if (IsArchiveCommand(options.command) && !operands.isEmpty() &&
               options.command != CliCommand::ArchiveServerSetup) {
        // For medicine, persons and review this is the action and not a machine; ParseFarmRecords
        // clears it again. archive verify without an operand skips this and keeps the serial
        // number empty.
        options.serial = operands[0];
    }
    // mid(1) drops the serial number, so ParseComplications sees the date first. The other branch
    // refuses --person elsewhere; --certificate and --note serve further commands and are tested
    // in ParseFarmRecords.
    if (options.command == CliCommand::ArchiveComplications) {
        if (const QString wrong = ParseComplications(operands.mid(1), options); !wrong.isEmpty()) {
            return Fail(error, wrong);
        }
    } else if (options.person) {
        return Fail(error, QCoreApplication::translate("CliOptions",
                                                       "--person gilt für archive complications."));
    }
    // Has to come after the serial number is stored, because it clears it for the commands whose
    // first operand is an action.
    if (const QString wrong = ParseFarmRecords(operands, options); !wrong.isEmpty()) {
        return Fail(error, wrong);
    }
    // Equal dates pass and mean a single day. With only one of the two given there is nothing to
    // compare.
    if (options.from && options.to && *options.from > *options.to) {
        return Fail(error, QCoreApplication::translate("CliOptions", "--from liegt nach --to."));
    }
    // The commands tested here and below have no form for the standard output, so a missing -o is
    // refused before any work starts.
    if (options.command == CliCommand::ArchiveReport && options.output.isEmpty()) {
        return Fail(error, QCoreApplication::translate("CliOptions",
                                                       "archive report braucht -o DATEI.pdf."));
    }
    // Only the presence of a file name is tested, not its ending.
    if (options.command == CliCommand::ArchiveDrugLog && options.output.isEmpty()) {
        return Fail(error,
                    QCoreApplication::translate(
                        "CliOptions", "archive druglog braucht -o DATEI.csv oder -o DATEI.pdf."));
    }
    if (options.command == CliCommand::ArchiveExport && options.output.isEmpty()) {
        return Fail(error,
                    QCoreApplication::translate("CliOptions", "archive export braucht -o DATEI."));
    }
    // The serial number as an operand and --serial fill different fields: options.serial holds one
    // machine, options.serials the list that CliArchive::Export passes on.
    if (!options.serials.isEmpty() && options.command != CliCommand::ArchiveExport) {
        return Fail(error, QCoreApplication::translate(
                               "CliOptions",
                               "--serial gilt für archive export; die anderen Befehle nennen das "
                               "Gerät ohne Option."));
    }
    if (options.command == CliCommand::ServiceReport && options.output.isEmpty()) {
        return Fail(error, QCoreApplication::translate("CliOptions",
                                                       "service report braucht -o DATEI.pdf."));
    }
    // The report notes its handover in the archive it reads, and the server archive takes only
    // what a laptop's archive sends it; sync is the exchange with the server itself.
    const bool archiveFile = options.command == CliCommand::ArchiveBackup ||
                             options.command == CliCommand::ArchiveExport ||
                             options.command == CliCommand::ArchiveImport;
    // Names the commands that do not work on the server. What remains is machines, days, duties,
    // readouts, csv, verify and params, as the message says. A new archive command is let through
    // unless it is added here.
    if (options.server && (options.command == CliCommand::ArchiveReport ||
                           options.command == CliCommand::ArchiveComplications ||
                           options.command == CliCommand::ArchiveMedicine ||
                           options.command == CliCommand::ArchiveDrugLog ||
                           options.command == CliCommand::ArchivePersons ||
                           options.command == CliCommand::ArchiveReview ||
                           options.command == CliCommand::ArchiveSync ||
                           options.command == CliCommand::ArchiveServerSetup || archiveFile ||
                           !IsArchiveCommand(options.command))) {
        return Fail(error, QCoreApplication::translate(
                               "CliOptions",
                               "--server gilt für archive machines, days, duties, readouts, csv, "
                               "verify und params."));
    }
    // The CSV file and the report have a form of their own.
    if (options.json && (options.command == CliCommand::ArchiveCsv ||
                         options.command == CliCommand::ArchiveReport ||
                         options.command == CliCommand::ArchiveComplications ||
                         options.command == CliCommand::ArchiveDrugLog || archiveFile)) {
        // The condition lists the commands that refuse --json, not those that know it, so a new
        // command with a form of its own has to be added there and the message kept in step.
        return Fail(error, QCoreApplication::translate(
                               "CliOptions",
                               "--json gilt für status, archive machines, days, duties, "
                               "readouts, params, medicine list, persons und review list."));
    }
    // Only the two records commands load records and can end with a status for unreadable ones.
    if (options.strict && options.command != CliCommand::RecordsCastrations &&
        options.command != CliCommand::RecordsDaily) {
        return Fail(error,
                    QCoreApplication::translate(
                        "CliOptions", "--strict gilt für records castrations und records daily."));
    }
    if (options.detail && options.command != CliCommand::ArchiveReport) {
        return Fail(error,
                    QCoreApplication::translate("CliOptions", "--detail gilt für archive report."));
    }
    // --all-machines and --repair change what a sync exchanges and have no meaning for the
    // commands that only read.
    if (options.allMachines && options.command != CliCommand::ArchiveSync) {
        return Fail(error, QCoreApplication::translate("CliOptions",
                                                       "--all-machines gilt für archive sync."));
    }
    if (options.repair && options.command != CliCommand::ArchiveSync) {
        return Fail(error,
                    QCoreApplication::translate("CliOptions", "--repair gilt für archive sync."));
    }
    // An empty group means the option was not given, since the parser refuses an empty value; the
    // help names the default.
    if (!options.group.isEmpty() && options.command != CliCommand::ArchiveServerSetup) {
        return Fail(error, QCoreApplication::translate("CliOptions",
                                                       "--group gilt für archive server setup."));
    }
    // The report tells what changed since the last visit and what was castrated since: both
    // are in the archive only.
    if (options.command == CliCommand::ServiceReport && options.noArchive) {
        // Refused here, before the adapter is opened, instead of writing a report without its
        // comparison.
        return Fail(error,
                    QCoreApplication::translate(
                        "CliOptions", "service report braucht das Archiv (ohne --no-archive)."));
    }
    return options;
}

// One line to put under an error message, in place of the whole help.
QString CliUsageHint() {
    return QCoreApplication::translate("CliOptions", "Hilfe: kv4100-cli --help");
}

// The whole help is one source text. Qt finds a translation by that text, so a changed character
// leaves the old translation unused until it is updated too. Nothing ties the text to the code:
// commands, options, limits and exit statuses have to be changed here by hand. The range "0 bis
// 63" for instance is written out, while the parser takes its limit from ParamCount.
QString CliUsage() {
    // The context is given as a string because these are free functions without a class to supply
    // tr(). It must stay "CliOptions", the context the messages above use.
    return QCoreApplication::translate(
        "CliOptions",
        "Aufruf: kv4100-cli [Optionen] BEFEHL\n"
        "\n"
        "Servicearbeiten am Kestrivon4100 ohne Fenster.\n"
        "\n"
        "Befehle:\n"
        "  status                     Zustand der Platinen, Seriennummer, Geräteuhr, Heizung\n"
        "                             und Gassensor\n"
        "  params read [-o DATEI]     alle Parameter lesen und als Parameterdatei schreiben\n"
        "                             (ohne -o auf die Standardausgabe)\n"
        "  params write DATEI [--force]\n"
        "                             Parameterdatei ins Gerät schreiben\n"
        "  params set N WERT [--force]\n"
        "                             Parameter N (0 bis 63) ändern und zurücklesen\n"
        "                             (auch negativ: params set 8 -40; ein Datum auch als\n"
        "                             JJJJ-MM-TT; die Seriennummer nur mit --force)\n"
        "  clock set                  Geräteuhr auf die Uhrzeit des Rechners stellen\n"
        "  service report -o DATEI.pdf [--technician NAME]\n"
        "                             Servicebericht des Besuchs: liest die Parameter, lädt die\n"
        "                             Kastrationen ins Archiv und schreibt den Bericht\n"
        "                             (der Name des Technikers bleibt gemerkt)\n"
        "  records castrations [-o DATEI.csv] [--service] [--strict]\n"
        "                             Kastrationen laden und als CSV schreiben\n"
        "                             (--service: mit den Gassensorwerten)\n"
        "  records daily [-o DATEI.csv] [--strict]\n"
        "                             Tagesaufzeichnungen laden und als CSV schreiben\n"
        "\n"
        "Archiv (ohne Gerät; Datum als JJJJ-MM-TT):\n"
        "  archive machines [--due] [--json]\n"
        "                             die Geräte im Archiv; --due: nach Fälligkeit des Service\n"
        "                             mit Service-Datum, Reststück und Hinweis\n"
        "  archive days SERIENNR [--from DATUM] [--to DATUM] [--json]\n"
        "                             Kastrationen pro Tag aus beiden Aufzeichnungen\n"
        "  archive complications SERIENNR DATUM none|ART=N... [--person NAME]\n"
        "                 [--certificate NR] [--note TEXT]\n"
        "                             Komplikationen des Tages eintragen (ART: awake,\n"
        "                             breathing, circulation, allergic, death) mit der\n"
        "                             sachkundigen Person; eine spätere Eintragung steht über\n"
        "                             der früheren, die bleibt\n"
        "  archive duties SERIENNR [--from DATUM] [--to DATUM] [--json]\n"
        "                             offene Tage: Kastrationen ohne Komplikationen oder ohne\n"
        "                             Auslesung am selben Tag\n"
        "  archive medicine add --farm NAME --name TEXT [--supplier TEXT] [--proof TEXT]\n"
        "                 [--vet NAME] [--withdrawal TAGE] [--dose MENGE] [--since DATUM]\n"
        "                 [--discontinued]\n"
        "                             Arzneimittel des Betriebs für Kastrationstage eintragen\n"
        "                             (Menge je Ferkel als Zahl mit Einheit, etwa \"0,5 ml\");\n"
        "                             ab --since (Vorgabe heute) steht der Eintrag über dem\n"
        "                             früheren gleichen Namens, der bleibt; --discontinued: ab\n"
        "                             dann nicht mehr verwendet\n"
        "  archive medicine list [--farm NAME] [--json]\n"
        "                             die Arzneimittel der Betriebe, wie sie heute stehen\n"
        "  archive druglog SERIENNR [--from DATUM] [--to DATUM] [--farm NAME]\n"
        "                 -o DATEI.csv|DATEI.pdf\n"
        "                             Arzneimittelnachweis: je Tag mit Kastrationen und\n"
        "                             Arzneimittel des Betriebs eine Zeile mit Menge,\n"
        "                             Wartezeit und sachkundiger Person\n"
        "  archive persons [--due] [--json]\n"
        "                             die sachkundigen Personen mit der nächsten Überprüfung\n"
        "                             und Fortbildung (--due: nur fällige und in 90 Tagen)\n"
        "  archive persons add NAME --certificate NR --certified DATUM\n"
        "  archive persons check NAME DATUM\n"
        "  archive persons course NAME DATUM\n"
        "                             Sachkundenachweis, Überprüfung der praktischen\n"
        "                             Fähigkeiten, Fortbildungsschulung eintragen\n"
        "  archive review add DATUM --farm NAME --vet NAME [--note TEXT]\n"
        "  archive review list [--farm NAME] [--json]\n"
        "                             halbjährliche Besprechung der Komplikationen mit dem\n"
        "                             Betreuungstierarzt\n"
        "  archive readouts SERIENNR [--json]\n"
        "                             die Auslesungen des Geräts mit ihren Prüfsummen (mit\n"
        "                             --server: wann der Server sie annahm und von wem)\n"
        "  archive report SERIENNR [--from DATUM] [--to DATUM] [--farm NAME] [--detail]\n"
        "                 -o DATEI.pdf\n"
        "                             Nachweis als PDF, zugleich die Übergabe an den Betrieb\n"
        "                             (Vorgabe: seit der letzten Übergabe an ihn); --detail:\n"
        "                             mit jeder Kastration, ihren Zeiten und dem Gassensor\n"
        "  archive csv SERIENNR [--from DATUM] [--to DATUM] [-o DATEI.csv] [--service]\n"
        "                             die Kastrationen des Zeitraums als CSV\n"
        "  archive verify [SERIENNR]  Beweiskette jedes Geräts nachrechnen\n"
        "  archive params SERIENNR [--json]\n"
        "                             geänderte Einstellungen des Geräts: alt, neu, wann,\n"
        "                             ob mit dem Werkzeug oder an der Maschine\n"
        "  archive sync [--all-machines] [--repair]\n"
        "                             mit dem Archiv-Server abgleichen: schickt, was ihm fehlt,\n"
        "                             und holt, was andere Rechner zu den Geräten dieses Archivs\n"
        "                             brachten (--all-machines: zu allen Geräten); vergleicht,\n"
        "                             was der Server von den Auslesungen dieses Rechners hält\n"
        "                             (--repair: schickt erneut, was ihm davon fehlt)\n"
        "  archive server setup [--group ROLLE]\n"
        "                             für den Administrator der Datenbank: richtet das Archiv\n"
        "                             auf dem Server ein oder bringt es auf den Stand dieser\n"
        "                             Version; die Gruppe der Techniker (Vorgabe kv4100) darf\n"
        "                             lesen und hinzufügen, nichts ändern\n"
        "  archive backup DATEI       geprüfte Kopie des Archivs, auch während andere Programme\n"
        "                             hineinschreiben\n"
        "  archive export -o DATEI [--serial SERIENNR]... [--farm NAME] [--from DATUM]\n"
        "                 [--to DATUM]\n"
        "                             Archivdatei für den Betrieb: nur diese Geräte (oder die\n"
        "                             des Betriebs) mit Auslesungen, Beweisketten, Bemerkungen\n"
        "                             und Übergaben; ein Zeitraum wählt ganze Auslesungen\n"
        "  archive import DATEI       übernimmt, was DATEI hält und das Archiv nicht (Archiv\n"
        "                             eines anderen Rechners, Export, Sicherung); in ein neues\n"
        "                             Archiv: die Sicherung wiederherstellen\n"
        "\n"
        "Optionen:\n"
        "  --can WERT        CAN-Adapter wie KV4100_CAN: pcan, sim, PLUGIN:SCHNITTSTELLE\n"
        "                    oder replay:DATEI[@4x] (aufgezeichneter Verkehr)\n"
        "  --timeout S       Sekunden, die auf die Hauptplatine gewartet wird (Vorgabe 10)\n"
        "  --json            status, archive machines, days, duties, readouts, params,\n"
        "                    medicine list, persons und review list in maschinenlesbarer\n"
        "                    Form\n"
        "  -o DATEI          Ergebnis in DATEI statt auf die Standardausgabe\n"
        "  --no-archive      records, params, clock: nichts ins Archiv übernehmen\n"
        "  --strict          records: mit 6 enden, wenn das Gerät Aufzeichnungen hält, die\n"
        "                    nicht lesbar sind (sonst 0: Datei und Archiv halten alles\n"
        "                    Lesbare, die übrigen sind mit Nummer benannt und archiviert)\n"
        "  --force           params: auch Werte schreiben, die nicht plausibel sind\n"
        "                    (etwa über 100 °C oder eine negative Anzahl), und eine neue\n"
        "                    Seriennummer\n"
        "  --server          archive machines, days, duties, readouts, csv, verify, params:\n"
        "                    das Archiv auf dem Archiv-Server (alle Rechner) statt der\n"
        "                    Datei\n"
        "  --lang de|en      Sprache der Meldungen (Vorgabe: die des Desktops, sonst Englisch)\n"
        "  --help            diese Hilfe\n"
        "  --version         Version\n"
        "\n"
        "Umgebung: KV4100_CAN wählt den Adapter, KV4100_SIM die Optionen des simulierten\n"
        "Geräts (siehe kv4100-sim --help), KV4100_ARCHIVE die Archivdatei, KV4100_LANG die\n"
        "Sprache, KV4100_ARCHIVE_SERVER den Archiv-Server (postgresql://BENUTZER@RECHNER:5432/\n"
        "DATENBANK; das Kennwort aus ~/.pgpass oder PGPASSWORD), KV4100_ARCHIVE_WAIT die\n"
        "Sekunden, die ein Befehl auf ein anderes Programm wartet, das ins Archiv schreibt\n"
        "(Vorgabe 60), KV4100_SERVER_WAIT die Sekunden, die eine Anweisung auf den\n"
        "Archiv-Server wartet (Vorgabe 60).\n"
        "\n"
        "Rückgabewert: 0 erledigt; 1 Adapter nicht geöffnet, Hauptplatine antwortet nicht oder\n"
        "verstummt; 2 falscher Aufruf, Datei oder Archiv nicht lesbar, Datei oder\n"
        "Standardausgabe nicht schreibbar; 3 erledigt, aber Zeilen oder Parameter ausgelassen,\n"
        "oder keine Parameterdatei; 4 erledigt, aber Aufzeichnungen, Parameter,\n"
        "Schreibvorgänge oder die Übergabe eines Nachweises nicht archiviert, oder archive\n"
        "verify konnte das Archiv nicht wie erwartet lesen; 5 Beweiskette des Archivs gebrochen\n"
        "(archive verify; archive report: Nachweis als ungültig gekennzeichnet); 6 erledigt,\n"
        "aber das Gerät hält nicht lesbare Aufzeichnungen (nur mit --strict).\n"
        "archive duties: 0 nichts offen; 6 mindestens ein Tag offen.\n"
        "archive persons --due: 0 nichts fällig; 6 mindestens eine Person fällig.\n"
        "archive sync: 0 abgeglichen; 1 Archiv-Server nicht erreichbar oder ohne Antwort;\n"
        "4 vom Server abgelehnt (Anmeldung, Datenbank, Version, nicht eingerichtet) oder\n"
        "Auslesungen nicht übernommen; 5 der Server hält von Auslesungen dieses Archivs\n"
        "anderes als das Archiv.\n"
        "archive backup, export: 0 geschrieben und geprüft; 4 nicht geschrieben oder Prüfung\n"
        "nicht bestanden (keine Datei bleibt zurück, eine frühere bleibt, wie sie war).\n"
        "archive import: 0 übernommen (auch wenn nichts neu war); 2 Datei fehlt oder ist kein\n"
        "Archiv; 4 Archiv einer anderen Programmversion oder nicht ganz übernommen; 5 eine\n"
        "Beweiskette der Datei nicht intakt oder sie setzt dieses Archiv fort: nichts "
        "übernommen.\n");
}

}  // namespace kv4100
