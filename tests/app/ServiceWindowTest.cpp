// The Service page on the simulated device: the machines by what is due, the history of the
// connected machine's settings after an edit here and a change at its panel, the write's line on
// the Log page, and the visit's report with the technician the tool remembers.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include "PdfText.h"
#include "SimWindowFixture.h"
#include "app/ArchivePage.h"
#include "app/ServicePage.h"
#include "can/Protocol.h"
#include "core/Provenance.h"
#include "params/Plausibility.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

const QString Quiet = QStringLiteral("seed=5,fullspeed,activity=0");

// A machine seen on an earlier visit, with its service date and what is left on its counter.
ParamSnapshot EarlierVisit(const char* serial, QDate serviceDate, int32_t remaining) {
    ParamSnapshot s;
    s.serial = QString::fromLatin1(serial);
    s.taken = ProvenanceAt(QDateTime(QDate(2024, 2, 1), QTime(10, 0)));
    s.valid.fill(true);
    s.raw[0] = 50000;
    s.raw[24] = BcdDateRaw(serviceDate);
    s.raw[25] = 50000 + remaining;
    return s;
}

QStringList RowTexts(QTableWidget& table, int row) {
    QStringList texts;
    for (int column = 0; column < table.columnCount(); ++column) {
        texts << table.item(row, column)->text();
    }
    return texts;
}

void ReadAllAndWaitForTheSnapshot(SimWindowFixture& fx) {
    fx.ReadAllParameters();
    fx.Run(1s);  // the last replies, then the snapshot
}

TEST(ServiceWindow, HistoryOfAnEditHereAndAChangeAtTheMachineAndTheVisitsReport) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.sqlite");
    const QString settings = dir.filePath("kv4100.conf");
    {
        SqliteArchive store(archive);
        ASSERT_TRUE(store.Open().ok);
        ASSERT_TRUE(store.AddParamSnapshot(EarlierVisit("41003", QDate(2024, 9, 1), 8000)).ok);
        ASSERT_TRUE(store.AddParamSnapshot(EarlierVisit("41001", QDate(2024, 3, 1), 8000)).ok);
        ASSERT_TRUE(store.AddParamSnapshot(EarlierVisit("41002", QDate(2024, 5, 1), 200)).ok);
    }
    SimWindowFixture fx(Quiet, {QStringLiteral("service")}, QLocale(QLocale::German), {}, archive,
                        settings);
    ServicePage* page = fx.window->Service();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(fx.F().pgMain->tabText(fx.F().pgMain->indexOf(page)), QStringLiteral("Service"));
    EXPECT_EQ(fx.F().pgMain->indexOf(page), fx.F().pgMain->indexOf(fx.window->Archive()) + 1);
    EXPECT_FALSE(page->ReportButton().isEnabled()) << "no read-all yet";

    fx.Connect();
    fx.Run(1500ms);  // the device clock
    ReadAllAndWaitForTheSnapshot(fx);
    EXPECT_TRUE(page->ReportButton().isEnabled());
    EXPECT_EQ(page->ChosenSerial(), QStringLiteral("41007")) << "the machine just read";
    EXPECT_EQ(page->HistoryTable().rowCount(), 0) << "one snapshot tells no change";

    // The set point written here; the gas threshold changed at the machine's panel.
    fx.F().grdParam->setCurrentCell(8, 2);
    fx.dialogs.texts.push_back(QStringLiteral("85,5"));
    DoubleClickCurrentParam(*fx.window);
    fx.Run(500ms);
    EXPECT_TRUE(fx.F().memLog->toPlainText().contains(
        QStringLiteral("Parameter 8 geschrieben (Eingabe): vorher 40,0 °C, geschrieben 85,5 °C, "
                       "zurückgelesen 85,5 °C")))
        << fx.F().memLog->toPlainText().toStdString();
    fx.Device().SetOnMachine(9, 120);
    ReadAllAndWaitForTheSnapshot(fx);

    QTableWidget& history = page->HistoryTable();
    ASSERT_EQ(history.rowCount(), 2);
    // Newest first; the machine's change was seen by the second read-all.
    const QStringList panel = RowTexts(history, 0);
    const QStringList edit = RowTexts(history, 1);
    EXPECT_EQ(panel.mid(ServicePage::Index, 5),
              (QStringList{"9", "Differenz Spannung bei Gassensor für Schaltschwelle", "300 mV",
                           "120 mV", "Maschine"}))
        << panel.join(u'|').toStdString();
    EXPECT_EQ(edit.mid(ServicePage::Index, 5), (QStringList{"8", "Sollwert Temperatur für Heizung",
                                                            "40,0 °C", "85,5 °C", "Werkzeug"}))
        << edit.join(u'|').toStdString();
    EXPECT_EQ(edit[ServicePage::Computer], ThisComputer());
    EXPECT_EQ(edit[ServicePage::User], ThisUser());
    EXPECT_TRUE(edit[ServicePage::Time].startsWith(QStringLiteral("07.03.24 09:0")));

    // The machines by what is due: past its date, few castrations left, the one read here, later.
    QTableWidget& machines = page->MachineTable();
    ASSERT_EQ(machines.rowCount(), 4);
    const QStringList order = {machines.item(0, 0)->text(), machines.item(1, 0)->text(),
                               machines.item(2, 0)->text(), machines.item(3, 0)->text()};
    EXPECT_EQ(order, (QStringList{"41001", "41002", "41007", "41003"}));
    EXPECT_EQ(machines.item(0, ServicePage::Marks)->text(), QStringLiteral("überfällig"));
    EXPECT_EQ(machines.item(1, ServicePage::Marks)->text(),
              QStringLiteral("weniger als 500 übrig"));
    EXPECT_EQ(machines.item(2, ServicePage::Marks)->text(), QString());
    const QColor pastDue = machines.item(0, ServicePage::Serial)->background().color();
    const QColor dueSoon = machines.item(1, ServicePage::Serial)->background().color();
    EXPECT_NE(pastDue, dueSoon);
    EXPECT_EQ(machines.item(2, ServicePage::Serial)->background().style(), Qt::NoBrush);
    EXPECT_EQ(machines.item(0, ServicePage::Remaining)->text(), QStringLiteral("8.000"));

    // Choosing another machine shows its history, and back.
    page->ChooseMachine(QStringLiteral("41003"));
    EXPECT_EQ(page->HistoryTable().rowCount(), 0);
    page->ChooseMachine(QStringLiteral("41007"));
    EXPECT_EQ(page->HistoryTable().rowCount(), 2);

    // The report of the visit, under the technician's name typed once.
    page->TechnicianEdit().setText(QStringLiteral("Bernd Huber"));
    const QString pdf = dir.filePath("servicebericht.pdf");
    fx.dialogs.files.push_back(pdf);
    page->ReportButton().click();
    ASSERT_EQ(fx.opened, QStringList{pdf});
    EXPECT_EQ(fx.dialogs.suggestedNames.last(),
              QStringLiteral("Servicebericht_41007_2024-03-07.pdf"));
    if (test::PdfTextReadable()) {
        const QString text = test::PdfText(pdf).simplified();
        for (const char* expected : {
                 "Servicebericht, Gerät 41007, 07.03.2024",
                 "Techniker: Bernd Huber",
                 "Hauptplatine aktiv",
                 "Heizung aktiv Temperatur",
                 "40,0 °C → 85,5 °C (mit dem Werkzeug,",
                 "300 mV → 120 mV (an der Maschine,",
             }) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        }
    }

    // The next start remembers the technician.
    SimWindowFixture next(Quiet, {QStringLiteral("service")}, QLocale(QLocale::German), {}, archive,
                          settings);
    EXPECT_EQ(next.window->Service()->TechnicianEdit().text(), QStringLiteral("Bernd Huber"));
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << "all but the report's text ran: " << test::NoPdfText;
    }
}

// The report of a visit shows what the machine holds when it is written: a value changed after
// the read-all with the value the device read back, and it says so. Castrations not downloaded in
// this visit are said to be missing, on the page and in the report, until they are.
TEST(ServiceWindow, ReportShowsTheValuesReadBackAndWhetherTheCastrationsWereDownloaded) {
    QTemporaryDir dir;
    SimWindowFixture fx(Quiet + QStringLiteral(",castrations=40"), {QStringLiteral("service")},
                        QLocale(QLocale::German), {}, dir.filePath("archive.sqlite"));
    ServicePage& page = *fx.window->Service();
    fx.Connect();
    fx.Run(1500ms);
    ReadAllAndWaitForTheSnapshot(fx);
    EXPECT_TRUE(page.DownloadHint().isVisibleTo(&page));
    EXPECT_EQ(page.DownloadHint().text(),
              QStringLiteral("Die Kastrationen des Geräts 41007 sind bei diesem Besuch noch nicht "
                             "heruntergeladen: der Servicebericht zählt nur, was das Archiv von "
                             "früheren Auslesungen hält."));

    fx.F().grdParam->setCurrentCell(8, 2);
    fx.dialogs.texts.push_back(QStringLiteral("42,5"));
    DoubleClickCurrentParam(*fx.window);
    fx.Run(500ms);
    ASSERT_EQ(fx.F().grdParam->item(8, 2)->text(), QStringLiteral("42,5"));

    const auto report = [&](const QString& name) {
        const QString pdf = dir.filePath(name);
        fx.dialogs.files.push_back(pdf);
        page.ReportButton().click();
        return test::PdfTextReadable() ? test::PdfText(pdf).simplified() : QString();
    };
    const QString before = report(QStringLiteral("ohne.pdf"));
    fx.F().spAufzKLoad->click();
    ASSERT_TRUE(fx.RunUntil(
        [&] { return fx.F().lstAufzK->count() > 0 && !fx.window->Castrations().Active(); }, 60s));
    fx.Run(1s);
    EXPECT_FALSE(page.DownloadHint().isVisibleTo(&page));
    const QString after = report(QStringLiteral("mit.pdf"));
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << "the page's hint ran, the reports' text not: " << test::NoPdfText;
    }
    EXPECT_TRUE(before.contains(QStringLiteral("8 Sollwert Temperatur für Heizung 42,5 °C")))
        << before.toStdString();
    EXPECT_TRUE(before.contains(QStringLiteral("40,0 °C → 42,5 °C")));
    EXPECT_TRUE(
        before.contains(QStringLiteral("danach geschrieben, Wert wie vom Gerät "
                                       "zurückgelesen: Parameter 8 (09:0")))
        << before.toStdString();
    EXPECT_TRUE(
        before.contains(QStringLiteral("Die Kastrationen wurden bei diesem Besuch nicht aus "
                                       "dem Gerät geladen")));
    EXPECT_FALSE(after.contains(QStringLiteral("nicht aus dem Gerät geladen")))
        << after.toStdString();
}

// The serial number is the machine's name in the archive: a new one is written only after the
// technician has read what that means and said yes.
TEST(ServiceWindow, NewSerialNumberIsWrittenOnlyAfterTheTechnicianConfirms) {
    QTemporaryDir dir;
    SimWindowFixture fx(Quiet, {QStringLiteral("service")}, QLocale(QLocale::German), {},
                        dir.filePath("archive.sqlite"));
    fx.Connect();
    ReadAllAndWaitForTheSnapshot(fx);
    const size_t sentBefore = fx.sent.size();
    for (const bool yes : {false, true}) {
        fx.F().grdParam->setCurrentCell(Param::SerialNumber, 2);
        fx.dialogs.texts.push_back(QStringLiteral("41008"));
        fx.dialogs.answers.push_back(yes);
        DoubleClickCurrentParam(*fx.window);
        fx.Run(500ms);
    }
    ASSERT_EQ(fx.dialogs.questions.size(), 2);
    EXPECT_EQ(fx.dialogs.questions[0], QStringLiteral("Wert ändern|") +
                                           SerialNumberChangeMessage(41007, 41008) +
                                           QStringLiteral("\n\nSeriennummer trotzdem ändern?"));
    const std::vector<ParamAsk> writes = fx.ParamWritesSince(sentBefore);
    ASSERT_EQ(writes.size(), 1u) << "only after the yes";
    EXPECT_EQ(writes[0].index, Param::SerialNumber);
    EXPECT_EQ(writes[0].value, 41008);
    EXPECT_EQ(fx.F().grdParam->item(Param::SerialNumber, 2)->text(), QStringLiteral("41008"));
    EXPECT_TRUE(fx.F().memLog->toPlainText().contains(
        QStringLiteral("Parameter 31 geschrieben (Eingabe): vorher 41007, geschrieben 41008")))
        << fx.F().memLog->toPlainText().toStdString();
}

TEST(ServiceWindow, IsATechniciansPageOnly) {
    QTemporaryDir dir;
    SimWindowFixture fx(Quiet, {}, QLocale(QLocale::German), {}, dir.filePath("archive.sqlite"));
    EXPECT_NE(fx.window->Archive(), nullptr);
    EXPECT_EQ(fx.window->Service(), nullptr);
}

}  // namespace
}  // namespace kv4100
