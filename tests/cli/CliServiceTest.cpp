// The service history on the command line: the history of a machine's settings over several runs
// on the simulated device, the machines by what is due, and the service report of a visit.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "CliProgram.h"
#include "PdfText.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

const QString Sim = QStringLiteral("sim");
// A comma-separated list of options for the simulated device, to which the tests append their own,
// such as ",castrations=300". Anything appended must therefore begin with a comma.
const QString Quiet = QStringLiteral("seed=5,fullspeed,activity=0");

// An archive of its own for each test.
class CliService : public ::testing::Test {
  protected:
    void SetUp() override {
        // CliTestArchivePath returns a reference to the path the runs share. The old value is kept
        // and put back in TearDown, so that tests outside this fixture do not go on using a
        // directory that is deleted with it.
        kept_ = CliTestArchivePath();
        CliTestArchivePath() = path_;
    }
    void TearDown() override { CliTestArchivePath() = kept_; }

    QTemporaryDir dir_;
    // Must stay declared after dir_: members are initialised in order of declaration, and this one
    // takes its path from the directory.
    QString path_ = dir_.filePath("archive.sqlite");
    QString kept_;
};

// The first read gives the starting point, the write of parameter 8 is a change made by the tool,
// and the last read finds parameter 9 different without the tool having written it, so that change
// is put down to the machine.
TEST_F(CliService, HistoryOfASettingWrittenHereAndOneChangedAtTheMachine) {
    ASSERT_EQ(RunCli({"params", "read"}, Sim, Quiet).exitCode, 0);
    CliResult r = RunCli({"params", "set", "8", "85,5"}, Sim, Quiet);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The next visit: the machine kept the set point, and someone at its panel changed the gas
    // threshold (parameter 9) from 300 to 120 mV.
    r = RunCli({"params", "read"}, Sim, Quiet + QStringLiteral(",set=8:855,set=9:120"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    r = RunCli({"archive", "params", "41007", "--json"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One object a line, keys in this order.
    const QRegularExpression line(QStringLiteral(
        "^  \\{\"time\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\", "
        "\"index\": "
        "\\d+, \"old\": \"[^\"]*\", \"new\": \"[^\"]*\", \"by\": \"(tool|machine)\", \"pc\": "
        "\"[^\"]*\", \"user\": \"[^\"]*\"\\},?$"));
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
    EXPECT_TRUE(line.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(line.match(lines[2]).hasMatch()) << lines[2].toStdString();
    const QJsonArray changes = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(changes.size(), 2);
    const QJsonObject set = changes[0].toObject();
    EXPECT_EQ(set["index"].toInt(), 8);
    // Values are given as the user writes them, with a decimal comma, while the simulated device
    // takes tenths: 85,5 °C is set there as 8:855.
    EXPECT_EQ(set["old"].toString(), "40,0");
    EXPECT_EQ(set["new"].toString(), "85,5");
    EXPECT_EQ(set["by"].toString(), "tool");
    const QJsonObject panel = changes[1].toObject();
    EXPECT_EQ(panel["index"].toInt(), 9);
    EXPECT_EQ(panel["old"].toString(), "300");
    EXPECT_EQ(panel["new"].toString(), "120");
    EXPECT_EQ(panel["by"].toString(), "machine");
    EXPECT_FALSE(panel["user"].toString().isEmpty());

    r = RunCli({"archive", "params", "41007"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    // One or more spaces are allowed between the columns, so their widths may change without
    // breaking the test.
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("Sollwert Temperatur für Heizung +40,0 °C +85,5 °C +Werkzeug"))))
        << r.out.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("300 mV +120 mV +Maschine"))));

    // A serial the archive does not know is an error with status 2, not an empty history, and the
    // message repeats the serial.
    r = RunCli({"archive", "params", "4711"}, Sim);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("4711")) << r.err.toStdString();
}

// A snapshot taken two days ago that carries just the values the service state is derived from.
// raw[24] holds the service date in BCD, or 0 for none. What remains is raw[25] less raw[0]: with
// 300 remaining that is 50300 - 50000 = 300.
ParamSnapshot ServiceSnapshot(const char* serial, std::optional<QDate> serviceDate,
                              int32_t remaining) {
    ParamSnapshot s;
    s.serial = QString::fromLatin1(serial);
    s.taken = ProvenanceAt(QDateTime::currentDateTime().addDays(-2));
    s.valid.fill(true);
    s.raw[24] = serviceDate ? BcdDateRaw(*serviceDate) : 0;
    s.raw[25] = 50000 + remaining;
    s.raw[0] = 50000;
    return s;
}

// Machines are added in an order other than the expected one, so the sorting has to come from the
// program: first the one past its date, then the one with little left, then the one with neither,
// and last the one nothing is known about.
TEST_F(CliService, MachinesByWhatIsDueFirst) {
    const QDate today = QDate::currentDate();
    {
        SqliteArchive store(path_);
        ASSERT_TRUE(store.Open().ok);
        // Its date is 90 days off, so it is marked only for the 300 that remain, which is under
        // the 500 of the message. 41002 is the reverse: 9000 remain, but its date passed five days
        // ago.
        ASSERT_TRUE(store.AddParamSnapshot(ServiceSnapshot("41001", today.addDays(90), 300)).ok);
        ASSERT_TRUE(store.AddParamSnapshot(ServiceSnapshot("41002", today.addDays(-5), 9000)).ok);
        ASSERT_TRUE(store.AddParamSnapshot(ServiceSnapshot("41003", today.addDays(200), 9000)).ok);
        // A machine with records but no snapshot yet: nothing is known of its service.
        ASSERT_TRUE(store
                        .MergeCastrations("5", test::CastrationRun(1, 30, today.addDays(-3), 10),
                                          test::WorkshopReadOut())
                        .ok);
    }
    CliResult r = RunCli({"archive", "machines", "--due"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    EXPECT_TRUE(lines[1].startsWith("41002") && lines[1].endsWith("überfällig"))
        << r.out.toStdString();
    EXPECT_TRUE(lines[2].startsWith("41001") && lines[2].endsWith("weniger als 500 übrig"));
    EXPECT_TRUE(lines[3].startsWith("41003"));
    // The space after the 5 keeps other serials beginning with 5 from matching; 30 is the number
    // of castrations merged for this machine.
    EXPECT_TRUE(lines[4].startsWith("5 ") && lines[4].contains(" 30 ")) << r.out.toStdString();

    r = RunCli({"archive", "machines", "--due", "--json"}, Sim);
    ASSERT_EQ(r.exitCode, 0);
    const QJsonArray machines = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(machines.size(), 4);
    // The JSON array has no heading, so index 0 is 41002 and the order is the same as in the
    // table.
    EXPECT_EQ(machines[0].toObject()["marks"].toArray(), QJsonArray{"pastDue"});
    EXPECT_EQ(machines[1].toObject()["remaining"].toInt(), 300);
    // An unknown date is given as null, so that it cannot be taken for a real one.
    EXPECT_TRUE(machines[3].toObject()["serviceDate"].isNull());
}

TEST_F(CliService, ServiceReportReadsTheDeviceAndRemembersTheTechnician) {
    const QString pdf = dir_.filePath("servicebericht.pdf");
    CliResult r = RunCli({"service", "report", "-o", pdf, "--technician", "Bernd Huber"}, Sim,
                         Quiet + QStringLiteral(",castrations=300"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The report reads the device and also stores what it read: the archive was empty, so all 300
    // castrations of the simulated device are new.
    EXPECT_TRUE(r.err.contains("Archiv: 300 neue Kastrationen des Geräts 41007 gespeichert."))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith("Servicebericht des Geräts 41007 in " + pdf + "\n"));
    QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Servicebericht, Gerät 41007, ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Seite 1 von ")) << text.toStdString();
    // Text taken from a PDF keeps the spacing and line breaks of the layout. simplified() turns
    // each run of white space into one space, so words from neighbouring columns can be compared
    // as one phrase.
    EXPECT_TRUE(text.simplified().contains("Techniker: Bernd Huber"));
    EXPECT_TRUE(text.simplified().contains("Heizung aktiv Temperatur")) << text.toStdString();
    EXPECT_TRUE(text.simplified().contains("8 Sollwert Temperatur für Heizung 40,0 °C"));

    // The next report names the same technician without being told.
    r = RunCli({"service", "report", "-o", pdf}, Sim, Quiet + QStringLiteral(",castrations=300"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The second run wrote to the same path, so the name comes from the new report, whose command
    // line did not give it.
    EXPECT_TRUE(PdfText(pdf).simplified().contains("Techniker: Bernd Huber"));

    // The first call lacks the output file. The second has one but refuses the archive with
    // --no-archive, which a service report does not accept. Both end with 2, the status for a
    // wrong call.
    for (const QStringList& wrong : {QStringList{"service", "report"},
                                     QStringList{"service", "report", "-o", pdf, "--no-archive"}}) {
        r = RunCli(wrong, Sim, Quiet);
        EXPECT_EQ(r.exitCode, 2) << wrong.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace kv4100
