#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include "PdfText.h"
#include "SimWindowFixture.h"
#include "app/ArchivePage.h"
#include "archive/ArchiveDays.h"
#include "archive/SqliteArchive.h"
#include "core/TextFile.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

void DownloadCastrations(SimWindowFixture& fx) {
    fx.Connect();
    fx.Run(1500ms);  // the device clock's broadcast, for the read-out
    fx.F().spAufzKLoad->click();
    ASSERT_TRUE(fx.RunUntil(
        [&] { return fx.F().lstAufzK->count() > 0 && !fx.window->Castrations().Active(); }, 60s));
    fx.Run(1s);
}

// No file the window writes goes over the archive or a file beside it, however it is named in
// the save dialog: the window says so and writes nothing; another name is written as always.
TEST(ArchiveWindow, FileChosenOverTheArchiveIsRefused) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.sqlite");
    SimWindowFixture fx(QStringLiteral("fullspeed,activity=0,castrations=200"), {},
                        QLocale(QLocale::German), {}, archive);
    DownloadCastrations(fx);
    QStringList names = {archive, archive + "-wal"};
#ifndef Q_OS_WIN
    // A Windows link is a shortcut file of its own, which a write replaces, not follows.
    const QString link = dir.filePath("Kastrationen.csv");
    ASSERT_TRUE(QFile::link(archive, link));
    names.append(link);
#endif
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    for (const QString& chosen : names) {
        SCOPED_TRACE(chosen.toStdString());
        fx.dialogs.errors.clear();
        fx.dialogs.files.push_back(chosen);
        fx.F().spAufzKSave->click();
        EXPECT_EQ(fx.dialogs.errors,
                  QStringList{QStringLiteral("Die Datei %1 gehört zum Archiv %2 und wird nicht "
                                             "überschrieben.")
                                  .arg(QDir::toNativeSeparators(chosen),
                                       QDir::toNativeSeparators(archive))});
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
    fx.dialogs.errors.clear();
    fx.dialogs.files.push_back(dir.filePath("k.csv"));
    fx.F().spAufzKSave->click();
    EXPECT_TRUE(fx.dialogs.errors.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("k.csv")));
}

// A download that brought today's castrations offers in the status line to document the day; the
// offer opens the day's dialog on the archive page, and what is entered is the day's entry there.
TEST(ArchiveWindow, DownloadOffersToDocumentTheDay) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.sqlite");
    // 12 castrations today, after the days before.
    SimWindowFixture fx(QStringLiteral("fullspeed,activity=0,castrations=200,days=30,"
                                       "newcastrations=12"),
                        {}, QLocale(QLocale::German), {}, archive);
    DownloadCastrations(fx);
    const QDate today = fx.clock.LocalNow().date();
    SqliteArchive check(archive);
    ASSERT_TRUE(check.Open().ok);
    const auto days = check.CastrationDays("41007", today, today);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].castrations, 12);
    QPushButton* offer = fx.window->ComplicationsOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->isHidden());
    EXPECT_EQ(offer->text(), QStringLiteral("12 Kastrationen heute: Komplikationen ei&ntragen …"));

    DayComplications entered;
    entered.SetCount(ComplicationKind::Awake, 1);
    entered.person = "Anna Muster";
    fx.dialogs.dayEntries.push_back({entered, QString()});
    offer->click();
    EXPECT_TRUE(offer->isHidden());
    EXPECT_EQ(fx.F().pgMain->currentWidget(), fx.window->Archive());
    ASSERT_EQ(fx.dialogs.dayTitles.size(), 1);
    EXPECT_TRUE(fx.dialogs.dayTitles[0].startsWith("Gerät 41007, "));
    const auto standing = check.Complications("41007", today, today);
    ASSERT_EQ(standing.size(), 1u);
    EXPECT_EQ(standing[0].Count(ComplicationKind::Awake), 1);
    EXPECT_EQ(standing[0].person, "Anna Muster");
}

// Three visits of the tool, each a window of its own on the same archive file: the machine,
// the same machine after 150 more castrations wrapped its ring, and a second machine.
TEST(ArchiveWindow, VisitsAddUpPerMachineAndThePageDocumentsThem) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive.sqlite");
    // The machine castrates at its own pace from the first of its days on; 345 days of its
    // daily log hold the 4000 castrations up to the last days before the visit.
    const QString ring = QStringLiteral("fullspeed,activity=0,castrations=4000,days=345");
    const struct {
        QString simOptions;
        QString said;
    } visits[] = {
        {ring, "Archiv: 4000 neue Kastrationen des Geräts 41007 gespeichert."},
        {ring + ",newcastrations=150",
         "Archiv: 150 neue Kastrationen des Geräts 41007 gespeichert."},
        {ring + ",newcastrations=150", "Archiv: 0 neue Kastrationen des Geräts 41007 gespeichert."},
        {ring + ",serial=5", "Archiv: 4000 neue Kastrationen des Geräts 5 gespeichert."},
    };
    for (const auto& visit : visits) {
        SimWindowFixture fx(visit.simOptions, {}, QLocale(QLocale::German), {}, archive);
        DownloadCastrations(fx);
        EXPECT_EQ(fx.F().lstAufzK->count(), 4000);
        EXPECT_EQ(fx.F().stBar->currentMessage(), visit.said);
    }

    // Without service mode the page is there too.
    SimWindowFixture fx(ring, {}, QLocale(QLocale::German), {}, archive);
    ArchivePage* page = fx.window->Archive();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(fx.F().pgMain->tabText(fx.F().pgMain->indexOf(page)), QStringLiteral("Archiv"));
    ASSERT_TRUE(WaitForRead(*page));
    ASSERT_EQ(page->Machines().count(), 2);
    page->ChooseMachine("41007");
    ASSERT_TRUE(WaitForRead(*page));
    EXPECT_EQ(page->To(), QDate(2024, 3, 7));
    EXPECT_EQ(page->From(), QDate(2024, 3, 7).addDays(-89));

    page->SetPeriod(QDate(2000, 1, 1), QDate(2024, 3, 7));
    ASSERT_TRUE(WaitForRead(*page));
    int total = 0;
    for (const ArchivedDay& day : page->Days()) {
        total += day.Counted();
        EXPECT_EQ(day.source, DaySource::Records);
        EXPECT_EQ(day.left + day.right + day.middle, day.Counted());
    }
    EXPECT_EQ(total, 4150);
    EXPECT_EQ(page->Days().back().Counted(), 150);  // today's, after the last visit
    EXPECT_EQ(page->Table().model()->rowCount(), int(page->Days().size()));
    EXPECT_TRUE(page->Total().text().startsWith(QStringLiteral("Summe: 4.150 Kastrationen")))
        << page->Total().text().toStdString();
    // Four visits of 41007 are four read-outs, the newest first, from this computer.
    ASSERT_EQ(page->ReadOuts().rowCount(), 3);
    EXPECT_EQ(page->ReadOuts().item(0, 0)->text(), "3");
    EXPECT_EQ(page->ReadOuts().item(0, 5)->text(), "0");  // added nothing
    EXPECT_EQ(page->ReadOuts().item(1, 5)->text(), "150");
    EXPECT_EQ(page->ReadOuts().item(0, 2)->text().left(8), "07.03.24");  // the device clock
    EXPECT_EQ(page->ReadOuts().item(0, 7)->text(), QSysInfo::machineHostName());

    // The report of the default period, read back from the PDF.
    page->ChooseMachine("5");
    page->ChooseMachine("41007");
    ASSERT_TRUE(WaitForRead(*page));
    const QString pdf = dir.filePath("nachweis.pdf");
    fx.dialogs.files.push_back(pdf);
    page->ReportButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fx.opened.isEmpty(); }, 10000));
    ASSERT_EQ(fx.opened, QStringList{pdf});
    test::KeepReport(pdf);
    EXPECT_GT(page->Days().size(), 30u);
    int periodTotal = 0;
    for (const ArchivedDay& day : page->Days()) {
        periodTotal += day.Counted();
    }
    if (test::PdfTextReadable()) {
        const QString text = test::PdfText(pdf);
        EXPECT_TRUE(text.contains("41007")) << text.toStdString();
        EXPECT_TRUE(text.contains("09.12.2023 bis 07.03.2024")) << text.toStdString();
        for (const ArchivedDay& day : page->Days()) {
            const QRegularExpression row(QStringLiteral("%1\\s+%2\\s+%3\\s+%4\\s+%5\\s+–\\s+"
                                                        "Einzelaufzeichnungen")
                                             .arg(day.date.toString("dd.MM.yyyy"))
                                             .arg(day.Counted())
                                             .arg(day.left)
                                             .arg(day.right)
                                             .arg(day.middle));
            EXPECT_TRUE(text.contains(row)) << row.pattern().toStdString();
        }
        // Every page says what it belongs to and where it stands.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        EXPECT_GE(pages.size(), 2);
        for (int i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(pages[i].contains(QStringLiteral("Gerät 41007, 09.12.2023 bis 07.03.2024")))
                << i;
            EXPECT_TRUE(
                pages[i].contains(QStringLiteral("Seite %1 von %2").arg(i + 1).arg(pages.size())))
                << i;
        }
        // Month subtotals, the total, and the read-outs the report rests on.
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("\\bSumme\\s+%1\\s+(\\d+\\s+){3}ganzer Zeitraum")
                                   .arg(QLocale(QLocale::German).toString(periodTotal)))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(
            QStringLiteral("\\bSumme\\s+[0-9.]+\\s+(\\d+\\s+){3}Februar 2024"))));
    }

    // The period's castrations in the castration file's format.
    const QString csv = dir.filePath("archiv.csv");
    fx.dialogs.files.push_back(csv);
    page->CsvButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.dialogs.files.empty(); }, 10000));
    const QStringList lines = SplitTextLines(ReadTextFile(csv, nullptr).value_or(QString()));
    ASSERT_EQ(lines.size(), periodTotal + 2);
    EXPECT_EQ(lines[0], QStringLiteral("Aufzeichnung von Kastrationen: 07.03.2024 Geräte "
                                       "Seriennummer: 41007"));
    EXPECT_EQ(lines[1], QStringLiteral("Nummer;Datum;Uhrzeit;Begasung;Eingelegt;Kanal"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("4150;07.03.24;")))
        << lines.last().toStdString();
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << "all but the report's text ran: " << test::NoPdfText;
    }
}

// Whatever keeps a download out of the archive, its list and CSV file are as without one.
TEST(ArchiveWindow, ArchiveFailuresAreNamedAndTheDownloadListedAndSaved) {
    const QString notArchived = QStringLiteral(
        " Die Aufzeichnungen sind nicht archiviert; der nächste Download versucht es erneut.");
    enum class Prepare { Damaged, ReadOnly, Fresh };
    const struct {
        Prepare prepare;
        QString simOptions;
        QString openMessage;  // %1: the file
        QString afterDownload;
    } cases[] = {
        {Prepare::Damaged, "", "Das Archiv %1 ist beschädigt.",
         "Das Archiv %1 ist beschädigt." + notArchived},
        {Prepare::ReadOnly, "", "Das Archiv %1 ist schreibgeschützt.",
         "Das Archiv %1 ist schreibgeschützt." + notArchived},
        {Prepare::Fresh, ",unanswered=31", "",
         "Archiv: Die Seriennummer (Parameter 31) ist nicht lesbar, die Aufzeichnungen werden "
         "nicht archiviert."},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString archive = dir.filePath("archive.sqlite");
        const QString shown = QDir::toNativeSeparators(archive);
        if (c.prepare == Prepare::Damaged) {
            QFile file(archive);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else if (c.prepare == Prepare::ReadOnly) {
            SqliteArchive(archive).Open();
            QFile::setPermissions(archive, QFile::ReadOwner | QFile::ReadUser);
        }
        SimWindowFixture fx("fullspeed,activity=0,castrations=700" + c.simOptions,
                            {QStringLiteral("service")}, QLocale(QLocale::German), {}, archive);
        if (!c.openMessage.isEmpty()) {
            EXPECT_TRUE(fx.F().memLog->toPlainText().contains(c.openMessage.arg(shown)))
                << fx.F().memLog->toPlainText().toStdString();
        }
        DownloadCastrations(fx);
        EXPECT_EQ(fx.F().lstAufzK->count(), 700);
        const QString said =
            c.afterDownload.contains(u'%') ? c.afterDownload.arg(shown) : c.afterDownload;
        EXPECT_TRUE(fx.RunUntil([&] { return fx.F().stBar->currentMessage() == said; }, 10s))
            << fx.F().stBar->currentMessage().toStdString();
        const QString csv = dir.filePath("k.csv");
        fx.dialogs.files.push_back(csv);
        fx.F().spAufzKSave->click();
        const QStringList lines = SplitTextLines(ReadTextFile(csv, nullptr).value_or(QString()));
        EXPECT_EQ(lines.size(), 702);
        SqliteArchive check(archive);
        check.Open();
        EXPECT_TRUE(check.Machines().empty());
    }
}

}  // namespace
}  // namespace kv4100
