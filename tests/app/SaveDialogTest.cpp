/*
 * Checks the file names offered when something is saved, first as plain string building and then
 * through a whole window on a simulated device. The window test saves once before anything is
 * read, then connects, reads the parameters and downloads both record lists, so that the serial
 * number is known and there is data to save. After that a table drives seven saves through one
 * loop. In each round the scripted dialog answers with a path, and the offered name, the file on
 * disk and the status line are compared with it.
 */
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStatusBar>
#include <QTemporaryDir>

#include "SimWindowFixture.h"
#include "app/ArchivePage.h"
#include "app/SuggestedFileName.h"
#include "app/TrendView.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

// An empty part takes its underscore with it, so neither a missing serial nor a missing date
// leaves a doubled or trailing one. "../41 007" loses dots, slash and space and becomes 41007,
// while the hyphen in "A-7" stays.
TEST(SuggestedFileName, JoinsKindSerialAndWhenAndKeepsOnlyNameCharactersOfTheSerial) {
    const struct {
        const char* serial;
        const char* when;
        const char* name;
    } cases[] = {
        {"41007", "2026-12-16", "Kastrationen_41007_2026-12-16.csv"},
        {"", "2026-12-16", "Kastrationen_2026-12-16.csv"},  // not read yet
        {"../41 007", "2026-12-16", "Kastrationen_41007_2026-12-16.csv"},
        {"A-7/\\:*?\"<>|\t", "", "Kastrationen_A-7.csv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SuggestedFileName(QStringLiteral("Kastrationen"), QString::fromUtf8(c.serial),
                                    QString::fromUtf8(c.when), QStringLiteral("csv"))
                      .toStdString(),
                  c.name);
    }
    EXPECT_EQ(FileNameDay(QDate(2026, 1, 2)), QStringLiteral("2026-01-02"));
    // Seconds are cut off, not rounded: 09:05:59 gives 0905.
    EXPECT_EQ(FileNameMinute(QDateTime(QDate(2026, 1, 2), QTime(9, 5, 59))),
              QStringLiteral("2026-01-02_0905"));
}

// Every save dialog offers a name of kind, serial number and date, and the status line says
// where the file went.
TEST(SaveDialogs, OfferKindSerialAndDateAndTheStatusLineNamesTheFile) {
    // Declared before the window so that it is destroyed after it; the archive file lies in this
    // folder.
    QTemporaryDir dir;
    SimWindowFixture fx(QStringLiteral("fullspeed,activity=0,castrations=60,days=40"),
                        {QStringLiteral("service")}, QLocale(QLocale::German),
                        QDateTime(QDate(2026, 12, 16), QTime(14, 30, 5)),
                        dir.filePath(QStringLiteral("archive.sqlite")));
    TfrmMain& w = *fx.window;

    // Before the serial number is read the name goes without it.
    fx.dialogs.files = {QString()};
    fx.F().spParSave->setEnabled(true);  // as a read-all that got no answer leaves it
    fx.F().spParSave->click();
    // value(0) gives an empty string if no dialog was asked for, so that case fails here instead
    // of reading past the end of the list.
    EXPECT_EQ(fx.dialogs.suggestedNames.value(0), QStringLiteral("Parameter_2026-12-16.kv4100"));

    fx.Connect();
    fx.ReadAllParameters();
    fx.F().spAufzKLoad->click();
    fx.F().spAufzLoad->click();
    ASSERT_TRUE(fx.RunUntil([&] { return !w.Castrations().Active() && !w.Daily().Busy(); }, 600s));
    ASSERT_GT(fx.F().lstAufzK->count(), 0);
    ArchivePage& archive = *w.Archive();
    // The serial and the period below are taken from the page, so its read has to finish first.
    ASSERT_TRUE(WaitForRead(archive));
    ASSERT_EQ(archive.Serial(), QStringLiteral("41007"));
    const QString period = FileNameDay(archive.From()) + u'_' + FileNameDay(archive.To());
    // Taken once for both the picture and the trace. A step added below that moves the fixture's
    // clock into another minute would make their names differ from this.
    const QString minute = FileNameMinute(fx.clock.LocalNow());

    // The bus trace stands last because its click starts a recording that is still running when
    // the loop ends.
    const struct {
        const char* what;
        std::function<void()> click;
        QString offered;
        const char* said;  // before the file's path
    } saves[] = {
        {"parameter file", [&] { fx.F().spParSave->click(); }, "Parameter_41007_2026-12-16.kv4100",
         "Gespeichert: "},
        {"daily records", [&] { fx.F().spAufzSave->click(); },
         "Tagesaufzeichnungen_41007_2026-12-16.csv", "Gespeichert: "},
        {"castrations", [&] { fx.F().spAufzKSave->click(); }, "Kastrationen_41007_2026-12-16.csv",
         "Gespeichert: "},
        {"archive report", [&] { archive.ReportButton().click(); },
         "Kastrationsnachweis_41007_" + period + ".pdf", "Gespeichert: "},
        {"archive castrations", [&] { archive.CsvButton().click(); },
         "Kastrationen_41007_" + period + ".csv", "Gespeichert: "},
        {"trend picture", [&] { w.Trends()->SaveAsPng(); }, "Verlauf_41007_" + minute + ".png",
         "Gespeichert: "},
        {"bus trace", [&] { w.TraceButton().click(); }, "CAN-Aufzeichnung_41007_" + minute + ".log",
         "Aufzeichnung läuft: "},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.what);
        // Drops the names of earlier dialogs, so the comparison below also proves that this save
        // asked exactly once.
        fx.dialogs.suggestedNames.clear();
        const QString path = dir.filePath(save.offered);
        fx.dialogs.files = {path};
        save.click();
        // The archive page reads what it saves in a thread of its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fx.dialogs.files.empty(); }, 10000));
        EXPECT_EQ(fx.dialogs.suggestedNames, QStringList{save.offered});
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(fx.F().stBar->currentMessage(),
                  QString::fromUtf8(save.said) + QDir::toNativeSeparators(path));
    }
    // Checked after all the saves, so an error dialog from any of them shows up here.
    EXPECT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(u'\n').toStdString();
    // The second click on the same button ends the recording, and the message must name the file
    // chosen at its start.
    w.TraceButton().click();
    EXPECT_EQ(
        fx.F().stBar->currentMessage(),
        QStringLiteral("Aufzeichnung beendet: ") +
            QDir::toNativeSeparators(dir.filePath("CAN-Aufzeichnung_41007_" + minute + ".log")));
}

}  // namespace
}  // namespace kv4100
