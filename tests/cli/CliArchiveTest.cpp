#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "CliProgram.h"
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
              "\"middle\": 0, \"daily\": 7, \"source\": \"daily\"},\n"
              "  {\"date\": \"2024-02-29\", \"castrations\": null, \"left\": 0, \"right\": 0, "
              "\"middle\": 0, \"daily\": null, \"source\": \"daily\"},\n"
              "  {\"date\": \"2024-03-01\", \"castrations\": 4, \"left\": 2, \"right\": 1, "
              "\"middle\": 1, \"daily\": 5, \"source\": \"both\"},\n"
              "  {\"date\": \"2024-03-02\", \"castrations\": 4, \"left\": 1, \"right\": 2, "
              "\"middle\": 1, \"daily\": null, \"source\": \"records\"}\n"
              "]\n");
    EXPECT_TRUE(QJsonDocument::fromJson(r.out).isArray());
    r = Run({"archive", "days", "41007", "--from", "2024-03-02", "--to", "2024-03-31", "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(r.out).array().size(), 1);
    r = Run({"archive", "days", "41007", "--from", "2020-01-01", "--to", "2020-12-31", "--json"});
    EXPECT_EQ(r.out, "[]\n");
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

}  // namespace
}  // namespace kv4100
