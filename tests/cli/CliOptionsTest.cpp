/*
 * Feeds argument lists straight to ParseCliArguments, with no program started and no machine
 * attached. One table holds lines that must parse and the command each selects, two tests look at
 * the values stored in the result, and a second table pairs refused lines with the message they
 * give. The last test checks the text ProgressBarLine builds from a count, a total and the seconds
 * passed.
 */
#include <gtest/gtest.h>

#include "cli/CliOptions.h"
#include "cli/ProgressMeter.h"

namespace kv4100 {
namespace {

// One accepted command line. The name becomes the end of the GoogleTest test name, so it has to be
// unique in the table and free of spaces and dashes; the arguments go to the parser as they stand.
struct GoodLine {
    const char* name;
    QStringList arguments;
    CliCommand command;
};

// The test's name in CTest's list: without it GoogleTest shows the bytes of the pointers,
// which differ from run to run.
void PrintTo(const GoodLine& line, std::ostream* os) {
    *os << line.arguments.join(u' ').toStdString();
}

// Empty on purpose: it only ties the GoodLine parameter to the TEST_P below.
class CliGoodLine : public testing::TestWithParam<GoodLine> {};

TEST_P(CliGoodLine, NamesItsCommand) {
    QString error;
    const auto options = ParseCliArguments(GetParam().arguments, &error);
    // Stops here on a refused line, because the next check reads through the result; the parser's
    // own message then explains the failure.
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->command, GetParam().command);
}

// Rows differ in more than the command: --json stands before the command word in one and after it
// in another, archive verify parses with and without a serial number, and --from and --to may name
// the same day. With --help beside status, Help is the command that comes out. Both persons rows
// expect ArchivePersons, so this table doesn't tell a listing from a course entry. A new command
// gets its row here, and its wrong uses go into the table of UsageErrorsSayWhatIsWrong.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliGoodLine,
    testing::Values(
        GoodLine{"status", {"status"}, CliCommand::Status},
        GoodLine{"statusJson", {"--json", "status"}, CliCommand::Status},
        GoodLine{"paramsRead", {"params", "read", "-o", "x.kv4100"}, CliCommand::ParamsRead},
        GoodLine{"paramsWrite", {"params", "write", "x.kv4100"}, CliCommand::ParamsWrite},
        GoodLine{"paramsSet", {"params", "set", "8", "25,5"}, CliCommand::ParamsSet},
        GoodLine{"clockSet", {"clock", "set", "--can", "sim"}, CliCommand::ClockSet},
        GoodLine{"castrations",
                 {"records", "castrations", "-o", "k.csv", "--service"},
                 CliCommand::RecordsCastrations},
        GoodLine{"daily", {"records", "daily"}, CliCommand::RecordsDaily},
        GoodLine{"archiveMachines", {"archive", "machines", "--json"}, CliCommand::ArchiveMachines},
        GoodLine{"archiveDays",
                 {"archive", "days", "41007", "--from", "2024-01-01", "--to", "2024-01-01"},
                 CliCommand::ArchiveDays},
        GoodLine{"archiveReadOuts", {"archive", "readouts", "41007"}, CliCommand::ArchiveReadOuts},
        GoodLine{"archiveReport",
                 {"archive", "report", "41007", "--farm", "Hof", "-o", "n.pdf"},
                 CliCommand::ArchiveReport},
        GoodLine{"archiveCsv", {"archive", "csv", "41007"}, CliCommand::ArchiveCsv},
        GoodLine{"archiveVerifyAll", {"archive", "verify"}, CliCommand::ArchiveVerify},
        GoodLine{"archiveVerifyOne", {"archive", "verify", "41007"}, CliCommand::ArchiveVerify},
        GoodLine{"archiveBackup", {"archive", "backup", "b.sqlite"}, CliCommand::ArchiveBackup},
        GoodLine{"archiveExport",
                 {"archive", "export", "-o", "e.sqlite", "--serial", "41007", "--serial", "5"},
                 CliCommand::ArchiveExport},
        GoodLine{"archiveImport", {"archive", "import", "b.sqlite"}, CliCommand::ArchiveImport},
        GoodLine{"medicineAdd",
                 {"archive", "medicine", "add", "--farm", "Hof", "--name", "Isofluran", "--dose",
                  "0,5 ml", "--withdrawal", "0", "--since", "2024-01-01"},
                 CliCommand::ArchiveMedicine},
        GoodLine{"druglogPdf",
                 {"archive", "druglog", "41007", "--farm", "Hof", "-o", "a.pdf"},
                 CliCommand::ArchiveDrugLog},
        GoodLine{"persons", {"archive", "persons", "--due", "--json"}, CliCommand::ArchivePersons},
        GoodLine{"personsCourse",
                 {"archive", "persons", "course", "Anna Muster", "2024-05-02"},
                 CliCommand::ArchivePersons},
        GoodLine{"reviewAdd",
                 {"archive", "review", "add", "2024-03-01", "--farm", "Hof", "--vet", "Dr. Vogt",
                  "--note", "ohne Befund"},
                 CliCommand::ArchiveReview},
        GoodLine{"helpWinsOverACommand", {"status", "--help"}, CliCommand::Help},
        GoodLine{"version", {"--version"}, CliCommand::Version}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, OptionsCarryTheirValues) {
    QString error;
    // Options stand before the command words and after the last value here, so the parser has to
    // pick them out at either place and still read 24 and 01.02.25 as the two values of params
    // set.
    const auto o = ParseCliArguments({"--timeout", "2.5", "--can", "virtualcan:can0", "params",
                                      "set", "24", "01.02.25", "--json"},
                                     &error);
    ASSERT_TRUE(o) << error.toStdString();
    // The option is given in seconds and stored in milliseconds: 2.5 becomes 2500, so fractions of
    // a second must survive the conversion.
    EXPECT_EQ(o->timeoutMs, 2500);
    EXPECT_EQ(o->can, QStringLiteral("virtualcan:can0"));
    EXPECT_EQ(o->paramIndex, 24);
    // The value stays the text that was typed, even though it looks like a date; at this stage
    // only the index has become a number.
    EXPECT_EQ(o->paramValue, QStringLiteral("01.02.25"));
    EXPECT_TRUE(o->json);

    const auto a = ParseCliArguments({"archive", "report", "41007", "--from", "2024-02-29", "--to",
                                      "2024-03-01", "--farm", " Hof Lindenau ", "-o", "n.pdf"},
                                     &error);
    ASSERT_TRUE(a) << error.toStdString();
    EXPECT_EQ(a->serial, "41007");
    // 29 February exists in 2024, so it is accepted, while the table of usage errors has
    // 2024-02-30 refused.
    EXPECT_EQ(a->from, QDate(2024, 2, 29));
    EXPECT_EQ(a->to, QDate(2024, 3, 1));
    // Spaces around the name are cut off and the one inside it stays. A name of nothing but spaces
    // thus counts as empty, which the usage errors below refuse.
    EXPECT_EQ(a->farm, "Hof Lindenau");
    EXPECT_EQ(a->output, "n.pdf");
    // For archive verify the serial number is optional, and leaving it out shows as an empty
    // string rather than as an error.
    EXPECT_TRUE(ParseCliArguments({"archive", "verify"}, &error)->serial.isEmpty());

    // The file of a backup or an import is no serial number.
    const auto b = ParseCliArguments({"archive", "backup", "41007.sqlite"}, &error);
    ASSERT_TRUE(b) << error.toStdString();
    EXPECT_EQ(b->file, "41007.sqlite");
    EXPECT_TRUE(b->serial.isEmpty());
    const auto e = ParseCliArguments({"archive", "export", "--serial", "41007", "--farm", "Hof",
                                      "--serial", " 5 ", "--to", "2024-03-01", "-o", "e.sqlite"},
                                     &error);
    ASSERT_TRUE(e) << error.toStdString();
    // Repeating --serial adds to a list in the order given, with the spaces around " 5 " removed.
    // This list is a separate field from serial, which holds the number given as a plain argument.
    EXPECT_EQ(e->serials, QStringList({"41007", "5"}));
    EXPECT_EQ(e->farm, "Hof");
    EXPECT_EQ(e->to, QDate(2024, 3, 1));
    EXPECT_EQ(e->output, "e.sqlite");
}

// A value below zero is a value, as it stands or after "--", which ends the options.
TEST(Cli, NegativeValuesAreValuesNotOptions) {
    // A minus followed by a digit makes a value, so -2,5 is taken as one and the --timeout after
    // it is still read as an option. The last two rows put "--" before both values or only before
    // the second; the index has to come out as 8 either way.
    const struct {
        QStringList arguments;
        const char* value;
    } cases[] = {
        {{"params", "set", "8", "-40"}, "-40"},
        {{"params", "set", "8", "-2,5", "--timeout", "3"}, "-2,5"},
        {{"params", "set", "--", "8", "-40"}, "-40"},
        {{"--can", "sim", "params", "set", "8", "--", "-0,5"}, "-0,5"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto o = ParseCliArguments(c.arguments, &error);
        // Ends the test at the first refused row, since the checks after it need a result; the
        // arguments are printed to show which row it was.
        ASSERT_TRUE(o) << c.arguments.join(' ').toStdString() << ": " << error.toStdString();
        EXPECT_EQ(o->command, CliCommand::ParamsSet);
        EXPECT_EQ(o->paramIndex, 8);
        EXPECT_EQ(o->paramValue, QString::fromUtf8(c.value));
    }
}

TEST(Cli, UsageErrorsSayWhatIsWrong) {
    // Several rows guard a border between two rules. "-1" counts as a value and fails as an
    // unknown parameter, whereas "-x" fails as an unknown option, and --json after "--" is merely
    // one argument too many. Dates need the full form, so 2024-3-7 is refused although the day
    // exists, and a --from one day after --to fails where equal days pass. An option that exists
    // but doesn't belong to the command gets a message naming where it applies, not the one for
    // unknown options.
    const struct {
        QStringList arguments;
        // Only the beginning of the expected message, which lets a row stop before a long list of
        // commands, as "--json gilt für status" does.
        const char* message;
    } cases[] = {
        {{}, "Kein Befehl angegeben."},
        {{"frob"}, "Unbekannter Befehl: frob"},
        {{"params"}, "Unvollständiger Befehl: params (read, write oder set)"},
        {{"records"}, "Unvollständiger Befehl: records (castrations oder daily)"},
        {{"records", "all", "-o", "x.csv"},
         "Unbekannter Befehl: records all (castrations oder daily)"},
        {{"service"}, "Unvollständiger Befehl: service (report)"},
        {{"params", "set", "99", "x"}, "Parameter \"99\" gibt es nicht"},
        {{"params", "set", "-1", "x"}, "Parameter \"-1\" gibt es nicht"},
        {{"status", "--", "--json"}, "Unerwartetes Argument: --json"},
        {{"params", "set", "8", "-x"}, "Unbekannte Option: -x"},
        {{"params", "set", "8"}, "Zu wenige Angaben für \"params set\"."},
        {{"status", "extra"}, "Unerwartetes Argument: extra"},
        {{"params", "read", "-o"}, "Option -o braucht einen Wert."},
        {{"status", "--timeout", "0"}, "--timeout erwartet Sekunden"},
        {{"status", "--timeout", "zehn"}, "--timeout erwartet Sekunden"},
        {{"status", "--bogus"}, "Unbekannte Option: --bogus"},
        {{"archive", "days"}, "Zu wenige Angaben für \"archive days\"."},
        {{"archive", "verify", "1", "2"}, "Unerwartetes Argument: 2"},
        {{"archive", "days", "1", "--from", "2024-02-30"},
         "--from erwartet ein Datum als JJJJ-MM-TT"},
        {{"archive", "days", "1", "--to", "7.3.2024"}, "--to erwartet ein Datum als JJJJ-MM-TT"},
        {{"archive", "days", "1", "--from", "2024-3-7"}, "--from erwartet ein Datum"},
        {{"archive", "days", "1", "--from", "2024-03-08", "--to", "2024-03-07"},
         "--from liegt nach --to."},
        {{"archive", "report", "1"}, "archive report braucht -o DATEI.pdf."},
        // An empty name is no file, and no farm: a farm is not removed this way.
        {{"archive", "csv", "1", "-o", ""}, "Option -o braucht einen Wert."},
        {{"archive", "report", "1", "--farm", " ", "-o", "n.pdf"},
         "Option --farm braucht einen Wert."},
        {{"archive", "csv", "1", "--json"},
         "--json gilt für status, archive machines, days, duties, readouts, params, medicine list, "
         "persons und review list."},
        {{"archive", "server", "build"}, "Unbekannter Befehl: archive server build (setup)"},
        {{"archive", "server", "setup", "--group", ""}, "Option --group braucht einen Wert."},
        {{"archive", "days", "1", "--repair"}, "--repair gilt für archive sync."},
        {{"archive", "sync", "--group", "kv4100"}, "--group gilt für archive server setup."},
        {{"archive", "report", "1", "--detail"}, "archive report braucht -o DATEI.pdf."},
        {{"archive", "days", "1", "--detail"}, "--detail gilt für archive report."},
        {{"archive", "backup"}, "Zu wenige Angaben für \"archive backup\"."},
        {{"archive", "export", "--serial", "41007"}, "archive export braucht -o DATEI."},
        {{"archive", "export", "-o", "e.sqlite", "--serial", ""},
         "Option --serial braucht einen Wert."},
        {{"archive", "days", "41007", "--serial", "5"}, "--serial gilt für archive export"},
        {{"archive", "import", "b.sqlite", "--server"}, "--server gilt für archive machines"},
        {{"archive", "backup", "b.sqlite", "--json"}, "--json gilt für status"},
        {{"archive", "medicine", "add", "--name", "Isofluran"},
         "archive medicine add braucht --farm NAME und --name TEXT."},
        {{"archive", "medicine", "remove"},
         "Unbekannter Befehl: archive medicine remove (add, list)"},
        {{"archive", "medicine", "add", "--farm", "Hof", "--name", "Iso", "--dose", "2 mg/kg"},
         "--dose erwartet die Menge je Ferkel"},
        {{"archive", "medicine", "add", "--farm", "Hof", "--name", "Iso", "--withdrawal", "-1"},
         "--withdrawal erwartet die Wartezeit in Tagen"},
        {{"archive", "medicine", "list", "--dose", "1 ml"}, "--name, --supplier"},
        {{"archive", "days", "1", "--vet", "Dr. Vogt"}, "--vet gilt für"},
        {{"archive", "druglog", "41007"},
         "archive druglog braucht -o DATEI.csv oder -o DATEI.pdf."},
        {{"archive", "persons", "add", "Anna", "--certificate", "SK-1"},
         "archive persons add braucht NAME, --certificate NR und --certified DATUM."},
        {{"archive", "persons", "check", "Anna"}, "archive persons check und course brauchen"},
        {{"archive", "persons", "check", "Anna", "1.3.2024"},
         "archive persons check erwartet ein Datum"},
        {{"archive", "persons", "rename", "Anna"}, "Unbekannter Befehl: archive persons rename"},
        {{"archive", "days", "1", "--certified", "2024-01-01"}, "--certified gilt für"},
        {{"archive", "review", "add", "2024-03-01", "--farm", "Hof"},
         "archive review add braucht DATUM, --farm NAME und --vet NAME."},
        {{"archive", "review", "list", "--note", "x"}, "--note gilt für"},
    };
    for (const auto& c : cases) {
        QString error;
        // An accepted line is a failure but doesn't end the loop, so one run reports each row that
        // went wrong.
        EXPECT_FALSE(ParseCliArguments(c.arguments, &error)) << c.arguments.join(' ').toStdString();
        // The prefix holds umlauts, hence the conversion from UTF-8. Rewording a message in the
        // parser means changing its rows here, unless the change comes after the quoted part.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << error.toStdString();
    }
}

TEST(Cli, ProgressLineShowsCountRateAndTimeLeft) {
    // With nothing done there is no rate to estimate from, so the line ends after the count even
    // though 0.1 seconds have passed.
    EXPECT_EQ(ProgressBarLine("Kastrationen", 0, 4000, 0.1),
              QStringLiteral("Kastrationen [--------------------] 0/4000"));
    // The bar has 20 cells, and 2000 of 4000 fills 10 of them. 2000 in 4.0 seconds makes 500/s,
    // and the 2000 still to come take 2000 / 500 = 4 seconds.
    EXPECT_EQ(ProgressBarLine("Kastrationen", 2000, 4000, 4.0),
              QStringLiteral("Kastrationen [##########----------] 2000/4000 500/s noch 4 s"));
    // At the full count the rate stays, 64 in 1.0 second, but the time left is dropped.
    EXPECT_EQ(ProgressBarLine("Parameter", 64, 64, 1.0),
              QStringLiteral("Parameter [####################] 64/64 64/s"));
    // Nothing to fetch divides by nothing.
    EXPECT_EQ(ProgressBarLine("Tagesaufzeichnungen", 0, 0, 2.0),
              QStringLiteral("Tagesaufzeichnungen [--------------------] 0/0"));
}

}  // namespace
}  // namespace kv4100
