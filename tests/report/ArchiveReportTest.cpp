/*
 * Fills an archive on disk with one machine's records, gathers report data from it for a period
 * and a farm, renders that data as PDF or HTML and searches the text for what must stand there.
 * GatherArchiveReport reads the store, while the writers get only the data it returned, so a test
 * has to add its entries before it gathers. PDF text is searched only where a reader is available,
 * after the writing itself has been checked.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "FileSizeLimit.h"
#include "PdfText.h"
#include "archive/SqliteArchive.h"
#include "report/ArchiveReport.h"

namespace kv4100 {
namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::PdfText;
using test::WorkshopReadOut;

// A machine whose daily log reaches back before its castration ring: January from daily
// records alone (one count unknown), February and March from castration records, and the
// first of February in both, where they disagree.
class ArchiveReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(store_.Open().ok);
        std::vector<DailyRecord> january;
        for (int d = 0; d < 31; ++d) {
            // For d = 19, which is 20 January, the last argument is false and the count is
            // unknown, so the month sums to 30 * 10 = 300, not 310.
            january.push_back(
                ArchivableDay(d + 1, QDate(2024, 1, 1).addDays(d), 1000 + 10 * d, 10, d != 19));
        }
        // Brings the daily read-out to 32 records; its 25 stands against 20 castration records for
        // the same day.
        january.push_back(ArchivableDay(32, QDate(2024, 2, 1), 1310, 25, true));
        store_.MergeDaily("41007", january, WorkshopReadOut(ReadOutLog::Daily));
        // 39 days of 20 castrations are 780 and end on 10 March, as February 2024 has 29 days. The
        // sides take turns, so the first day has 7, 7 and 6 and each side ends with 260.
        store_.MergeCastrations("41007", CastrationRun(1, 39 * 20, QDate(2024, 2, 1), 20, 3),
                                WorkshopReadOut());
        store_.AddNote("41007", {QDate(2024, 2, 14), "Ferkel 12 nachbeatmet", "anna", "werkstatt",
                                 QDateTime(QDate(2024, 2, 14), QTime(18, 0))});
        // front() needs a machine in the archive, so this follows the merges. The member is not
        // refreshed when a test adds to store_ later.
        machine_ = store_.Machines().front();
    }

    ArchiveReportData Gather(const QString& farm = QStringLiteral("Hof Lindenau")) {
        return GatherArchiveReport(store_, machine_, farm, QDate(2024, 1, 1), QDate(2024, 3, 10),
                                   QDateTime(QDate(2024, 3, 11), QTime(8, 30)));
    }

    // Declared before store_, as members are built in order and destroyed in reverse: the
    // directory is there before the database is opened in it and goes only after the store.
    QTemporaryDir dir_;
    SqliteArchive store_{dir_.filePath("archive.sqlite")};
    ArchivedMachine machine_;
};

// The row patterns are searched in the whole text, so they prove that a row is there, not where it
// stands.
TEST_F(ArchiveReportTest, ReportShowsEveryDayWithItsSourceSubtotalsReadOutsAndSignatures) {
    const ArchiveReportData data = Gather();
    ASSERT_EQ(data.readOuts.size(), 2u);
    const QString pdf = dir_.filePath("nachweis.pdf");
    QString error;
    ASSERT_TRUE(WriteArchiveReportPdf(pdf, data, QLocale(QLocale::German), &error))
        << error.toStdString();
    test::KeepReport(pdf);
    // Skipping ends the test here; gathering and writing the report have been checked by then.
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << test::NoPdfText;
    }
    const QString text = PdfText(pdf);

    // Form feeds part the pages. An empty part after a closing one would count as a page and spoil
    // the expected total in "Seite 1 von n".
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(
            pages[i].contains(QStringLiteral("Nachweis der Kastrationen, Gerät 41007, "
                                             "01.01.2024 bis 10.03.2024, Betrieb: Hof "
                                             "Lindenau")))
            << i;
        EXPECT_TRUE(
            pages[i].contains(QStringLiteral("Seite %1 von %2").arg(i + 1).arg(pages.size())))
            << i;
    }
    // Gaps are \s+ because the space between columns depends on the layout. On 1 February the
    // records' 20 counts and the counter's 25 only stands beside it, so February is 29 * 20 = 580.
    // The 70 days are 31 + 39: 20 January is among them though its count is unknown. o\S+en
    // matches whether ff comes out as two letters or as one glyph.
    const QStringList rows = {
        "15.01.2024\\s+10\\s+–\\s+–\\s+–\\s+10\\s+Tageszähler",
        "20.01.2024\\s+0\\s+–\\s+–\\s+–\\s+unbekannt\\s+Tageszähler",
        "01.02.2024\\s+20\\s+7\\s+7\\s+6\\s+25\\s+beide, abweichend",
        // Open, as no day has its complications yet; the note below.
        "14.02.2024\\s+20\\s+7\\s+6\\s+7\\s+–\\s+Einzelaufzeichnungen\\s+o\\S+en\\s+Ferkel 12\\s+"
        "nachbeatmet",
        "10.03.2024\\s+20\\s+6\\s+7\\s+7\\s+–\\s+Einzelaufzeichnungen",
        // Month subtotals and the total add up the rows.
        "Summe\\s+300\\s+0\\s+0\\s+0\\s+Januar 2024",
        "Summe\\s+580\\s+194\\s+193\\s+193\\s+Februar 2024",
        "Summe\\s+200\\s+66\\s+67\\s+67\\s+März 2024",
        "Summe\\s+1.080\\s+260\\s+260\\s+260\\s+ganzer Zeitraum",
        "Summe: 1.080 Kastrationen an 70 Tagen: 780 aus Einzelaufzeichnungen \\(links 260, "
        "rechts 260, Mitte 260\\), 300 aus\\s+Tageszählern",
        "Betrieb:\\s+Hof Lindenau",
        "Aufzeichnungen im Archiv:\\s+01.01.2024 bis 10.03.2024",
        // The read-outs it rests on, and the link of the newest.
        "\\s1\\s+07.03.2024\\s+07.03.2024\\s+Tagesaufzeichnungen\\s+0\\s+32\\s+0\\s+werkstatt, "
        "anna",
        "\\s2\\s+07.03.2024\\s+07.03.2024\\s+Kastrationen\\s+0\\s+780\\s+0\\s+werkstatt, anna",
        "Prüfsumme \\(SHA-256\\) der Auslesung Nr. 2:\\s+" +
            QRegularExpression::escape(LinkText(data.readOuts[1].link)),
        "Ort, Datum, Unterschrift des Anwenders\\s+Ort, Datum, Unterschrift des Betriebsinhabers",
    };
    for (const QString& row : rows) {
        EXPECT_TRUE(text.contains(QRegularExpression(row))) << row.toStdString();
    }
    // No text twice: a paragraph cut by a page break would be.
    EXPECT_EQ(text.count(QStringLiteral("Die Prüfsumme verkettet")), 1);
    EXPECT_EQ(text.count(LinkText(data.readOuts[1].link)), 1);
}

// The report carries each day's complications with the trained person, the days still open, and
// on request every castration with its times and the gas sensor's messages.
TEST_F(ArchiveReportTest, ReportCarriesTheDaysDutiesAndOnRequestEveryCastration) {
    // One day added to this gives the evening of 10 March, used for Ben's entry and for the
    // read-out, so both fall on the day they concern.
    const QDateTime evening(QDate(2024, 3, 9), QTime(18, 0), Qt::OffsetFromUTC, 3600);
    store_.AddComplications("41007", {QDate(2024, 3, 9),
                                      {0, 2, 0, 0, 0},
                                      "Anna Muster",
                                      "SK-0815",
                                      "anna",
                                      "werkstatt",
                                      evening});
    // Empty counts still settle the day: it is printed as "keine Komplikationen" and does not stay
    // open for want of an entry.
    store_.AddComplications(
        "41007", {QDate(2024, 3, 10), {}, "Ben Kraus", "", "ben", "laptop", evening.addDays(1)});
    // Read out on the evening of the 10th.
    store_.MergeCastrations("41007", CastrationRun(1, 39 * 20, QDate(2024, 2, 1), 20, 3),
                            WorkshopReadOut(ReadOutLog::Castrations, evening.addDays(1)));
    // 8 March lacks both the complications and a read-out on the day, 9 March only the read-out,
    // 10 March nothing. That makes two open days, and 3 * 20 = 60 castrations, listed because the
    // last argument is true.
    const ArchiveReportData data =
        GatherArchiveReport(store_, machine_, "Hof Lindenau", QDate(2024, 3, 8), QDate(2024, 3, 10),
                            QDateTime(QDate(2024, 3, 11), QTime(8, 30)), true);
    ASSERT_EQ(data.open.size(), 2u);
    ASSERT_EQ(data.castrations.size(), 60u);
    const QString pdf = dir_.filePath("nachweis.pdf");
    QString error;
    ASSERT_TRUE(WriteArchiveReportPdf(pdf, data, QLocale(QLocale::German), &error))
        << error.toStdString();
    test::KeepReport(pdf);
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << test::NoPdfText;
    }
    // The PDF sets "ff" as one glyph.
    const QString text = PdfText(pdf).replace(QChar(0xFB00), QStringLiteral("ff"));
    const QStringList rows = {
        "08.03.2024\\s+20\\s+7\\s+7\\s+6\\s+–\\s+Einzelaufzeichnungen\\s+offen\\n",
        "09.03.2024\\s+20\\s+.*Störung der Atmung:\\s+2\\s",
        "Anna Muster\\s+\\(Nachweis\\s+SK-0815\\)",
        "10.03.2024\\s+20\\s+.*keine\\s+Komplikationen",
        "Ben Kraus",
        "Offene Tage",
        "08.03.2024\\s+20\\s+Komplikationen, Auslesung am Tag",
        "09.03.2024\\s+20\\s+Auslesung am Tag",
        "Jede Kastration des Zeitraums",
        "\\s\\d+\\s+08.03.2024 08:00:00\\s+(Links|Rechts|Mitte)\\s+12,5\\s+466,0\\s+"
        "Aufwärmphase aktiv",
    };
    for (const QString& row : rows) {
        EXPECT_TRUE(text.contains(QRegularExpression(row))) << row.toStdString();
    }
    EXPECT_FALSE(text.contains(QRegularExpression("10.03.2024\\s+20\\s+Auslesung am Tag")));
    // 8 March is 36 days after 1 February, so the period starts with castration 36 * 20 + 1 = 721
    // and ends with 780. The count would also rise if one were listed twice.
    EXPECT_EQ(text.count(QRegularExpression("\\s7\\d\\d\\s+\\d\\d.03.2024 08:\\d\\d:00")), 60);

    // Without the request, no castration is listed; with every day done, none is open.
    const ArchiveReportData done =
        GatherArchiveReport(store_, machine_, "Hof Lindenau", QDate(2024, 3, 10),
                            QDate(2024, 3, 10), QDateTime(QDate(2024, 3, 11), QTime(8, 30)));
    EXPECT_TRUE(done.open.empty());
    EXPECT_TRUE(done.castrations.empty());
    // Overwrites the first PDF, whose text has already been read into a string.
    ASSERT_TRUE(WriteArchiveReportPdf(pdf, done, QLocale(QLocale::German), &error));
    const QString doneText = PdfText(pdf).replace(QChar(0xFB00), QStringLiteral("ff"));
    EXPECT_TRUE(doneText.contains("Keiner: Jeder Tag mit Kastrationen hat seine"));
    EXPECT_FALSE(doneText.contains("Jede Kastration des Zeitraums"));
}

// The farm's last review of the complications log with the herd vet is in the report; one more
// than six months old, or none, is marked due.
TEST_F(ArchiveReportTest, ReportNamesTheFarmsLastReviewAndMarksItDue) {
    // 1 August 2023 is more than seven months before the report, 1 March 2024 ten days. Both
    // reviews are in one store, so a lookup that ignored the farm would fail here.
    const QDateTime at(QDate(2024, 3, 11), QTime(8, 0));
    store_.AddReview({"Hof Lindenau", QDate(2023, 8, 1), "Dr. Vogt", "", "anna", "pc", at});
    store_.AddReview({"Hof Eichengrund", QDate(2024, 3, 1), "Dr. Roth", "", "anna", "pc", at});
    const ArchiveReportData old = Gather();
    ASSERT_TRUE(old.lastReview);
    EXPECT_EQ(old.lastReview->vet, "Dr. Vogt");
    EXPECT_TRUE(old.reviewOverdue);
    EXPECT_FALSE(Gather("Hof Eichengrund").reviewOverdue);
    const ArchiveReportData none = Gather("Hof Ohnesorg");
    EXPECT_FALSE(none.lastReview);
    EXPECT_TRUE(none.reviewOverdue);

    store_.AddReview(
        {"Hof Lindenau", QDate(2024, 2, 20), "Dr. Vogt", "ohne Befund", "anna", "pc", at});
    const ArchiveReportData recent = Gather();
    EXPECT_FALSE(recent.reviewOverdue);
    const QString html = ArchiveReportHtml(recent, QLocale(QLocale::German));
    EXPECT_TRUE(html.contains("Zuletzt am 20.02.2024 mit Dr. Vogt: ohne Befund."))
        << html.toStdString();
    EXPECT_FALSE(html.contains("Fällig:"));
    EXPECT_TRUE(ArchiveReportHtml(none, QLocale(QLocale::German)).contains("Keine eingetragen."));
    // old was gathered before the newer review was added and keeps its state, so its HTML still
    // says the review is due.
    EXPECT_TRUE(ArchiveReportHtml(old, QLocale(QLocale::German)).contains("Fällig:"));
}

// The report is written whole or not at all: a failed write leaves the earlier file.
TEST_F(ArchiveReportTest, FailedWriteLeavesTheEarlierReport) {
    const QString pdf = dir_.filePath("nachweis.pdf");
    QString error;
    ASSERT_TRUE(WriteArchiveReportPdf(pdf, Gather(), QLocale(QLocale::German), &error));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // The same QFile is opened again below, and open() fails on a file that is still open.
    file.close();
    EXPECT_FALSE(WriteArchiveReportPdf(dir_.filePath("gone/nachweis.pdf"), Gather(),
                                       QLocale(QLocale::German), &error));
#ifdef Q_OS_WIN
    GTEST_SKIP() << test::NoFileSizeLimit;
#else
    {
        const test::FileSizeLimit full(4096);
        // Another farm changes the content, so a write that got through would show in the bytes.
        // The limit ends with this block, before the file is read again.
        EXPECT_FALSE(WriteArchiveReportPdf(pdf, Gather("Hof Sonnenwiese"), QLocale(QLocale::German),
                                           &error));
    }
    EXPECT_EQ(error, QStringLiteral("Datei kann nicht geschrieben werden: %1").arg(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
#endif
}

// Written, the report is the handover of its period to its farm; without a farm it is none.
TEST_F(ArchiveReportTest, ReportToAFarmIsItsHandover) {
    // The call returns ok even without a farm; the next line shows that no handover can be found
    // for it.
    EXPECT_TRUE(RecordHandover(store_, Gather(QString())).ok);
    EXPECT_FALSE(store_.LastHandover("41007", QString()));
    const ArchiveReportData data = Gather();
    ASSERT_TRUE(RecordHandover(store_, data).ok);
    const auto handover = store_.LastHandover("41007", "Hof Lindenau");
    ASSERT_TRUE(handover);
    EXPECT_EQ(handover->from, QDate(2024, 1, 1));
    EXPECT_EQ(handover->to, QDate(2024, 3, 10));
    // The handover names the newest read-out the report rests on: the second, with its link.
    EXPECT_EQ(handover->readOut, 2);
    EXPECT_EQ(handover->link, data.readOuts.back().link);
    // The period handed over ends on 10 March, so the next report for this farm starts on the day
    // after.
    EXPECT_EQ(ReportStart(store_, machine_, "Hof Lindenau", QDate(2024, 3, 11)),
              QDate(2024, 3, 11));
}

}  // namespace
}  // namespace kv4100
