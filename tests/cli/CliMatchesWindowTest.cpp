/*
 * Saves the parameters, the castrations and the daily records once through the window and once
 * through the command line, then compares the files pairwise. Both sides get the same simulator
 * options and write into one temporary directory, the window first in a scope of its own. The
 * record files must agree byte for byte, the parameter files once the rows of momentary values are
 * taken out.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "CliProgram.h"
#include "SimWindowFixture.h"

namespace kv4100 {
namespace {

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of the moment (the device clock, the time it was last set, the gas sensor's live
// readings), which two runs a few seconds apart cannot share.
QByteArray WithoutMomentaryRows(const QByteArray& file) {
    QByteArrayList kept;
    for (const QByteArray& line : file.split('\n')) {
        const int index = line.left(line.indexOf(';')).toInt();
        // Text before the first semicolon that is no number reads as 0, so a heading line stays in
        // the comparison.
        if (index != 21 && index != 22 && !(index >= 41 && index <= 44) && index != 58 &&
            index != 59) {
            kept << line;
        }
    }
    return kept.join('\n');
}

// The window and the command line on the same simulated machine, downloaded the same day, write
// the same bytes.
TEST(CliMatchesWindow, FilesAreByteIdenticalToTheWindows) {
    // The waits below count on castrations=900 and days=120, so these numbers change together.
    const QString options = QStringLiteral("seed=41,fullspeed,activity=0,castrations=900,days=120");
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KV4100_KEEP"));
    const QString windowCastrations = dir.filePath("window-k.csv");
    const QString windowDaily = dir.filePath("window-t.csv");
    const QString windowParams = dir.filePath("window.kv4100");
    {
        SimWindowFixture fx(options, {QStringLiteral("service")}, QLocale(QLocale::German),
                            QDateTime::currentDateTime());
        fx.Connect();
        fx.ReadAllParameters();
        // Listed in the order of the three save clicks below: parameters, castrations, daily
        // records.
        fx.dialogs.files = {windowParams, windowCastrations, windowDaily};
        fx.F().spParSave->click();
        fx.F().spAufzKLoad->click();
        ASSERT_TRUE(
            fx.RunUntil([&] { return fx.F().lstAufzK->count() == 900; }, milliseconds(20000)));
        fx.F().spAufzKSave->click();
        fx.F().spAufzLoad->click();
        ASSERT_TRUE(
            fx.RunUntil([&] { return fx.F().lstAufz->count() == 120; }, milliseconds(20000)));
        fx.F().spAufzSave->click();
        ASSERT_TRUE(fx.dialogs.errors.isEmpty());
    }
    const QString cliCastrations = dir.filePath("cli-k.csv");
    const QString cliDaily = dir.filePath("cli-t.csv");
    const QString cliParams = dir.filePath("cli.kv4100");
    const QString sim = QStringLiteral("sim");
    ASSERT_EQ(RunCli({"records", "castrations", "--service", "-o", cliCastrations}, sim, options)
                  .exitCode,
              0);
    ASSERT_EQ(RunCli({"records", "daily", "-o", cliDaily}, sim, options).exitCode, 0);
    ASSERT_EQ(RunCli({"params", "read", "-o", cliParams}, sim, options).exitCode, 0);

    EXPECT_EQ(ReadBytes(cliCastrations), ReadBytes(windowCastrations));
    EXPECT_EQ(ReadBytes(cliDaily), ReadBytes(windowDaily));
    EXPECT_EQ(WithoutMomentaryRows(ReadBytes(cliParams)),
              WithoutMomentaryRows(ReadBytes(windowParams)));
    // Two unreadable files would compare equal, since ReadBytes returns an empty array for them;
    // at least 900 * 40 = 36000 bytes rules that out.
    EXPECT_GT(ReadBytes(cliCastrations).size(), 900 * 40);
}

}  // namespace
}  // namespace kv4100
