#include <gtest/gtest.h>

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedBarSeries>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ArchiveTestSupport.h"
#include "FakeClock.h"
#include "WindowFixture.h"
#include "app/ArchiveDayModel.h"
#include "app/ArchivePage.h"
#include "archive/SqliteArchive.h"
#include "core/Provenance.h"

namespace kv4100 {
namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::WorkshopReadOut;

// The daily log goes back to 2021; the castration ring begins on 1 June 2023, in the middle of
// a day the daily record counts in full.
const QDate DailyFrom(2021, 1, 4);
const QDate RingFrom(2023, 6, 1);
const QDate LastDay(2024, 3, 7);

class ArchivePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(store_.Open().ok);
        std::vector<DailyRecord> daily;
        for (QDate d = DailyFrom; d <= RingFrom.addDays(29); d = d.addDays(1)) {
            daily.push_back(
                ArchivableDay(int(daily.size()) + 1, d, 10 * int(daily.size()), 10, true));
        }
        store_.MergeDaily("41007", daily, WorkshopReadOut(ReadOutLog::Daily));
        store_.MergeCastrations(
            "41007", CastrationRun(1, int(RingFrom.daysTo(LastDay) + 1) * 12, RingFrom, 12, 3),
            WorkshopReadOut());
        store_.MergeCastrations("5", CastrationRun(1, 30, LastDay, 30), WorkshopReadOut());
        OpenPage();
    }

    void OpenPage() {
        ArchivePage::Services s;
        s.store = &store_;
        s.source = std::make_unique<ArchiveSource>(store_.Location());
        s.dialogs = &dialogs_;
        s.clock = &clock_;
        s.locale = QLocale(QLocale::German);
        s.serviceMode = [] { return false; };
        s.saveLines = [](const QString&, const QStringList&) {};
        s.openDocument = [this](const QString& path) {
            opened_ << path;
            return true;
        };
        page_ = std::make_unique<ArchivePage>(std::move(s));
        // The page at the window's default size.
        page_->resize(800, 520);
        page_->show();
        ASSERT_TRUE(WaitForRead(*page_));
        ASSERT_TRUE(page_->ChooseMachine("41007"));
        ASSERT_TRUE(WaitForRead(*page_));
    }

    QTemporaryDir dir_;
    SqliteArchive store_{dir_.filePath("archive.sqlite")};
    FakeClock clock_{QDateTime(LastDay.addDays(1), QTime(10, 0))};
    ScriptedDialogs dialogs_;
    QStringList opened_;
    std::unique_ptr<ArchivePage> page_;
};

// A day is documented from its row: the dialog opens with what the day holds and the persons
// named before; what is entered is a new entry over the day's earlier one, and the day's duty
// closes where it was read out that day. The fixture's read-outs were made on the last day.
TEST_F(ArchivePageTest, DayDocumentedFromItsRowClosesItsDuty) {
    const QDateTime before(LastDay.addDays(-30), QTime(18, 0), Qt::OffsetFromUTC, 3600);
    ASSERT_TRUE(
        store_
            .AddComplications(
                "5", {LastDay.addDays(-30), {}, "Ben Kraus", "SK-4711", "ben", "laptop", before})
            .ok);
    page_->SetPeriod(LastDay.addDays(-2), LastDay);
    ASSERT_TRUE(WaitForRead(*page_));
    const QAbstractItemModel& model = *page_->Table().model();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, ArchiveDayModel::Complications).data().toString(), "offen");
    EXPECT_TRUE(model.index(2, ArchiveDayModel::Date).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.index(2, ArchiveDayModel::Date).data(Qt::ToolTipRole).toString(),
              "Offen: Komplikationen");
    EXPECT_EQ(model.index(1, ArchiveDayModel::Date).data(Qt::ToolTipRole).toString(),
              "Offen: Komplikationen, Auslesung am Tag");
    EXPECT_TRUE(page_->Total().text().endsWith(
        "3 Tage offen: Komplikationen oder Auslesung am Tag fehlen."))
        << page_->Total().text().toStdString();

    DayComplications entered;
    entered.SetCount(ComplicationKind::Breathing, 1);
    entered.person = "Anna Muster";
    entered.certificate = "SK-0815";
    dialogs_.dayEntries.push_back({entered, "Ferkel 3 nachbeatmet"});
    emit page_->Table().doubleClicked(model.index(2, ArchiveDayModel::Castrations));
    ASSERT_TRUE(WaitForRead(*page_));
    ASSERT_EQ(dialogs_.dayEntriesShown.size(), 1u);
    EXPECT_FALSE(dialogs_.dayEntriesShown[0].complications.written.isValid());  // nothing yet
    EXPECT_EQ(dialogs_.personsOffered[0], (std::vector<TrainedPerson>{{"Ben Kraus", "SK-4711"}}));
    EXPECT_EQ(model.index(2, ArchiveDayModel::Complications).data().toString(),
              "Störung der Atmung: 1");
    EXPECT_EQ(model.index(2, ArchiveDayModel::Note).data().toString(), "Ferkel 3 nachbeatmet");
    EXPECT_FALSE(model.index(2, ArchiveDayModel::Date).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(page_->Total().text().endsWith(
        "2 Tage offen: Komplikationen oder Auslesung am Tag fehlen."));
    const auto stored = store_.Complications("41007", LastDay, LastDay);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].user, ThisUser());
    EXPECT_EQ(stored[0].written, clock_.LocalNow());

    // Opened again, the dialog shows the day as entered; Cancel stores nothing.
    page_->Table().setCurrentIndex(model.index(2, ArchiveDayModel::Date));
    page_->ComplicationsButton().click();
    ASSERT_EQ(dialogs_.dayEntriesShown.size(), 2u);
    EXPECT_EQ(dialogs_.dayEntriesShown[1].complications.person, "Anna Muster");
    EXPECT_EQ(dialogs_.dayEntriesShown[1].note, "Ferkel 3 nachbeatmet");
    std::vector<ComplicationEntry> entries;
    ASSERT_TRUE(store_.ComplicationsAfter("41007", store_.Origin(), 0, entries).ok);
    EXPECT_EQ(entries.size(), 1u);
}

// Days up to about three months, weeks up to about two years, months beyond; as many date
// labels as the chart's width holds; an empty period says so.
TEST_F(ArchivePageTest, ChartReadsAtAnyPeriod) {
    const struct {
        QDate from;
        QDate to;
        const char* title;
    } cases[] = {
        {LastDay.addDays(-29), LastDay, "Kastrationen pro Tag, 07.02.2024 bis 07.03.2024"},
        {LastDay.addDays(-199), LastDay, "Kastrationen pro Woche, 21.08.2023 bis 07.03.2024"},
        {QDate(2015, 3, 1), LastDay, "Kastrationen pro Monat, 01.03.2015 bis 07.03.2024"},
        {QDate(2019, 1, 1), QDate(2019, 12, 31),
         "Keine Aufzeichnungen von 01.01.2019 bis 31.12.2019"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        page_->SetPeriod(c.from, c.to);
        ASSERT_TRUE(WaitForRead(*page_));
        QChart& chart = page_->Chart();
        EXPECT_EQ(chart.title(), QString::fromUtf8(c.title));
        if (page_->Days().empty()) {
            EXPECT_TRUE(chart.series().isEmpty());
            EXPECT_TRUE(chart.axes().isEmpty());
            EXPECT_EQ(page_->Total().text(),
                      "Summe: 0 Kastrationen an 0 Tagen (links 0, rechts 0, Mitte 0)");
            continue;
        }
        // Every castration of the period is in a bar.
        ASSERT_EQ(chart.series().size(), 1);
        const auto* bars = static_cast<QStackedBarSeries*>(chart.series().front());
        qreal charted = 0;
        for (const QBarSet* set : bars->barSets()) {
            charted += set->sum();
        }
        int64_t counted = 0;
        for (const ArchivedDay& day : page_->Days()) {
            counted += day.Counted();
        }
        EXPECT_EQ(qint64(charted), counted);
        EXPECT_LE(bars->barSets().front()->count(), 121);
        // The date labels fit side by side into the plot's width.
        const auto axes = chart.axes(Qt::Horizontal);
        ASSERT_EQ(axes.size(), 1);
        auto* dates = static_cast<QCategoryAxis*>(axes.front());
        const QStringList labels = dates->categoriesLabels();
        ASSERT_GE(labels.size(), 2);
        const QFontMetrics metrics(dates->labelsFont());
        int width = 0;
        for (const QString& label : labels) {
            width += metrics.horizontalAdvance(label) + 4;
        }
        EXPECT_LE(width, chart.plotArea().width()) << labels.join(' ').toStdString();
    }
}

// Typing a date queries once the edits have settled, and "von" never passes "bis".
TEST_F(ArchivePageTest, DateEditsSettleAndVonNeverPassesBis) {
    page_->SetPeriod(LastDay.addDays(-9), LastDay);
    ASSERT_TRUE(WaitForRead(*page_));
    const size_t shown = page_->Days().size();
    page_->FromEdit().setDate(LastDay.addDays(-29));
    page_->FromEdit().setDate(LastDay.addDays(-19));
    EXPECT_EQ(page_->Days().size(), shown);  // still the period before
    EXPECT_TRUE(QTest::qWaitFor([&] { return page_->Days().size() == 20; }, 5000));

    page_->FromEdit().setDate(LastDay.addDays(30));
    EXPECT_EQ(page_->From(), LastDay);
    page_->ToEdit().setDate(LastDay.addDays(-400));
    EXPECT_EQ(page_->To(), LastDay);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page_->Days().size() == 1; }, 5000));
}

// The daily log's longer reach shows where there are no castration records; a day with both
// that disagree shows both; the channels and totals add up.
TEST_F(ArchivePageTest, DaysFromBothLogs) {
    page_->SetPeriod(DailyFrom.addDays(-10), LastDay);
    ASSERT_TRUE(WaitForRead(*page_));
    const std::vector<ArchivedDay>& days = page_->Days();
    ASSERT_EQ(days.front().date, DailyFrom);
    EXPECT_EQ(days.front().source, DaySource::Daily);
    const QAbstractItemModel& model = *page_->Table().model();
    ASSERT_EQ(model.rowCount(), int(days.size()));
    const auto cell = [&](int row, int column) {
        return model.data(model.index(row, column)).toString();
    };
    EXPECT_EQ(cell(0, ArchiveDayModel::Date), "04.01.21");
    EXPECT_EQ(cell(0, ArchiveDayModel::Castrations), "10");
    EXPECT_EQ(cell(0, ArchiveDayModel::Left), "–");
    EXPECT_EQ(cell(0, ArchiveDayModel::Source), "Tageszähler");
    const int ring = int(DailyFrom.daysTo(RingFrom));
    EXPECT_EQ(cell(ring, ArchiveDayModel::Castrations), "12");
    EXPECT_EQ(cell(ring, ArchiveDayModel::Middle), "4");
    EXPECT_EQ(cell(ring, ArchiveDayModel::DailyCount), "10");
    EXPECT_EQ(cell(ring, ArchiveDayModel::Source), "beide, abweichend");
    EXPECT_EQ(cell(ring + 30, ArchiveDayModel::Source), "Einzelaufzeichnungen");
    const int ringDays = int(RingFrom.daysTo(LastDay)) + 1;
    // No day has its complications yet: every day with castrations is open.
    EXPECT_EQ(page_->Total().text().toStdString(),
              QStringLiteral("Summe: %1 Kastrationen an %2 Tagen: %3 aus Einzelaufzeichnungen "
                             "(links %4, rechts %4, Mitte %4), %5 aus Tageszählern. %2 Tage "
                             "offen: Komplikationen oder Auslesung am Tag fehlen.")
                  .arg(QLocale(QLocale::German).toString(ring * 10 + ringDays * 12))
                  .arg(QLocale(QLocale::German).toString(ring + ringDays))
                  .arg(QLocale(QLocale::German).toString(ringDays * 12))
                  .arg(QLocale(QLocale::German).toString(ringDays * 4))
                  .arg(QLocale(QLocale::German).toString(ring * 10))
                  .toStdString());
}

// A note on a day is stored with who wrote it, shows in the row and in the report beside its
// day; an archive that cannot take it says so and keeps nothing.
TEST_F(ArchivePageTest, NotesPerDay) {
    page_->SetPeriod(LastDay.addDays(-9), LastDay);
    ASSERT_TRUE(WaitForRead(*page_));
    QAbstractItemModel& model = *page_->Table().model();
    const QModelIndex note = model.index(3, ArchiveDayModel::Note);
    EXPECT_TRUE(model.flags(note) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(3, ArchiveDayModel::Castrations)) & Qt::ItemIsEditable);
    ASSERT_TRUE(model.setData(note, " Ferkel 7 nachbeatmet, erholt "));
    EXPECT_EQ(model.data(note).toString(), "Ferkel 7 nachbeatmet, erholt");
    EXPECT_TRUE(model.data(note, Qt::ToolTipRole).toString().contains("08.03.2024 10:00"));
    const std::vector<DayNote> stored =
        store_.Notes("41007", LastDay.addDays(-6), LastDay.addDays(-6));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, "Ferkel 7 nachbeatmet, erholt");
    EXPECT_FALSE(stored[0].computer.isEmpty());

    // Another visit of the page finds it.
    OpenPage();
    page_->SetPeriod(LastDay.addDays(-9), LastDay);
    ASSERT_TRUE(WaitForRead(*page_));
    EXPECT_EQ(page_->Days()[3].note->text, "Ferkel 7 nachbeatmet, erholt");

    // Taken back with an empty text.
    ASSERT_TRUE(page_->Table().model()->setData(
        page_->Table().model()->index(3, ArchiveDayModel::Note), ""));
    EXPECT_TRUE(store_.Notes("41007", LastDay.addDays(-9), LastDay).empty());

    // A read-only archive keeps no note and says why.
    QFile::setPermissions(store_.Location(), QFile::ReadOwner | QFile::ReadUser);
    SqliteArchive readOnly(store_.Location());
    readOnly.Open();
    ASSERT_TRUE(readOnly.IsOpen());
    ArchivePage::Services s;
    s.store = &readOnly;
    s.source = std::make_unique<ArchiveSource>(store_.Location());
    s.dialogs = &dialogs_;
    s.clock = &clock_;
    s.locale = QLocale(QLocale::German);
    s.serviceMode = [] { return false; };
    ArchivePage page(std::move(s));
    ASSERT_TRUE(WaitForRead(page));
    ASSERT_TRUE(page.ChooseMachine("41007"));
    page.SetPeriod(LastDay.addDays(-9), LastDay);
    ASSERT_TRUE(WaitForRead(page));
    EXPECT_FALSE(page.SetNote(2, "nicht gespeichert"));
    EXPECT_FALSE(page.Days()[2].note);
    ASSERT_EQ(dialogs_.errors.size(), 1);
    EXPECT_EQ(dialogs_.errors[0], QStringLiteral("Das Archiv %1 ist schreibgeschützt.")
                                      .arg(QDir::toNativeSeparators(store_.Location())));
}

// The farm is remembered per machine; a report to it is its handover, and the next report's
// period starts the day after.
TEST_F(ArchivePageTest, FarmAndHandover) {
    page_->SetFarm("Hof Lindenau");
    EXPECT_EQ(store_.Farm("41007"), "Hof Lindenau");
    ASSERT_TRUE(WaitForRead(*page_));
    // Without an earlier handover to the farm: everything since the machine's first day.
    EXPECT_EQ(page_->From(), DailyFrom);
    EXPECT_EQ(page_->To(), LastDay);
    page_->ChooseMachine("5");
    ASSERT_TRUE(WaitForRead(*page_));
    EXPECT_EQ(page_->FarmEdit().text(), QString());
    page_->ChooseMachine("41007");
    ASSERT_TRUE(WaitForRead(*page_));
    EXPECT_EQ(page_->FarmEdit().text(), "Hof Lindenau");

    page_->SetPeriod(LastDay.addDays(-60), LastDay.addDays(-5));
    ASSERT_TRUE(WaitForRead(*page_));
    const QString pdf = dir_.filePath("uebergabe.pdf");
    dialogs_.files.push_back(pdf);
    page_->ReportButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened_.isEmpty(); }, 10000));
    ASSERT_EQ(opened_, QStringList{pdf});
    const auto handover = store_.LastHandover("41007", "Hof Lindenau");
    ASSERT_TRUE(handover);
    EXPECT_EQ(handover->to, LastDay.addDays(-5));
    EXPECT_EQ(handover->readOut, 2);

    page_->ChooseMachine("5");
    page_->ChooseMachine("41007");
    ASSERT_TRUE(WaitForRead(*page_));
    EXPECT_EQ(page_->From(), LastDay.addDays(-4));
    EXPECT_EQ(page_->To(), LastDay);
}

// "bis" takes no day after today, the later of the PC's date and the machine's (its clock ran an
// hour ahead of the PC at its read-out, so it is the 8th there too). A report that ends today is
// followed by a period that holds today again; one without records and one of a broken chain
// are written but hand nothing over, and say why.
TEST_F(ArchivePageTest, PeriodEndsTodayAndOnlyAReportWithRecordsOfAnIntactChainIsAHandover) {
    const QDate today = LastDay.addDays(1);
    EXPECT_EQ(page_->ToEdit().maximumDate(), today);
    page_->SetPeriod(LastDay.addDays(-3), LastDay.addDays(400));
    EXPECT_EQ(page_->To(), today);

    page_->SetFarm("Hof Lindenau");
    page_->SetPeriod(LastDay.addDays(-3), today);
    ASSERT_TRUE(WaitForRead(*page_));
    dialogs_.files.push_back(dir_.filePath("heute.pdf"));
    page_->ReportButton().click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store_.LastHandover("41007", "Hof Lindenau").has_value(); }, 10000));
    EXPECT_EQ(store_.LastHandover("41007", "Hof Lindenau")->to, today);
    page_->ChooseMachine("5");
    ASSERT_TRUE(WaitForRead(*page_));
    page_->ChooseMachine("41007");
    ASSERT_TRUE(WaitForRead(*page_));
    EXPECT_EQ(page_->From(), today);
    EXPECT_EQ(page_->To(), today);

    dialogs_.files.push_back(dir_.filePath("leer.pdf"));
    page_->ReportButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.infos.isEmpty(); }, 10000));
    EXPECT_EQ(dialogs_.infos, QStringList{"Im Zeitraum 08.03.2024 bis 08.03.2024 liegen keine "
                                          "Aufzeichnungen; der Bericht ist keine Übergabe an den "
                                          "Betrieb."});
    EXPECT_TRUE(QFile::exists(dir_.filePath("leer.pdf")));
    EXPECT_EQ(store_.LastHandover("41007", "Hof Lindenau")->from, LastDay.addDays(-3));

    {
        QSqlDatabase hand = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "hand");
        hand.setDatabaseName(store_.Location());
        ASSERT_TRUE(hand.open());
        QSqlQuery(hand).exec(
            "UPDATE castration_days SET castrations = castrations + 40, kanal1 ="
            " kanal1 + 40 WHERE serial = '41007' AND datum = '2024-03-06'");
        QSqlQuery(hand).exec(
            "UPDATE machines SET castrations = castrations + 40 WHERE serial = '41007'");
        hand.close();
    }
    QSqlDatabase::removeDatabase("hand");
    page_->SetPeriod(LastDay.addDays(-3), today);
    ASSERT_TRUE(WaitForRead(*page_));
    dialogs_.files.push_back(dir_.filePath("gebrochen.pdf"));
    page_->ReportButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.errors.isEmpty(); }, 10000));
    ASSERT_EQ(dialogs_.errors.size(), 1);
    EXPECT_TRUE(dialogs_.errors[0].startsWith(
        "Beweiskette gebrochen: Das Archiv wurde nachträglich geändert."));
    EXPECT_EQ(store_.LastHandover("41007", "Hof Lindenau")->from, LastDay.addDays(-3));
}

// The read-outs of the machine, newest first, and the check of their chain.
TEST_F(ArchivePageTest, ReadOutsAndTheirCheck) {
    QTableWidget& readOuts = page_->ReadOuts();
    ASSERT_EQ(readOuts.rowCount(), 2);
    EXPECT_EQ(readOuts.item(0, 0)->text(), "2");
    EXPECT_EQ(readOuts.item(0, 3)->text(), "Kastrationen");
    EXPECT_EQ(readOuts.item(1, 3)->text(), "Tagesaufzeichnungen");
    EXPECT_EQ(readOuts.item(0, 1)->text(), "07.03.24 09:05:30");
    EXPECT_EQ(readOuts.item(0, 2)->text(), "07.03.24 09:05:29");
    EXPECT_EQ(readOuts.item(0, 7)->text(), "werkstatt");
    EXPECT_EQ(readOuts.item(0, 8)->text(), "anna");
    EXPECT_EQ(readOuts.item(0, 10)->text(), LinkText(store_.ReadOuts("41007")[1].link));

    page_->VerifyButton().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page_->Verified().text().isEmpty(); }, 10000));
    EXPECT_TRUE(page_->Verified().text().startsWith(
        "Gerät 41007: Beweiskette intakt bis Auslesung Nr. 2 vom "))
        << page_->Verified().text().toStdString();
    {
        QSqlDatabase hand = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "hand");
        hand.setDatabaseName(store_.Location());
        ASSERT_TRUE(hand.open());
        QSqlQuery(hand).exec(
            "UPDATE castrations SET kanal = 1 WHERE serial = '41007' AND nummer = 101");
        hand.close();
    }
    QSqlDatabase::removeDatabase("hand");
    page_->VerifyButton().click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page_->Verified().text().contains("gebrochen"); }, 10000));
    EXPECT_TRUE(page_->Verified().text().startsWith(
        "Gerät 41007: Beweiskette gebrochen.\n  Auslesung Nr. 2 vom 07.03.24 09:05:30 "
        "(Kastrationen, Rechner werkstatt, Benutzer anna)"))
        << page_->Verified().text().toStdString();
}

// The drug log of the period shown: the farm's medicines as they stood on each day with
// castrations, the quantity from the dose per piglet; the farm's records open for the farm typed.
TEST_F(ArchivePageTest, DrugLogOfThePeriodAndTheFarmsRecords) {
    EXPECT_FALSE(page_->FarmRecordsButton().isEnabled());
    page_->SetFarm("Hof Lindenau");
    ASSERT_TRUE(WaitForRead(*page_));
    ASSERT_TRUE(page_->FarmRecordsButton().isEnabled());
    page_->FarmRecordsButton().click();
    EXPECT_EQ(dialogs_.farmRecordsOpened, QStringList{"Hof Lindenau"});

    Medicine iso;
    iso.farm = "Hof Lindenau";
    iso.name = "Isofluran";
    iso.since = RingFrom;
    iso.dose = "0,5 ml";
    iso.withdrawalDays = 0;
    iso.written = clock_.LocalNow();
    ASSERT_TRUE(store_.AddMedicine(iso).ok);
    page_->SetPeriod(LastDay.addDays(-1), LastDay);
    ASSERT_TRUE(WaitForRead(*page_));
    const QString path = dir_.filePath("arzneimittel.csv");
    dialogs_.files.push_back(path);
    page_->DrugLogButton().click();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
    EXPECT_TRUE(dialogs_.suggestedNames.last().startsWith("Arzneimittelnachweis_41007_"))
        << dialogs_.suggestedNames.last().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[3], "07.03.24;\"Hof Lindenau\";12;Isofluran;\"6 ml\";;;;0;07.03.24;;");
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join(u'|').toStdString();
}

}  // namespace
}  // namespace kv4100
