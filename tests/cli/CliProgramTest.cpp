#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "CliProgram.h"
#include "archive/SqliteArchive.h"
#include "params/TextFile.h"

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
    for (const QStringList& bad :
         {QStringList{"frob"}, QStringList{"params", "set", "99", "x"}, QStringList{}}) {
        r = RunCli(bad, Sim);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("Aufruf: kv4100-cli")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(CliProgram, StatusShowsEveryBoardAndTheirValues) {
    CliResult r = RunCli({"status"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    for (const char* line :
         {"Hauptplatine: aktiv", "Display: aktiv", "Heizung: aktiv", "Gassensor: aktiv",
          "Geräteuhr: ", "Heizung Temperatur: ", "Gassensor Sensorstrom: "}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << r.out.data();
    }
    r = RunCli({"status", "--json"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_TRUE(json["boards"].toObject()["mainBoard"].toBool());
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

    r = RunCli({"params", "read"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count("\r\n"), 66);

    // An index the main board never answers: the file without its value, the index named, 3.
    r = RunCli({"params", "read"}, Sim, "unanswered=12");
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\r\n12;\"Zeit Lüfter AUS nach letzter Begasung\";\r\n"));
    EXPECT_TRUE(r.err.contains("Parameter 12")) << r.err.toStdString();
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

TEST(CliProgram, DownloadsWriteCsvFilesAlsoWithFrameLoss) {
    QTemporaryDir dir;
    const QString castrations = dir.filePath("k.csv");
    CliResult r = RunCli({"records", "castrations", "-o", castrations}, Sim,
                         "fullspeed,activity=0,loss=0.01,castrations=700");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray csv = ReadBytes(castrations);
    EXPECT_TRUE(csv.startsWith("Aufzeichnung von Kastrationen: "));
    EXPECT_EQ(DataLines(csv), 700);
    EXPECT_TRUE(r.err.contains("Kastrationen: 4000 von 4000")) << r.err.toStdString();

    r = RunCli({"records", "daily"}, Sim, "fullspeed,activity=0,loss=0.01,days=90");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Aufzeichnung von Tageswerte: "));
    EXPECT_EQ(DataLines(r.out), 90);

    // A piece counter that never answers leaves only the newest day's count unknown.
    r = RunCli({"records", "daily", "--timeout", "2"}, Sim,
               "fullspeed,activity=0,days=5,unanswered=3");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(DataLines(r.out), 5);
    EXPECT_TRUE(r.out.endsWith(";\r\n")) << r.out.right(40).data();
}

TEST(CliProgram, NoAdapterOrNoDeviceEndsWithOneAndSaysWhy) {
    CliResult r = RunCli({"status", "--timeout", "1"}, QStringLiteral("nosuchplugin:can0"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("CAN-Adapter kann nicht geöffnet werden")) << r.err.toStdString();

    r = RunCli({"params", "read", "--timeout", "1.5"}, Sim, "silent=main@0s");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Die Hauptplatine antwortet nicht")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST(CliProgram, MainBoardFallingSilentMidDownloadEndsWithOne) {
    QTemporaryDir dir;
    const CliResult r = RunCli({"records", "castrations", "-o", dir.filePath("k.csv")}, Sim,
                               "activity=0,silent=main@2s");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("verstummt")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("k.csv")));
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

TEST(CliProgram, DamagedArchiveIsNamedAndTheDownloadStillWritten) {
    QTemporaryDir dir;
    const QString damaged = dir.filePath("damaged.sqlite");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const QString kept = CliTestArchivePath();
    CliTestArchivePath() = damaged;
    const CliResult r = RunCli({"records", "castrations", "-o", dir.filePath("k.csv")}, Sim,
                               "fullspeed,activity=0,castrations=700");
    CliTestArchivePath() = kept;
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(DataLines(ReadBytes(dir.filePath("k.csv"))), 700);
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("Das Archiv %1 ist beschädigt.").arg(QDir::toNativeSeparators(damaged))))
        << r.err.toStdString();
}

}  // namespace
}  // namespace kv4100
