// The service report of a visit, read back from its PDF: the visit, the boards and live values,
// the service state, every parameter with the changes since the previous visit marked and who
// made them, the castrations since then, signatures, and the frame of every report page.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "PdfText.h"
#include "archive/SqliteArchive.h"
#include "report/ServiceReport.h"

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::WorkshopReadOut;

QDateTime At(int day, int hour, int minute) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::OffsetFromUTC, 3600);
}

ParamSnapshot Snapshot(const QDateTime& taken, const char* user, int32_t setPoint,
                       int32_t threshold) {
    ParamSnapshot s;
    s.serial = QStringLiteral("41007");
    s.taken = {taken, QStringLiteral("werkstatt"), QString::fromLatin1(user)};
    s.valid.fill(true);
    for (int i = 0; i < 8; ++i) {
        s.raw[size_t(i)] = 119500 + 25 * i;  // the highest: 119675
    }
    s.raw[8] = setPoint;
    s.raw[9] = threshold;
    s.raw[24] = 0x240401;  // service date 01.04.24
    s.raw[25] = 120000;    // 325 castrations to go
    s.raw[31] = 41007;
    s.valid[44] = false;  // one index the main board did not answer
    return s;
}

TEST(ServiceReport, VisitWithChangesByToolAndMachineSinceThePreviousOne) {
    QTemporaryDir dir;
    SqliteArchive store(dir.filePath(QStringLiteral("archive.sqlite")));
    ASSERT_TRUE(store.Open().ok);
    // The previous visit on 1 March; castrations every day since; today a threshold changed on
    // the machine and the set point written with the tool.
    ASSERT_TRUE(store.AddParamSnapshot(Snapshot(At(1, 10, 0), "anna", 400, 100)).ok);
    ASSERT_TRUE(store
                    .MergeCastrations("41007", CastrationRun(1, 200, QDate(2024, 3, 1), 20, 3),
                                      WorkshopReadOut())
                    .ok);
    ASSERT_TRUE(store.AddParamSnapshot(Snapshot(At(11, 9, 5), "bernd", 400, 120)).ok);
    ASSERT_TRUE(store
                    .AddParamWrite({"41007",
                                    {At(11, 9, 10), "werkstatt", "bernd"},
                                    WriteOrigin::Entry,
                                    8,
                                    400,
                                    855,
                                    855})
                    .ok);
    const ParamSnapshot visit = Snapshot(At(11, 9, 20), "bernd", 855, 120);
    ASSERT_TRUE(store.AddParamSnapshot(visit).ok);

    ServiceReportData data = GatherServiceReport(store, visit, At(11, 9, 30));
    data.technician = QStringLiteral("Bernd Huber");
    data.boards = {NodeState::Alive, NodeState::TimedOut, NodeState::Alive, NodeState::Alive};
    data.heater = HeaterStatus{402, 0x03};
    data.gasSensor = GasSensorStatus{1234, 2500, 1175, 7, 0x03};
    ASSERT_TRUE(data.previousVisit);
    EXPECT_EQ(data.previousVisit->pcTime, At(1, 10, 0));
    ASSERT_EQ(data.changes.size(), 2u);
    EXPECT_EQ(data.service.machine.remaining, 325);
    EXPECT_EQ(data.service.marks, unsigned(DueSoon | FewRemaining));

    const QString pdf = dir.filePath(QStringLiteral("servicebericht.pdf"));
    QString error;
    ASSERT_TRUE(WriteServiceReportPdf(pdf, data, QLocale(QLocale::German), &error))
        << error.toStdString();
    test::KeepReport(pdf);
    if (!test::PdfTextReadable()) {
        GTEST_SKIP() << test::NoPdfText;
    }
    const QString text = test::PdfText(pdf);
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Servicebericht, Gerät 41007, 11.03.2024")))
            << i;
        EXPECT_TRUE(
            pages[i].contains(QStringLiteral("Seite %1 von %2").arg(i + 1).arg(pages.size())))
            << i;
        EXPECT_TRUE(
            pages[i].contains(QStringLiteral("Erstellt am 11.03.2024 09:30:00 mit "
                                             "Kestrivon4100 Servicewerkzeug")))
            << i;
    }
    const QString flat = text.simplified();
    for (const char* expected : {
             "Geräte Seriennummer: 41007",
             "Techniker: Bernd Huber",
             "Letzter Besuch: 01.03.2024 10:00:00 (anna)",
             "Service-Datum 01.04.2024, noch 325 Kastrationen bis zum Service (bald fällig; "
             "weniger als 500 übrig)",
             "Display verstummt",
             "Heizung aktiv Temperatur 40,2 °C",
             "Sensorspannung 1.234 mV, VRef 2.500 mV, Sensorstrom 117,5 mA, Sensor-ID 7",
             "40,0 °C → 85,5 °C (mit dem Werkzeug, 11.03.2024 09:10:00, bernd)",
             "100 mV → 120 mV (an der Maschine,",
             "gesehen 11.03.2024 09:05:00)",
             "keine Antwort",
             "Kastrationen seit dem letzten Besuch (01.03.2024 bis 11.03.2024)",
             "Summe: 200 Kastrationen an 10 Tagen",
             "Ort, Datum, Unterschrift des Technikers",
             "Ort, Datum, Unterschrift des Betreibers",
         }) {
        EXPECT_TRUE(flat.contains(QString::fromUtf8(expected))) << expected;
    }
    // The set point's row is the one marked, with its new value.
    EXPECT_TRUE(flat.contains(QStringLiteral("8 Sollwert Temperatur für Heizung 85,5 °C")));
}

TEST(ServiceReport, FirstVisitShowsTheLastNinetyDays) {
    QTemporaryDir dir;
    SqliteArchive store(dir.filePath(QStringLiteral("archive.sqlite")));
    ASSERT_TRUE(store.Open().ok);
    const ParamSnapshot visit = Snapshot(At(11, 9, 20), "bernd", 400, 100);
    // The archive could not take it: the report is still of this visit.
    const ServiceReportData data = GatherServiceReport(store, visit, At(11, 9, 30));
    EXPECT_FALSE(data.previousVisit);
    EXPECT_TRUE(data.changes.empty());
    EXPECT_EQ(data.daysFrom, QDate(2024, 3, 11).addDays(-89));
    const QString html = ServiceReportHtml(data, QLocale(QLocale::German));
    EXPECT_TRUE(html.contains(QStringLiteral("keiner im Archiv")));
    EXPECT_TRUE(html.contains(QStringLiteral("Keine Einstellung geändert.")));
}

}  // namespace
}  // namespace kv4100
