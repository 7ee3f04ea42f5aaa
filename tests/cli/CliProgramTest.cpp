#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include "CliProgram.h"
#include "FileSizeLimit.h"
#include "archive/SqliteArchive.h"
#include "core/TextFile.h"

namespace kv4100 {
namespace {

const QString Sim = QStringLiteral("sim");

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int DataLines(const QByteArray& csv) {
    return int(csv.count("\r\n")) - 2;  // title and column names
}

TEST(CliProgram, HelpVersionAndUsageErrors) {
    CliResult r = RunCli({"--help"}, Sim);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("records castrations"));
    r = RunCli({"--version"}, Sim);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "kv4100-cli 1.0.20612\n");
    // One line of what is wrong and where the help is, not the whole help.
    const struct {
        QStringList arguments;
        const char* says;
    } bad[] = {
        {{"frob"}, "Unbekannter Befehl: frob"},
        {{"params", "set", "99", "x"},
         "Parameter \"99\" gibt es nicht: erlaubt sind die Nummern "
         "0 bis 63."},
        {{}, "Kein Befehl angegeben."},
    };
    for (const auto& b : bad) {
        r = RunCli(b.arguments, Sim);
        EXPECT_EQ(r.exitCode, 2) << b.arguments.join(' ').toStdString();
        EXPECT_EQ(r.err.toStdString(),
                  "kv4100-cli: " + std::string(b.says) + "\nHilfe: kv4100-cli --help\n");
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(CliProgram, StatusShowsEveryBoardAndTheirValues) {
    CliResult r = RunCli({"status"}, Sim, "serial=4711");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    for (const char* line :
         {"Seriennummer: 4711\n", "Hauptplatine: aktiv", "Display: aktiv", "Heizung: aktiv",
          "Gassensor: aktiv", "Geräteuhr: ", "Heizung Temperatur: ", "Gassensor Sensorstrom: "}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << r.out.data();
    }
    r = RunCli({"status", "--json"}, Sim, "serial=4711");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_TRUE(json["boards"].toObject()["mainBoard"].toBool());
    EXPECT_EQ(json["serialNumber"].toString(), "4711");
    EXPECT_TRUE(json["heater"].toObject().contains("temperatureCelsius"));
    EXPECT_TRUE(
        json["deviceClock"].toString().contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT")));
}

TEST(CliProgram, ParamsReadWritesTheParameterFileOrStandardOutput) {
    QTemporaryDir dir;
    const QString path = dir.filePath("device.kv4100");
    CliResult r = RunCli({"params", "read", "-o", path}, Sim, "loss=0.05");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    const QByteArray file = ReadBytes(path);
    EXPECT_TRUE(file.startsWith(":Kestrivon4100 Parameterdatei\r\n:Version 1.0.20612\r\n"));
    EXPECT_EQ(file.count("\r\n"), 66);
    EXPECT_TRUE(file.contains("\r\n8;\"Sollwert Temperatur für Heizung\";"));
    EXPECT_TRUE(r.err.endsWith("\n64 Parameter in " + QDir::toNativeSeparators(path) + "\n"))
        << r.err.toStdString();

    r = RunCli({"params", "read"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count("\r\n"), 66);

    // An index the main board never answers: the file without its value, the index named, 3.
    r = RunCli({"params", "read"}, Sim, "unanswered=12");
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\r\n12;\"Zeit Lüfter AUS nach letzter Begasung\";\r\n"));
    EXPECT_TRUE(r.err.contains("Parameter 12")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\n63 Parameter auf der Standardausgabe\n")) << r.err.toStdString();
}

TEST(CliProgram, ParamsSetWritesAndShowsTheReadBack) {
    CliResult r = RunCli({"params", "set", "8", "41,5"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "41,5\n");

    r = RunCli({"params", "set", "8", "heiß"}, Sim);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith("Ungültiger Wert für Parameter 8")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    r = RunCli({"params", "set", "0", "5"}, Sim);  // a piece counter is never written
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("Parameter 0 kann nicht geändert werden.")) << r.err.toStdString();

    // A value below zero, as it stands or after "--".
    for (const QStringList& negative : {QStringList{"params", "set", "8", "-40"},
                                        QStringList{"params", "set", "8", "--", "-4,5"}}) {
        r = RunCli(negative, Sim);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, negative.last().toUtf8() + (negative.last() == "-40" ? ",0\n" : "\n"));
    }
}

TEST(CliProgram, ImplausibleValuesAreRefusedUnlessForced) {
    CliResult r = RunCli({"params", "set", "8", "999"}, Sim);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "Parameter 8 „Sollwert Temperatur für Heizung“: 999,0 °C ist nicht plausibel "
              "(üblich: -40 bis 100 °C). Nicht geschrieben; mit --force wird er "
              "geschrieben.\n");
    EXPECT_TRUE(r.out.isEmpty());
    r = RunCli({"params", "set", "--force", "8", "999"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "999,0\n");

    QTemporaryDir dir;
    const QString path = dir.filePath("hot.kv4100");
    QString error;
    ASSERT_TRUE(SaveTextFile(path, {"8;x;150", "25;y;-3", "13;z;80"}, &error));
    r = RunCli({"params", "write", path}, Sim);
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains("Zeile 1, Parameter 8: „150“ ist nicht plausibel, üblich ist -40 "
                       "bis 100 °C\nZeile 2, Parameter 25: „-3“ ist nicht plausibel"))
        << r.err.toStdString();
    r = RunCli({"params", "write", path, "--force"}, Sim);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// A number with the region's group separator reads two ways and is refused with both readings;
// a date parameter takes the date as the archive commands write it.
TEST(CliProgram, ParamsSetRefusesWhatReadsTwoWaysAndTakesTheIsoDate) {
    const struct {
        QStringList arguments;
        const char* locale;
        int exit;
        const char* out;
        const char* err;
    } cases[] = {
        {{"params", "set", "12", "1.200"},
         "de_DE.UTF-8",
         2,
         "",
         "Parameter 12: „1.200“ ist mehrdeutig: 1200,0 oder 1,2? Bitte ohne "
         "Tausendertrennzeichen schreiben.\n"},
        {{"params", "set", "8", "1,000"},
         "en_US.UTF-8",
         2,
         "",
         "Parameter 8: „1,000“ ist mehrdeutig: 1000.0 oder 1.0? Bitte ohne "
         "Tausendertrennzeichen schreiben.\n"},
        {{"params", "set", "24", "2027-03-23"}, "de_DE.UTF-8", 0, "23.03.27\n", ""},
    };
    for (const auto& c : cases) {
#ifdef Q_OS_WIN
        // Windows takes the regional format from the user's settings, not from LC_ALL.
        if (QByteArray(c.locale) != "de_DE.UTF-8") {
            continue;
        }
#endif
        const CliResult r = RunCli(c.arguments, Sim, {}, QString::fromUtf8(c.locale));
        EXPECT_EQ(r.exitCode, c.exit) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.out, QByteArray(c.out));
        EXPECT_EQ(r.err, QString::fromUtf8(c.err));
    }
}

// The serial number names the machine in the archive: changing it needs --force, and the write
// is kept in the service history under the number the machine had.
TEST(CliProgram, SerialNumberIsChangedOnlyWithForce) {
    QTemporaryDir dir;
    const QString kept = CliTestArchivePath();
    const auto restore = qScopeGuard([&] { CliTestArchivePath() = kept; });
    CliTestArchivePath() = dir.filePath("archive.sqlite");

    CliResult r = RunCli({"params", "set", "31", "12345"}, Sim);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err,
              "Die Seriennummer ist die Kennung des Geräts im Archiv: seine Aufzeichnungen, "
              "Auslesungen und Einstellungen stehen dort unter ihr. Wird sie von 41007 auf 12345 "
              "geändert, kommt alles, was von nun an ausgelesen wird, unter 12345 ins Archiv, "
              "getrennt von dem, was unter 41007 steht. Nicht geschrieben; mit --force wird sie "
              "geschrieben.\n");
    const QString file = dir.filePath("other.kv4100");
    QString error;
    ASSERT_TRUE(SaveTextFile(file, {"31;Seriennummer;70000", "13;z;80"}, &error));
    r = RunCli({"params", "write", file}, Sim);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(
        r.err.contains("Zeile 1, Parameter 31: „70000“ würde die Seriennummer des Geräts "
                       "ändern, seine Kennung im Archiv"))
        << r.err.toStdString();

    r = RunCli({"params", "set", "31", "12345", "--force"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "12345\n");
    SqliteArchive archive(CliTestArchivePath());
    ASSERT_TRUE(archive.Open().ok);
    const std::vector<ParamWrite> writes = archive.ParamWrites("41007");
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().index, 31);
    EXPECT_EQ(writes.back().value, 12345);
}

// A file in which no line names a parameter is no parameter file: said, exit 3, nothing
// written, before the device is asked for anything.
TEST(CliProgram, ParamsWriteTakesOnlyAParameterFile) {
    QTemporaryDir dir;
    for (const QByteArray& bytes : {QByteArray(), QByteArray("werkstatt-pc\n")}) {
        const QString path = dir.filePath("notparams");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // No main board would answer: the file is refused before it is looked for.
        const CliResult r = RunCli({"params", "write", path}, Sim, "silent=main@0s");
        EXPECT_EQ(r.exitCode, 3) << bytes.constData();
        EXPECT_EQ(r.err, QDir::toNativeSeparators(path) +
                             " ist keine Parameterdatei: keine Zeile nennt einen Parameter.\n");
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(CliProgram, ParamsWriteListsSkippedLinesAndEndsWithThree) {
    QTemporaryDir dir;
    const QString path = dir.filePath("edit.kv4100");
    QString error;
    ASSERT_TRUE(SaveTextFile(
        path,
        {":Kestrivon4100 Parameterdatei", ":Version 1.0.20612", "8;x;39,5", "9;y;", "13;z;80"},
        &error));
    CliResult r = RunCli({"params", "write", path}, Sim);
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Zeile 4")) << r.err.toStdString();

    ASSERT_TRUE(SaveTextFile(path, {"8;x;39,5", "13;z;80"}, &error));
    r = RunCli({"params", "write", path}, Sim);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    r = RunCli({"params", "write", dir.filePath("missing.kv4100")}, Sim);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("missing.kv4100")) << r.err.toStdString();
}

TEST(CliProgram, ClockSetPrintsTheClockTheDeviceBroadcastsAfterwards) {
    const CliResult r = RunCli({"clock", "set"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString shown = QString::fromUtf8(r.out).trimmed();
    const QDateTime device = QDateTime::fromString(shown, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    ASSERT_TRUE(device.isValid()) << shown.toStdString();
    EXPECT_LT(std::abs(device.secsTo(QDateTime::currentDateTime())), 5);
}

// The command line against both ways the main board may treat its status frames during a
// record burst: sent between the record frames, or held behind them in its one transmit queue
// (about 7 s for a castration ring, so the main board says nothing of itself meanwhile). Held
// back, they matter only on a paced bus.
struct Device {
    const char* name;
    bool statusHeld;
};

// The test's name in CTest's list: without it GoogleTest shows the bytes of the pointer, which
// differ from run to run.
void PrintTo(const Device& d, std::ostream* os) {
    *os << d.name;
}

class CliDevice : public testing::TestWithParam<Device> {
  protected:
    // Without held status frames the bus need not be paced, which makes the test quicker.
    QString Options(const char* more) const {
        return (GetParam().statusHeld ? QStringLiteral("holdstatus,")
                                      : QStringLiteral("fullspeed,")) +
               QLatin1String(more);
    }
    QString PacedOptions(const char* more) const {
        return (GetParam().statusHeld ? QStringLiteral("holdstatus,") : QString()) +
               QLatin1String(more);
    }
};

INSTANTIATE_TEST_SUITE_P(CliProgram, CliDevice,
                         testing::Values(Device{"statusBetweenRecords", false},
                                         Device{"statusHeldBehindRecords", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Progress counts what the list will hold (a ring of 700 records, not the 4000 slots asked
// for) and the last line says what was written where.
TEST_P(CliDevice, DownloadsWriteCsvFilesAlsoWithFrameLoss) {
    QTemporaryDir dir;
    const QString castrations = dir.filePath("k.csv");
    CliResult r = RunCli({"records", "castrations", "-o", castrations}, Sim,
                         Options("activity=0,loss=0.01,castrations=700"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray csv = ReadBytes(castrations);
    EXPECT_TRUE(csv.startsWith("Aufzeichnung von Kastrationen: "));
    EXPECT_EQ(DataLines(csv), 700);
    EXPECT_FALSE(r.err.contains("4000 von 4000")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Kastrationen: 700 von 700\n")) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(
        QStringLiteral("\n700 Kastrationen in %1\n").arg(QDir::toNativeSeparators(castrations))))
        << r.err.toStdString();

    r = RunCli({"records", "daily"}, Sim, Options("activity=0,loss=0.01,days=90"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Aufzeichnung von Tageswerte: "));
    EXPECT_EQ(DataLines(r.out), 90);
    EXPECT_TRUE(r.err.endsWith("\n90 Tagesaufzeichnungen auf der Standardausgabe\n"))
        << r.err.toStdString();

    // A piece counter that never answers leaves only the newest day's count unknown.
    r = RunCli({"records", "daily", "--timeout", "2"}, Sim,
               Options("activity=0,days=5,unanswered=3"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(DataLines(r.out), 5);
    EXPECT_TRUE(r.out.endsWith(";\r\n")) << r.out.right(40).data();
}

TEST_P(CliDevice, MainBoardFallingSilentMidDownloadEndsWithOne) {
    QTemporaryDir dir;
    const CliResult r = RunCli({"records", "castrations", "-o", dir.filePath("k.csv")}, Sim,
                               PacedOptions("activity=0,silent=main@2s"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.endsWith("Die Hauptplatine ist während der Arbeit verstummt.\n"))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("k.csv")));
}

// An adapter that no waiting can open ends the command at once, in the command's own words:
// no count of seconds tried, none of the Qt plugins' own complaints.
TEST(CliProgram, NoAdapterOrNoDeviceEndsWithOneAndSaysWhy) {
    QTemporaryDir dir;
    QFile empty(dir.filePath("empty.log"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("nothing recorded\n");
    empty.close();
    const struct {
        QString can;
        const char* says;
    } never[] = {
        {"nosuchplugin:can0", "CAN-Plugin „nosuchplugin“ nicht vorhanden"},
        {"virtualcan:bogus", "CAN-Schnittstelle „bogus“ gibt es bei virtualcan nicht"},
        {"replay:" + empty.fileName(), "enthält keinen CAN-Frame"},
    };
    for (const auto& n : never) {
        const CliResult r = RunCli({"status", "--timeout", "40"}, n.can);
        EXPECT_EQ(r.exitCode, 1) << n.can.toStdString();
        EXPECT_TRUE(r.err.startsWith("CAN-Adapter kann nicht geöffnet werden: "))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(n.says))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("versucht")) << r.err.toStdString();
    }

    const CliResult r = RunCli({"params", "read", "--timeout", "1.5"}, Sim, "silent=main@0s");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Die Hauptplatine antwortet nicht")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

// A recorded trace played to its end leaves the work undone: the command says that the
// playback ended, not that the main board fell silent.
TEST(CliProgram, ReplayThatEndsMidWorkSaysSo) {
    QTemporaryDir dir;
    const QString trace = dir.filePath("kurz.log");
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 10; ++i) {
        file.write(QStringLiteral("(1700000000.%1) can0 010#00\n")
                       .arg(i * 100000, 6, 10, QLatin1Char('0'))
                       .toLatin1());
    }
    file.close();
    const CliResult r = RunCli({"params", "read"}, "replay:" + trace);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.endsWith(
        "\nCAN-Adapter nicht mehr verfügbar: Wiedergabe beendet: 10 "
        "Frames aus " +
        QDir::toNativeSeparators(trace) + ". Die Arbeit ist nicht fertig geworden.\n"))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << "no parameter file of a read-all that did not end";
}

// The archive is named under the machine's serial number; a main board whose number was never
// set answers 0, and nothing is archived under that.
TEST(CliProgram, SerialNumberZeroIsNoMachineOfTheArchive) {
    QTemporaryDir dir;
    const QString kept = CliTestArchivePath();
    const auto restore = qScopeGuard([&] { CliTestArchivePath() = kept; });
    CliTestArchivePath() = dir.filePath("archive.sqlite");
    const CliResult r =
        RunCli({"records", "castrations"}, Sim, "fullspeed,activity=0,castrations=20,serial=0");
    EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
    EXPECT_EQ(DataLines(r.out), 20);
    EXPECT_TRUE(
        r.err.contains("Archiv: Die Seriennummer (Parameter 31) ist 0, also nicht "
                       "gesetzt; die Aufzeichnungen werden nicht archiviert.\n"))
        << r.err.toStdString();
    SqliteArchive archive(CliTestArchivePath());
    ASSERT_TRUE(archive.Open().ok);
    EXPECT_TRUE(archive.Machines().empty());
}

// A file that cannot be written is found before the work starts; one that fails on the way,
// a device or standard output on a full disk, ends with 2 as well.
TEST(CliProgram, UnwritableOutputEndsWithTwo) {
    QTemporaryDir dir;
    const QString slow = QStringLiteral("activity=0,castrations=4000");  // about 8 s of download
    for (const QString& path : {dir.filePath("no/such/folder/k.csv"), dir.path()}) {
        const CliResult r = RunCli({"records", "castrations", "-o", path}, Sim, slow);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err,
                  "Datei kann nicht geschrieben werden: " + QDir::toNativeSeparators(path) + "\n");
    }

#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no device that refuses a write, as /dev/full does";
#else
    // A device of our own where we may make one, so that a fault would replace that node
    // rather than the system's /dev/full.
    QString full = dir.filePath("full");
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        full = QStringLiteral("/dev/full");
    }
    CliResult r = RunCli({"params", "read", "-o", full}, Sim);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.endsWith("Datei kann nicht geschrieben werden: " + full + "\n"))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo(full).isFile()) << "the device was replaced by a file";

    QProcess toFullDevice;
    toFullDevice.setProcessEnvironment(CliProcessEnvironment(Sim));
    toFullDevice.setStandardOutputFile(full);
    toFullDevice.start(QStringLiteral(KV4100_CLI_PROGRAM), {"params", "read"});
    r = Finish(toFullDevice, 60000);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.endsWith("Die Standardausgabe kann nicht geschrieben werden.\n"))
        << r.err.toStdString();
#endif
}

// Every command against kv4100-sim as a second process, which loses one frame in a hundred.
TEST(CliProgram, EveryCommandWorksBesideTheSimulatorProgramOnTheLoopbackBus) {
    const QString bus = PrivateVirtualBus();
    QProcess sim;
    sim.start(QStringLiteral(KV4100_SIM_PROGRAM),
              {"--bus", bus, "--fullspeed", "--activity", "0", "--castrations", "300", "--days",
               "40", "--loss", "0.01", "--quit-after", "120"});
    ASSERT_TRUE(sim.waitForStarted());
    QTest::qWait(500);  // the simulator opens the bus's server

    QTemporaryDir dir;
    const QString csv = dir.filePath("k.csv");
    const QString params = dir.filePath("p.kv4100");
    const struct {
        QStringList arguments;
        const char* inOutput;
    } commands[] = {
        {{"status"}, "Hauptplatine: aktiv"},
        {{"params", "read", "-o", params}, ""},
        {{"params", "write", params}, ""},
        {{"params", "set", "13", "70"}, "70\n"},
        {{"clock", "set"}, ":"},
        {{"records", "castrations", "-o", csv}, ""},
        {{"records", "daily"}, "Aufzeichnung von Tageswerte: "},
    };
    for (const auto& c : commands) {
        const CliResult r = RunCli(c.arguments + QStringList{"--can", bus}, QString());
        EXPECT_EQ(r.exitCode, 0) << c.arguments.join(' ').toStdString() << "\n"
                                 << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.inOutput)) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(DataLines(ReadBytes(csv)), 300);
    EXPECT_EQ(ReadBytes(params).count("\r\n"), 66);
    sim.kill();
    sim.waitForFinished();
}

}  // namespace
}  // namespace kv4100

namespace kv4100 {
namespace {

int64_t ArchivedCastrations(const QString& serial) {
    SqliteArchive archive(CliTestArchivePath());
    archive.Open();
    for (const ArchivedMachine& machine : archive.Machines()) {
        if (machine.serial == serial) {
            return machine.castrations;
        }
    }
    return 0;
}

// A visit, 150 castrations later a second one after the ring has wrapped, the same again, then
// a second machine: the archive holds each record once, per machine.
TEST(CliProgram, DownloadsGoIntoTheArchiveOncePerMachine) {
    const QString ring = QStringLiteral("fullspeed,activity=0,castrations=4000");
    const QString wrapped = ring + QStringLiteral(",newcastrations=150");
    const struct {
        QString simOptions;
        QStringList extra;
        QString says;
    } visits[] = {
        {ring, {}, "Archiv: 4000 neue Kastrationen des Geräts 41007 gespeichert."},
        {wrapped, {}, "Archiv: 150 neue Kastrationen des Geräts 41007 gespeichert."},
        {wrapped, {}, "Archiv: 0 neue Kastrationen des Geräts 41007 gespeichert."},
        {wrapped + ",serial=5", {"--no-archive"}, QString()},
        {wrapped + ",serial=5", {}, "Archiv: 4000 neue Kastrationen des Geräts 5 gespeichert."},
    };
    QTemporaryDir dir;
    for (const auto& visit : visits) {
        const CliResult r =
            RunCli(QStringList{"records", "castrations", "-o", dir.filePath("k.csv")} + visit.extra,
                   Sim, visit.simOptions);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        if (visit.says.isEmpty()) {
            EXPECT_FALSE(r.err.contains("Archiv")) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.contains(visit.says)) << r.err.toStdString();
        }
    }
    EXPECT_EQ(ArchivedCastrations("41007"), 4150);
    EXPECT_EQ(ArchivedCastrations("5"), 4000);
}

// The simulated machine read at 3000 castrations and again 300 castrations later is one
// machine: its first 3000 records are the same both times, and the archive holds 3300.
TEST(CliProgram, TheSimulatedMachineReadAtTwoTotalsIsOneHistory) {
    QTemporaryDir dir;
    const QString kept = CliTestArchivePath();
    const auto restore = qScopeGuard([&] { CliTestArchivePath() = kept; });
    CliTestArchivePath() = dir.filePath("archive.sqlite");
    for (const int total : {3000, 3300}) {
        const CliResult r =
            RunCli({"records", "castrations", "-o", dir.filePath("k.csv")}, Sim,
                   QStringLiteral("fullspeed,activity=0,castrations=%1").arg(total));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    EXPECT_EQ(ArchivedCastrations("41007"), 3300);
}

// An archive that takes no merge: the file is written all the same, the message names the
// archive and why, and the exit status 4 tells a script that the records were not kept.
TEST(CliProgram, ArchiveThatTakesNoMergeEndsWithFourAfterWritingTheFile) {
    QTemporaryDir dir;
    const QString kept = CliTestArchivePath();
    const auto restore = qScopeGuard([&] { CliTestArchivePath() = kept; });
    const QString ring = QStringLiteral("fullspeed,activity=0,castrations=4000");
    enum class Fault { Damaged, Locked, ReadOnly, Full };
    const struct {
        Fault fault;
        const char* says;
    } cases[] = {
        {Fault::Damaged, "ist beschädigt."},
        {Fault::Locked, "ist von einem anderen Programm gesperrt."},
        {Fault::ReadOnly, "ist schreibgeschützt."},
#ifndef Q_OS_WIN
        {Fault::Full, "kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr."},
#endif
    };
    for (const auto& c : cases) {
        const QString archive = dir.filePath(QStringLiteral("%1.sqlite").arg(int(c.fault)));
        SCOPED_TRACE(archive.toStdString());
        CliTestArchivePath() = archive;
        if (c.fault == Fault::Damaged) {
            QFile file(archive);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else {
            ASSERT_TRUE(SqliteArchive(archive).Open().ok);
        }
        if (c.fault == Fault::ReadOnly) {
            QFile::setPermissions(archive, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        // Another program that holds the archive for longer than a merge waits.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
        holder.setDatabaseName(archive);
        // The command line waits a minute for another program's merge; the test a second.
        const bool locked = c.fault == Fault::Locked;
        qputenv("KV4100_ARCHIVE_WAIT", locked ? "1" : "");
        const auto noWait = qScopeGuard([] { qunsetenv("KV4100_ARCHIVE_WAIT"); });
        if (locked) {
            ASSERT_TRUE(holder.open());
            ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
        CliResult r;
        {
#ifndef Q_OS_WIN
            // The file size limit passes on to the program; standard output is a pipe, which
            // it does not touch.
            std::optional<test::FileSizeLimit> full;
            if (c.fault == Fault::Full) {
                full.emplace(200000);
            }
#endif
            r = RunCli({"records", "castrations"}, Sim, ring);
        }
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");

        EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
        EXPECT_EQ(DataLines(r.out), 4000);
        EXPECT_TRUE(
            r.err.contains(QStringLiteral("Das Archiv %1 %2 Die Aufzeichnungen sind nicht "
                                          "archiviert; der nächste Download versucht es "
                                          "erneut.\n")
                               .arg(QDir::toNativeSeparators(archive), QString::fromUtf8(c.says))))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith("\n4000 Kastrationen auf der Standardausgabe\n"))
            << r.err.toStdString();
    }
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the damaged, locked and read-only archive ran; the full disk is left out: "
                 << test::NoFileSizeLimit;
#endif
}

// Four machines downloaded at once into one archive, while the window's archive page has it
// open and is reading: every merge waits its turn, none is refused, every record is archived.
TEST(CliProgram, DownloadsSideBySideAllGoIntoTheArchive) {
    QTemporaryDir dir;
    const QString kept = CliTestArchivePath();
    const auto restore = qScopeGuard([&] { CliTestArchivePath() = kept; });
    CliTestArchivePath() = dir.filePath("archive.sqlite");

    SqliteArchive page(CliTestArchivePath());
    ASSERT_TRUE(page.Open().ok);
    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "reader");
    reader.setDatabaseName(CliTestArchivePath());
    ASSERT_TRUE(reader.open());
    QSqlQuery reading(reader);
    reading.setForwardOnly(true);
    ASSERT_TRUE(reading.exec(QStringLiteral("SELECT serial FROM machines")));

    const QStringList serials = {"11", "12", "13", "14"};
    std::vector<std::unique_ptr<QProcess>> downloads;
    for (const QString& serial : serials) {
        auto& p = downloads.emplace_back(std::make_unique<QProcess>());
        p->setProcessEnvironment(
            CliProcessEnvironment(Sim, "fullspeed,activity=0,castrations=4000,serial=" + serial));
        p->start(QStringLiteral(KV4100_CLI_PROGRAM), {"records", "castrations"});
    }
    for (size_t i = 0; i < downloads.size(); ++i) {
        const CliResult r = Finish(*downloads[i], 60000);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Archiv: 4000 neue Kastrationen des Geräts %1 "
                                                  "gespeichert.")
                                       .arg(serials[int(i)])))
            << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("gesperrt")) << r.err.toStdString();
    }
    reading.finish();
    reader.close();
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase("reader");
    for (const QString& serial : serials) {
        EXPECT_EQ(ArchivedCastrations(serial), 4000) << serial.toStdString();
    }
}

}  // namespace
}  // namespace kv4100
