#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "ArchiveTestSupport.h"
#include "CliProgram.h"
#include "FileSizeLimit.h"
#include "PdfText.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::WorkshopReadOut;

// An archive of its own for each test: two machines, one of them with a daily log that reaches
// back before its castration ring and the first day of the ring in both logs, disagreeing.
class CliArchive : public ::testing::Test {
  protected:
    void SetUp() override {
        kept_ = CliTestArchivePath();
        CliTestArchivePath() = path_;
        SqliteArchive store(path_);
        ASSERT_TRUE(store.Open().ok);
        store.MergeDaily("41007",
                         {ArchivableDay(1, QDate(2024, 2, 28), 100, 7, true),
                          ArchivableDay(2, QDate(2024, 2, 29), 107, 0, false),
                          ArchivableDay(3, QDate(2024, 3, 1), 107, 5, true)},
                         WorkshopReadOut(ReadOutLog::Daily));
        store.MergeCastrations("41007", CastrationRun(1, 8, QDate(2024, 3, 1), 4, 3),
                               WorkshopReadOut());
        store.MergeCastrations("5", CastrationRun(1, 2, QDate(2024, 3, 5), 4), WorkshopReadOut());
        store.SetFarm("41007", "Hof \"Lindenau\"");
    }
    void TearDown() override { CliTestArchivePath() = kept_; }

    CliResult Run(const QStringList& arguments) { return RunCli(arguments, QStringLiteral("sim")); }

    QTemporaryDir dir_;
    QString path_ = dir_.filePath("archive.sqlite");
    QString kept_;
};

// The JSON shapes scripts rely on: one array, an object per machine or per day with a record of
// either log, in date order, keys in this order.
TEST_F(CliArchive, MachinesAndDaysAsJson) {
    CliResult r = Run({"archive", "machines", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"serial\": \"41007\", \"first\": \"2024-02-28\", \"last\": \"2024-03-02\", "
              "\"castrations\": 8, \"daily\": 3, \"farm\": \"Hof \\\"Lindenau\\\"\"},\n"
              "  {\"serial\": \"5\", \"first\": \"2024-03-05\", \"last\": \"2024-03-05\", "
              "\"castrations\": 2, \"daily\": 0, \"farm\": null}\n"
              "]\n");
    r = Run({"archive", "days", "41007", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"date\": \"2024-02-28\", \"castrations\": null, \"left\": 0, \"right\": 0, "
              "\"middle\": 0, \"daily\": 7, \"source\": \"daily\", "
              "\"complications\": null, \"person\": null},\n"
              "  {\"date\": \"2024-02-29\", \"castrations\": null, \"left\": 0, \"right\": 0, "
              "\"middle\": 0, \"daily\": null, \"source\": \"daily\", "
              "\"complications\": null, \"person\": null},\n"
              "  {\"date\": \"2024-03-01\", \"castrations\": 4, \"left\": 2, \"right\": 1, "
              "\"middle\": 1, \"daily\": 5, \"source\": \"both\", "
              "\"complications\": null, \"person\": null},\n"
              "  {\"date\": \"2024-03-02\", \"castrations\": 4, \"left\": 1, \"right\": 2, "
              "\"middle\": 1, \"daily\": null, \"source\": \"records\", "
              "\"complications\": null, \"person\": null}\n"
              "]\n");
    EXPECT_TRUE(QJsonDocument::fromJson(r.out).isArray());
    r = Run({"archive", "days", "41007", "--from", "2024-03-02", "--to", "2024-03-31", "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(r.out).array().size(), 1);
    r = Run({"archive", "days", "41007", "--from", "2020-01-01", "--to", "2020-12-31", "--json"});
    EXPECT_EQ(r.out, "[]\n");
}

// The trained person documents a day by the command line; the day's duty closes once it is
// entered and read out on that day. The fixture's read-outs were made days later.
TEST_F(CliArchive, ComplicationsEnteredCloseTheDayDuty) {
    CliResult r = Run({"archive", "duties", "41007", "--json"});
    EXPECT_EQ(r.exitCode, 6) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"date\": \"2024-02-28\", \"castrations\": 7, \"missing\": [\"complications\", "
              "\"readout\"]},\n"
              "  {\"date\": \"2024-03-01\", \"castrations\": 4, \"missing\": [\"complications\", "
              "\"readout\"]},\n"
              "  {\"date\": \"2024-03-02\", \"castrations\": 4, \"missing\": [\"complications\", "
              "\"readout\"]}\n"
              "]\n");

    r = Run({"archive", "complications", "41007", "2024-03-01", "breathing=2", "death=1",
             "--person", "Anna Muster", "--certificate", "SK-0815", "--note",
             "Ferkel 12 nachbeatmet"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "2024-03-01, Gerät 41007: Störung der Atmung: 2, Tod während oder unmittelbar "
              "nach der Narkose: 1; sachkundige Person: Anna Muster (Nachweis SK-0815)\n");
    // The correction names only what changes; the person of the day stays.
    r = Run({"archive", "complications", "41007", "2024-03-01", "breathing=2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = Run({"archive", "complications", "41007", "2024-03-02", "none"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "2024-03-02, Gerät 41007: keine Komplikationen\n");

    r = Run({"archive", "days", "41007", "--from", "2024-03-01", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray days = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(
        days[0]["complications"].toObject(),
        (QJsonObject{
            {"awake", 0}, {"breathing", 2}, {"circulation", 0}, {"allergic", 0}, {"death", 0}}));
    EXPECT_EQ(days[0]["person"], "Anna Muster");
    EXPECT_EQ(days[1]["complications"]["death"], 0);
    EXPECT_TRUE(days[1]["person"].isNull());
    r = Run({"archive", "days", "41007", "--from", "2024-03-01"});
    EXPECT_TRUE(QString::fromUtf8(r.out).contains("Ferkel 12 nachbeatmet")) << r.out.toStdString();

    r = Run({"archive", "duties", "41007", "--from", "2024-03-01", "--json"});
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"date\": \"2024-03-01\", \"castrations\": 4, \"missing\": [\"readout\"]},\n"
              "  {\"date\": \"2024-03-02\", \"castrations\": 4, \"missing\": [\"readout\"]}\n"
              "]\n");
    r = Run({"archive", "duties", "41007", "--from", "2024-03-01"});
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(
        QRegularExpression("2024-03-02\\s+4\\s+Auslesung am Tag\\n2 Tage offen\\n")))
        << r.out.toStdString();
    // A day with no castrations owes nothing.
    r = Run({"archive", "duties", "41007", "--from", "2024-02-29", "--to", "2024-02-29"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Gerät 41007: von 2024-02-29 bis 2024-02-29 ist kein Tag offen.\n");

    // The report carries the day and, with --detail, every castration.
    const QString pdf = dir_.filePath("nachweis.pdf");
    r = Run({"archive", "report", "41007", "--detail", "-o", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    if (test::PdfTextReadable()) {
        const QString text = test::PdfText(pdf);
        EXPECT_TRUE(text.contains(QRegularExpression("Anna Muster\\s+\\(Nachweis\\s+SK-0815\\)")));
        EXPECT_TRUE(text.contains("Jede Kastration des Zeitraums"));
    }
}

TEST_F(CliArchive, ComplicationsThatAreNotClearAreRefused) {
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"archive", "complications", "41007", "2024-03-01"}, "braucht \"none\" oder ART=ANZAHL"},
        {{"archive", "complications", "41007", "2024-03-01", "none", "death=1"},
         "braucht \"none\" oder ART=ANZAHL"},
        {{"archive", "complications", "41007", "2024-03-01", "sneezing=1"},
         "\"sneezing=1\" ist keine Komplikation"},
        {{"archive", "complications", "41007", "2024-03-01", "death=-1"},
         "\"death=-1\" ist keine Komplikation"},
        {{"archive", "complications", "41007", "2024-03-01", "death"},
         "\"death\" ist keine Komplikation"},
        {{"archive", "complications", "41007", "2024-03-01", "death=1", "death=2"},
         "death ist zweimal angegeben"},
        {{"archive", "complications", "41007", "1.3.2024", "none"}, "ein Datum als JJJJ-MM-TT"},
        {{"archive", "complications", "41007", "2099-03-01", "none"}, "liegt nach heute"},
        {{"archive", "complications", "4711", "2024-03-01", "none"}, "4711"},
        {{"archive", "complications", "41007", "2024-03-01", "none", "--json"}, "--json gilt"},
        {{"archive", "complications", "41007", "2024-03-01", "none", "--server"}, "--server gilt"},
        {{"archive", "days", "41007", "--person", "Anna"},
         "--person gilt für archive complications"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliResult r = Run(c.arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    // Nothing was entered.
    EXPECT_TRUE(QString::fromUtf8(Run({"archive", "days", "41007", "--json"}).out)
                    .contains("\"complications\": null, \"person\": null},\n  {\"date\": "
                              "\"2024-03-02\""));
}

// The farm's medicines as settings with their history, and the drug log made from them: one line
// per day with castrations and medicine, the quantity from the dose per piglet, the day's person.
TEST_F(CliArchive, MedicinesMakeTheDrugLogOfTheFarmsDays) {
    const QString farm = QStringLiteral("Hof \"Lindenau\"");
    CliResult r = Run({"archive", "medicine", "add", "--farm", farm, "--name", "Isofluran",
                       "--supplier", "Vet-Handel Nord", "--proof", "LS-117", "--vet", "Dr. Vogt",
                       "--withdrawal", "0", "--dose", "0,5 ml", "--since", "2024-01-01"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Betrieb Hof \"Lindenau\": Isofluran ab 2024-01-01 eingetragen.\n");
    ASSERT_EQ(Run({"archive", "medicine", "add", "--farm", farm, "--name", "Meloxicam",
                   "--withdrawal", "5", "--since", "2024-01-01"})
                  .exitCode,
              0);
    // A change from 2 March names only the dose; the rest stays as it stood.
    ASSERT_EQ(Run({"archive", "medicine", "add", "--farm", farm, "--name", "Isofluran", "--dose",
                   "0.6 ml", "--since", "2024-03-02"})
                  .exitCode,
              0);
    ASSERT_EQ(Run({"archive", "complications", "41007", "2024-03-01", "none", "--person",
                   "Anna Muster", "--certificate", "SK-0815"})
                  .exitCode,
              0);

    r = Run({"archive", "medicine", "list", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"farm\": \"Hof \\\"Lindenau\\\"\", \"name\": \"Isofluran\", \"since\": "
              "\"2024-03-02\", \"supplier\": \"Vet-Handel Nord\", \"proof\": \"LS-117\", \"vet\": "
              "\"Dr. Vogt\", \"withdrawal_days\": 0, \"dose\": \"0.6 ml\", \"used\": true},\n"
              "  {\"farm\": \"Hof \\\"Lindenau\\\"\", \"name\": \"Meloxicam\", \"since\": "
              "\"2024-01-01\", \"supplier\": \"\", \"proof\": \"\", \"vet\": \"\", "
              "\"withdrawal_days\": 5, \"dose\": \"\", \"used\": true}\n"
              "]\n");

    const QString csv = dir_.filePath("druglog.csv");
    r = Run({"archive", "druglog", "41007", "-o", csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    file.close();  // Windows replaces no file that is open
    // Two lines of heading, two medicines on each of three days with a count, the end.
    ASSERT_EQ(lines.size(), 9) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[1],
              "Datum;Betrieb;Ferkel;Arzneimittel;Menge;Lieferant;Beleg;Tierarzt;"
              "\"Wartezeit (Tage)\";\"Wartezeit endet\";\"Sachkundige Person\";Nachweis-Nr.");
    // The daily record alone counted 28 February.
    EXPECT_EQ(lines[2],
              "28.02.24;\"Hof \"\"Lindenau\"\"\";7;Isofluran;\"3,5 ml\";\"Vet-Handel Nord\";"
              "LS-117;\"Dr. Vogt\";0;28.02.24;;");
    EXPECT_EQ(lines[5],
              "01.03.24;\"Hof \"\"Lindenau\"\"\";4;Meloxicam;;;;;5;06.03.24;\"Anna Muster\";"
              "SK-0815");
    EXPECT_TRUE(lines[6].startsWith("02.03.24;\"Hof \"\"Lindenau\"\"\";4;Isofluran;\"2,4 ml\";"))
        << lines[6].toStdString();
    EXPECT_EQ(lines[8], "");

    // Another farm's days have none of these.
    r = Run({"archive", "druglog", "41007", "--farm", "Hof Eichengrund", "-o", csv});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("keine Zeile")) << r.err.toStdString();

    if (test::PdfTextReadable()) {
        const QString pdf = dir_.filePath("druglog.pdf");
        ASSERT_EQ(Run({"archive", "druglog", "41007", "-o", pdf}).exitCode, 0);
        const QString text = test::PdfText(pdf);
        EXPECT_TRUE(text.contains("Arzneimittelnachweis Gerät 41007")) << text.toStdString();
        EXPECT_TRUE(text.contains("2,4 ml")) << text.toStdString();
    }
}

// A trained person's certificate, checks and courses, with the next of each due; a farm's
// reviews with the herd vet, and a farm whose last one is more than six months ago.
TEST_F(CliArchive, PersonsDeadlinesAndFarmReviews) {
    CliResult r = Run({"archive", "persons", "add", "Anna Muster", "--certificate", "SK-0815",
                       "--certified", "2021-02-01"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = Run({"archive", "persons", "--due", "--json"});
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"name\": \"Anna Muster\", \"certificate\": \"SK-0815\", \"certified\": "
              "\"2021-02-01\", \"checks\": [], \"courses\": [], \"next_check\": \"2024-02-01\", "
              "\"next_course\": \"2024-02-01\", \"due\": \"passed\"}\n"
              "]\n");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    ASSERT_EQ(Run({"archive", "persons", "check", "Anna Muster", today}).exitCode, 0);
    ASSERT_EQ(Run({"archive", "persons", "course", "Anna Muster", today}).exitCode, 0);
    r = Run({"archive", "persons", "--due"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    r = Run({"archive", "persons"});
    EXPECT_TRUE(
        QString::fromUtf8(r.out).contains(QDate::currentDate().addYears(5).toString(Qt::ISODate)))
        << r.out.toStdString();
    EXPECT_EQ(Run({"archive", "persons", "check", "Anna Muster", "2099-01-01"}).exitCode, 2);

    r = Run({"archive", "review", "add", "2024-03-05", "--farm", "Hof \"Lindenau\"", "--vet",
             "Dr. Vogt", "--note", "keine Auffälligkeiten"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = Run({"archive", "review", "list"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("2024-03-05  Dr. Vogt  keine Auffälligkeiten"))
        << r.out.toStdString();
    EXPECT_TRUE(
        r.out.contains("Betrieb Hof \"Lindenau\": keine Besprechung mit dem Tierarzt in "
                       "den letzten sechs Monaten."));
    ASSERT_EQ(
        Run({"archive", "review", "add", today, "--farm", "Hof \"Lindenau\"", "--vet", "Dr. Vogt"})
            .exitCode,
        0);
    EXPECT_FALSE(Run({"archive", "review", "list"}).out.contains("keine Besprechung"));
}

TEST_F(CliArchive, DaysReadOutsCsvAndReportAsText) {
    CliResult r = Run({"archive", "days", "41007"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString days = QString::fromUtf8(r.out);
    EXPECT_TRUE(days.contains(
        QRegularExpression("2024-03-01\\s+4\\s+2\\s+1\\s+1\\s+5\\s+beide, abweichend\\n")))
        << days.toStdString();
    EXPECT_TRUE(
        days.contains(QRegularExpression("2024-02-29\\s+0\\s+–\\s+–\\s+–\\s+\\?\\s+Tageszähler")))
        << days.toStdString();
    EXPECT_TRUE(
        days.endsWith("Summe: 15 Kastrationen an 4 Tagen: 8 aus Einzelaufzeichnungen "
                      "(links 3, rechts 3, Mitte 2), 7 aus Tageszählern\n"))
        << days.toStdString();

    r = Run({"archive", "readouts", "41007"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains(QRegularExpression(
        "^  1\\s+2024-03-07T09:05:30\\+01:00\\s+2024-03-07 "
        "09:05:29\\s+Tagesaufzeichnungen\\s+0\\s+3"
        "\\s+0\\s+werkstatt\\s+anna\\s+1.0.20612\\s+[0-9a-f]{8}( [0-9a-f]{8}){7}$")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("  2 ")) << lines[2].toStdString();

    const QString csv = dir_.filePath("archiv.csv");
    r = Run({"archive", "csv", "41007", "--from", "2024-03-02", "-o", csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 2 + 4);
    EXPECT_TRUE(bytes.startsWith("Aufzeichnung von Kastrationen: "));

    // The report without a period: since the last handover to the machine's farm, which is
    // none yet, so everything; written, it is that handover.
    const QString pdf = dir_.filePath("nachweis.pdf");
    r = Run({"archive", "report", "41007", "-o", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << test::NoPdfText;
    }
    const QString report = test::PdfText(pdf);
    EXPECT_TRUE(
        report.contains("Gerät 41007, 28.02.2024 bis 02.03.2024, Betrieb: Hof \"Lindenau\""))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Seite 1 von"));
    SqliteArchive store(path_);
    store.Open();
    const auto handover = store.LastHandover("41007", "Hof \"Lindenau\"");
    ASSERT_TRUE(handover);
    EXPECT_EQ(handover->to, QDate(2024, 3, 2));
    // The next report to that farm starts the day after and has nothing new: it says so and hands
    // nothing over. To another farm it starts afresh.
    r = Run({"archive", "report", "41007", "-o", pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains("Im Zeitraum 03.03.2024 bis 03.03.2024 liegen keine "
                       "Aufzeichnungen; der Bericht ist keine Übergabe an den Betrieb."))
        << r.err.toStdString();
    EXPECT_TRUE(test::PdfText(pdf).contains("Summe: 0 Kastrationen an 0 Tagen"));
    EXPECT_EQ(store.LastHandover("41007", "Hof \"Lindenau\"")->from, QDate(2024, 2, 28));
    r = Run(
        {"archive", "report", "41007", "--from", "2024-03-04", "--to", "2024-03-01", "-o", pdf});
    EXPECT_EQ(r.exitCode, 2);
    r = Run({"archive", "report", "41007", "--farm", "Hof Sonnenwiese", "-o", pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(store.Farm("41007"), "Hof Sonnenwiese");
}

TEST_F(CliArchive, MissingArchiveOrMachineIsAUsageError) {
    CliResult r = Run({"archive", "days", "4711"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, QStringLiteral("Das Gerät 4711 ist nicht im Archiv %1.\n")
                         .arg(QDir::toNativeSeparators(path_)));
    const QString none = dir_.filePath("keins.sqlite");
    CliTestArchivePath() = none;
    r = Run({"archive", "machines"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              QStringLiteral("Das Archiv %1 gibt es nicht.\n").arg(QDir::toNativeSeparators(none)));
    EXPECT_FALSE(QFile::exists(none));
}

// A castration changed with the sqlite3 shell after the fact: verify names the read-out that
// stored it and ends with 5; the untouched archive verifies with 0.
TEST_F(CliArchive, VerifyFindsACastrationChangedWithTheSqliteShell) {
    CliResult r = Run({"archive", "verify"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.startsWith("Gerät 41007: Beweiskette intakt bis Auslesung Nr. 2 vom 2024-03-07 "
                         "09:05:30, Prüfsumme "))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nGerät 5: Beweiskette intakt bis Auslesung Nr. 1 vom "))
        << r.out.toStdString();

    const QStringList change = {
        "UPDATE castrations SET kanal = 3 WHERE serial = '41007' AND nummer = 2",
        "UPDATE castration_days SET kanal2 = kanal2 - 1, kanal3 = kanal3 + 1 "
        "WHERE serial = '41007' AND datum = '2024-03-01'"};
#ifdef Q_OS_WIN
    // The shell is seldom installed on Windows; there the change comes through Qt's SQLite
    // driver, as from any other program that opens the file.
    if (QStandardPaths::findExecutable("sqlite3").isEmpty()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "byHand");
        db.setDatabaseName(path_);
        ASSERT_TRUE(db.open());
        for (const QString& statement : change) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("byHand");
    } else
#endif
    {
        QProcess shell;
        shell.start("sqlite3", {path_, change.join("; ")});
        ASSERT_TRUE(shell.waitForFinished(20000));
        ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    }

    r = Run({"archive", "verify"});
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(
        "Gerät 41007: Beweiskette gebrochen.\n"
        "  Auslesung Nr. 2 vom 2024-03-07 09:05:30 (Kastrationen, Rechner werkstatt, Benutzer "
        "anna): ihre Aufzeichnungen oder Angaben wurden nachträglich geändert, entfernt oder "
        "hinzugefügt.\n"
        "Gerät 5: Beweiskette intakt"))
        << r.out.toStdString();
    r = Run({"archive", "verify", "5"});
    EXPECT_EQ(r.exitCode, 0);
    r = Run({"archive", "verify", "41007"});
    EXPECT_EQ(r.exitCode, 5);
}

// Every archive command checks that standard output took what it printed: a device that refuses
// every write, or a disk that fills up midway, ends with 2 and says so.
TEST_F(CliArchive, OutputThatCannotBeWrittenEndsWithTwo) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no device that refuses a write, as /dev/full does";
#else
    const QString say = QStringLiteral("Die Standardausgabe kann nicht geschrieben werden.\n");
    for (const QStringList& command :
         {QStringList{"archive", "machines"}, QStringList{"archive", "machines", "--json"},
          QStringList{"archive", "days", "41007"}, QStringList{"archive", "readouts", "41007"},
          QStringList{"archive", "csv", "41007"}, QStringList{"archive", "verify"},
          QStringList{"archive", "params", "41007"}, QStringList{"--help"}}) {
        QProcess p;
        p.setProcessEnvironment(CliProcessEnvironment(QStringLiteral("sim")));
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(KV4100_CLI_PROGRAM), command);
        const CliResult r = Finish(p, 60000);
        EXPECT_EQ(r.exitCode, 2) << command.join(' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(say)) << command.join(' ').toStdString() << r.err.toStdString();
    }

    // A disk that fills up while the CSV file goes to it: the file stops short, and the
    // command says so.
    SqliteArchive store(path_);
    ASSERT_TRUE(store.Open().ok);
    ASSERT_TRUE(store
                    .MergeCastrations("41007", CastrationRun(100, 2000, QDate(2024, 3, 3), 100),
                                      WorkshopReadOut())
                    .ok);
    const QString csv = dir_.filePath("k.csv");
    QProcess p;
    p.setProcessEnvironment(CliProcessEnvironment(QStringLiteral("sim")));
    p.setStandardOutputFile(csv);
    {
        const test::FileSizeLimit full(64 * 1024);  // passes on to the program
        p.start(QStringLiteral(KV4100_CLI_PROGRAM), {"archive", "csv", "41007"});
        ASSERT_TRUE(p.waitForStarted());
    }
    const CliResult r = Finish(p, 60000);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(say)) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(csv).size(), 64 * 1024);
#endif
}

// Smaller slips: an archive without machines says so; a report whose handover cannot be noted
// ends with 4, as the records of a download that are not archived do.
TEST_F(CliArchive, VerifyOfNoMachinesAndAHandoverThatCannotBeNoted) {
    const QString empty = dir_.filePath("leer.sqlite");
    ASSERT_TRUE(SqliteArchive(empty).Open().ok);
    CliTestArchivePath() = empty;
    CliResult r = Run({"archive", "verify"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Keine Geräte im Archiv %1.\n")
                         .arg(QDir::toNativeSeparators(empty))
                         .toUtf8());
    CliTestArchivePath() = path_;

    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
    holder.setDatabaseName(path_);
    ASSERT_TRUE(holder.open());
    ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")));
    qputenv("KV4100_ARCHIVE_WAIT", "1");
    r = Run({"archive", "report", "41007", "-o", dir_.filePath("n.pdf")});
    qunsetenv("KV4100_ARCHIVE_WAIT");
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
    EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("ist von einem anderen Programm gesperrt")) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath("n.pdf")));
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ExecuteOn(const QString& path, const QStringList& statements) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "byHand");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("byHand");
}

// No command writes its file over the archive or a file beside it, whatever the name it is
// given by: the command ends with 2 before any work, and the archive stays as it was.
TEST_F(CliArchive, OutputThatIsTheArchiveIsRefused) {
    const QByteArray before = Bytes(path_);
    QList<QStringList> commands = {
        {"records", "castrations", "-o", path_},
        {"records", "daily", "-o", path_ + "-wal"},
        {"archive", "csv", "41007", "-o", dir_.filePath("./archive.sqlite")},
        {"params", "read", "-o", path_ + "-shm"},
    };
#ifndef Q_OS_WIN
    // A Windows link is a shortcut file of its own, which a write replaces, not follows.
    const QString link = dir_.filePath("verweis.sqlite");
    ASSERT_TRUE(QFile::link(path_, link));
    commands.append(QStringList{"archive", "report", "41007", "-o", link});
#endif
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        const CliResult r = Run(command);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(
            QStringLiteral("Die Datei %1 gehört zum Archiv %2 und wird "
                           "nicht überschrieben.\n")
                .arg(QDir::toNativeSeparators(command.last()), QDir::toNativeSeparators(path_))))
            << r.err.toStdString();
        EXPECT_EQ(Bytes(path_), before);
    }
}

// Another program's database is not taken over: a sentence, exit 2, the file as it was.
TEST_F(CliArchive, AnotherProgramsDatabaseIsNotTakenOver) {
    const QString other = dir_.filePath("other.sqlite");
    ExecuteOn(other, {"CREATE TABLE foo (a INTEGER)"});
    const QByteArray before = Bytes(other);
    CliTestArchivePath() = other;
    for (const char* command : {"machines", "verify"}) {
        const CliResult r = Run({"archive", command});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Die Datei %1 ist kein Archiv dieses Programms; "
                                                  "sie bleibt, wie sie ist.\n")
                                       .arg(QDir::toNativeSeparators(other))))
            << r.err.toStdString();
    }
    EXPECT_EQ(Bytes(other), before);
    EXPECT_FALSE(QFile::exists(other + "-wal"));
}

// A report never reaches past today, and a report of a machine whose chain does not verify is
// no proof: each page says so, nothing is handed over, and the command ends with 5.
TEST_F(CliArchive, ReportOfABrokenChainOrBeyondTodayIsNoHandover) {
    const QString pdf = dir_.filePath("nachweis.pdf");
    CliResult r = Run({"archive", "report", "41007", "--to", "9999-12-31", "-o", pdf});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--to 9999-12-31 liegt nach heute ("));
    EXPECT_FALSE(QFile::exists(pdf));

    // 40 castrations more on a day and in the machine list, which verify finds.
    ExecuteOn(path_, {"UPDATE castration_days SET castrations = castrations + 40, kanal1 = kanal1"
                      " + 40 WHERE serial = '41007' AND datum = '2024-03-01'",
                      "UPDATE machines SET castrations = castrations + 40 WHERE serial = '41007'"});
    r = Run({"archive", "report", "41007", "-o", pdf});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains("Beweiskette gebrochen: Das Archiv wurde nachträglich geändert."))
        << r.err.toStdString();
    SqliteArchive store(path_);
    store.Open();
    EXPECT_FALSE(store.LastHandover("41007", "Hof \"Lindenau\""));
    ASSERT_TRUE(QFile::exists(pdf));
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << test::NoPdfText;
    }
    const QStringList pages = test::PdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_FALSE(pages.isEmpty());
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains("Beweiskette gebrochen, kein Nachweis")) << page.toStdString();
    }
}

// Another user's archive, in a folder closed to this user, is read as it is: the reading commands
// work and nothing is put beside it. (Run as root, the program is started as "nobody".)
TEST_F(CliArchive, ArchiveOfAnotherUserIsRead) {
#ifdef Q_OS_UNIX
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (::geteuid() != 0 || setpriv.isEmpty()) {
        GTEST_SKIP() << "runs the program as another user: needs root and setpriv";
    }
    QTemporaryDir shared;
    const QString archive = shared.filePath("archive.sqlite");
    ASSERT_TRUE(QFile::copy(path_, archive));
    const auto readable = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(archive, readable | QFile::WriteOwner | QFile::WriteUser));
    ASSERT_TRUE(QFile::setPermissions(
        shared.path(), readable | QFile::WriteOwner | QFile::WriteUser | QFile::ExeOwner |
                           QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
    for (const QStringList& command :
         {QStringList{"archive", "machines"}, QStringList{"archive", "verify"},
          QStringList{"archive", "days", "41007"}}) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        QProcess p;
        QProcessEnvironment env = CliProcessEnvironment(QStringLiteral("sim"));
        env.insert(QStringLiteral("KV4100_ARCHIVE"), archive);
        p.setProcessEnvironment(env);
        p.start(setpriv, QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                     QStringLiteral(KV4100_CLI_PROGRAM)} +
                             command);
        const CliResult r = Finish(p, 60000);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("schreibgeschützt")) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(command.size() > 2 ? "2024-03-01" : "41007"))
            << r.out.toStdString();
    }
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files), QStringList{"archive.sqlite"});
#else
    GTEST_SKIP() << "POSIX users and permissions";
#endif
}

// A farm's name from elsewhere with a line break in it keeps the machine list one row a machine.
TEST_F(CliArchive, FarmWithALineBreakStaysInItsRow) {
    {
        SqliteArchive store(path_);
        ASSERT_TRUE(store.Open().ok);
        ASSERT_TRUE(store.SetFarm("5", "Hof Oben\nGerät 99").ok);
    }
    const CliResult r = Run({"archive", "machines"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith("5 ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith("Hof Oben Gerät 99")) << lines[2].toStdString();
}

// A download from the simulated machine is a read-out with the device clock; its chain holds.
TEST(CliArchiveDownload, DownloadIsAReadOutThatVerifies) {
    QTemporaryDir dir;
    const QString kept = CliTestArchivePath();
    CliTestArchivePath() = dir.filePath("archive.sqlite");
    CliResult r = RunCli({"records", "castrations", "-o", dir.filePath("k.csv")},
                         QStringLiteral("sim"), "fullspeed,activity=0,castrations=300");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = RunCli({"archive", "readouts", "41007"}, QStringLiteral("sim"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The device's clock was heard: a date and time, not a dash.
    EXPECT_TRUE(lines[1].contains(
        QRegularExpression("^  1\\s+\\S+\\s+\\d{4}-\\d\\d-\\d\\d "
                           "\\d\\d:\\d\\d:\\d\\d\\s+Kastrationen\\s+300\\s+300\\s+0")))
        << lines[1].toStdString();
    r = RunCli({"archive", "verify", "41007"}, QStringLiteral("sim"));
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    CliTestArchivePath() = kept;
}

// ":memory:" would keep nothing: a download is not archived into it, exit 4, and it says why.
TEST(CliArchiveDownload, MemoryIsNoArchive) {
    QTemporaryDir dir;
    const QString kept = CliTestArchivePath();
    CliTestArchivePath() = QStringLiteral(":memory:");
    const CliResult r = RunCli({"records", "castrations", "-o", dir.filePath("k.csv")},
                               QStringLiteral("sim"), "fullspeed,activity=0,castrations=100");
    CliTestArchivePath() = kept;
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains(
        "Das Archiv \":memory:\" ist keine Datei; KV4100_ARCHIVE muss eine Datei nennen."))
        << r.err.toStdString();
}

// Records the device holds but cannot give readable: the CSV holds the readable ones as always,
// the last line names the others by number, the archive keeps them and counts them as held, the
// report lists them, and --strict ends with 6 where the command otherwise ends with 0.
TEST(CliArchiveDownload, UnreadableRecordsAreNamedArchivedAndStrictEndsWithSix) {
    QTemporaryDir dir;
    const QString kept = CliTestArchivePath();
    CliTestArchivePath() = dir.filePath("archive.sqlite");
    const QString device = "fullspeed,activity=0,castrations=4000,baddate=0.05,seed=1";
    const QString csv = dir.filePath("k.csv");
    CliResult r = RunCli({"records", "castrations", "-o", csv}, QStringLiteral("sim"), device);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    const QRegularExpressionMatch named =
        QRegularExpression("^(\\d+) Aufzeichnungen im Gerät beschädigt: Nr. (\\d+(, \\d+)*)$")
            .match(lines.last());
    ASSERT_TRUE(named.hasMatch()) << r.err.toStdString();
    const int unreadable = named.captured(1).toInt();
    EXPECT_EQ(named.captured(2).split(", ").size(), unreadable);
    EXPECT_GT(unreadable, 100);
    EXPECT_EQ(Bytes(csv).count("\r\n"), 2 + 4000 - unreadable);
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(
        QStringLiteral("%1 Kastrationen in ").arg(4000 - unreadable)))
        << r.err.toStdString();

    r = RunCli({"archive", "readouts", "41007"}, QStringLiteral("sim"));
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(
        QRegularExpression("\\s+Kastrationen\\s+4.000\\s+4.000\\s+0\\s")))
        << r.out.toStdString();
    r = RunCli({"archive", "verify", "41007"}, QStringLiteral("sim"));
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();

    r = RunCli({"records", "castrations", "-o", csv, "--strict"}, QStringLiteral("sim"), device);
    EXPECT_EQ(r.exitCode, 6) << r.err.toStdString();
    r = RunCli({"records", "castrations", "-o", csv, "--strict"}, QStringLiteral("sim"),
               "fullspeed,activity=0,castrations=300");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QString pdf = dir.filePath("nachweis.pdf");
    r = RunCli({"archive", "report", "41007", "-o", pdf}, QStringLiteral("sim"));
    CliTestArchivePath() = kept;
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << test::NoPdfText;
    }
    const QString report = test::PdfText(pdf);
    EXPECT_GT(report.count("nicht lesbar: Nr. "), 0);
    EXPECT_TRUE(report.contains(QRegularExpression(
        QStringLiteral("dazu %1 nicht lesbare Aufzeichnungen\\s+des\\s+Geräts").arg(unreadable))))
        << report.toStdString();
}

}  // namespace
}  // namespace kv4100
