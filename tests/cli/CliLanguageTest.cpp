#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "CliProgram.h"

namespace kv4100 {
namespace {

const QString Sim = QStringLiteral("sim");

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The running machine measures the heater and the gas sensor anew for every read and its clock
// goes on, so these values (and the status words beside them) differ between two downloads;
// their lines keep everything but the value.
QByteArray WithoutMeasuredValues(const QByteArray& parameterFile) {
    static const QList<int> measured = {34, 35, 40, 41, 42, 43, 44, 55, 56, 58, 59};
    QList<QByteArray> lines = parameterFile.split('\n');
    for (QByteArray& line : lines) {
        bool isIndex = false;
        const int index = line.left(line.indexOf(';')).toInt(&isIndex);
        if (isIndex && measured.contains(index)) {
            line.truncate(line.lastIndexOf(';') + 1);
        }
    }
    return lines.join('\n');
}

TEST(CliLanguage, HelpAndMessagesInEnglish) {
    CliResult r = RunCli({"--lang", "en", "--help"}, Sim);
    EXPECT_EQ(r.exitCode, 0);
    const QString help = QString::fromUtf8(r.out);
    for (const char* part : {"Usage: kv4100-cli [options] COMMAND", "Commands:", "Options:",
                             "Environment:", "Exit status:", "params write FILE"}) {
        EXPECT_TRUE(help.contains(part)) << part << "\n" << r.out.data();
    }
    EXPECT_FALSE(help.contains("Aufruf")) << r.out.data();

    // A usage error from the command line's own parser, with where to find the help.
    r = RunCli({"frob", "--lang=en"}, Sim);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "kv4100-cli: Unknown command: frob\nHelp: kv4100-cli --help\n");

    // A message from the parameter codec below it: English words, the German decimal comma of
    // the regional format the program runs in.
    r = RunCli({"--lang", "en", "params", "set", "8", "hot"}, Sim);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Invalid value for parameter 8: expected a number like 25,5\n");

    // The status lines are English, the JSON keys stay what scripts read.
    r = RunCli({"--lang", "en", "status"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* line : {"Main board: active", "Gas sensor: active", "Heater temperature: "}) {
        EXPECT_TRUE(r.out.contains(line)) << line << "\n" << r.out.data();
    }
    r = RunCli({"--lang", "en", "status", "--json"}, Sim);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(r.out)["boards"].toObject()["mainBoard"].toBool());

    r = RunCli({"--lang", "fr", "status"}, Sim);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("\"fr\"")) << r.err.toStdString();
}

// The parameter file and the castration file carry the German names and words under either
// language: two downloads from one simulated machine, the program's messages once in each.
TEST(CliLanguage, WrittenFilesAreTheSameUnderEitherLanguage) {
    const QString bus = PrivateVirtualBus();
    QProcess sim;
    sim.start(QStringLiteral(KV4100_SIM_PROGRAM), {"--bus", bus, "--fullspeed", "--activity", "0",
                                                   "--castrations", "300", "--quit-after", "120"});
    ASSERT_TRUE(sim.waitForStarted());
    QTest::qWait(500);  // the simulator opens the bus's server

    QTemporaryDir dir;
    for (const char* language : {"de", "en"}) {
        const QString lang = QString::fromLatin1(language);
        CliResult r = RunCli(
            {"params", "read", "-o", dir.filePath("p." + lang), "--lang", lang, "--can", bus},
            QString());
        EXPECT_EQ(r.exitCode, 0) << language << "\n" << r.err.toStdString();
        r = RunCli({"records", "castrations", "--service", "--no-archive", "-o",
                    dir.filePath("k." + lang), "--lang", lang, "--can", bus},
                   QString());
        EXPECT_EQ(r.exitCode, 0) << language << "\n" << r.err.toStdString();
    }
    sim.kill();
    sim.waitForFinished();

    const QByteArray params = ReadBytes(dir.filePath("p.en"));
    EXPECT_TRUE(params.startsWith(":Kestrivon4100 Parameterdatei\r\n"));
    EXPECT_TRUE(params.contains("\r\n20;\"Erlauben Begasung ohne Gassensor\";Nein\r\n"));
    EXPECT_EQ(params.count("\r\n"), 66);
    EXPECT_EQ(WithoutMeasuredValues(params).toStdString(),
              WithoutMeasuredValues(ReadBytes(dir.filePath("p.de"))).toStdString());
    const QByteArray castrations = ReadBytes(dir.filePath("k.en"));
    EXPECT_TRUE(castrations.startsWith("Aufzeichnung von Kastrationen: "));
    EXPECT_TRUE(castrations.contains(";Rechts;"));
    EXPECT_EQ(castrations.count("\r\n"), 302);
    EXPECT_EQ(castrations.toStdString(), ReadBytes(dir.filePath("k.de")).toStdString());
}

}  // namespace
}  // namespace kv4100
