#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

#include "archive/ArchiveDays.h"
#include "archive/ArchiveStore.h"
#include "archive/DayDuties.h"

namespace kv4100 {

// What the documentation report of one machine and period shows. The same report is the
// handover of the records to the farm.
struct ArchiveReportData {
    QString serial;
    QString farm;
    QDate from;
    QDate to;
    QDateTime created;
    QString computer;  // where and by whom it was created
    QString user;
    QDate firstRecord;  // the first and last day of the machine's archived records
    QDate lastRecord;
    std::vector<ArchivedDay> days;
    // The read-outs whose records it shows, in the order they were made; the newest with the
    // server's word on it (received, receivedBy) where the store knows it.
    std::vector<ArchivedReadOut> readOuts;
    // The machine's chain as checked when the report was made: a report whose chain does not
    // verify is no proof, and says so on every page.
    bool chainIntact = true;
    QStringList chainFindings;  // ChainCheckLines of a broken chain
    // The days of the period whose duty is open: complications not entered, or not read out on
    // that day.
    std::vector<OpenDay> open;
    // The farm's last review of the complications log with the herd vet, and whether it is more
    // than six months before the report was made (or none was recorded).
    std::optional<FarmReview> lastReview;
    bool reviewOverdue = false;
    // Every castration of the period with its times and the gas sensor's state, for the
    // authority that asks for each induction (a part of its own, on request).
    bool detail = false;
    std::vector<CastrationRecord> castrations;
};

// Whether a written report is noted as the handover of its period to its farm: it names a farm,
// its chain verifies, and its period holds records (an empty one hands nothing over).
enum class HandoverDecision { Handover, NoFarm, ChainBroken, EmptyPeriod };
HandoverDecision DecideHandover(const ArchiveReportData& data);

// The report's contents from the archive: the days of the period from both logs with their
// notes, the read-outs that stored them, and whether the machine's chain verifies.
// `detail`: with every castration of the period.
ArchiveReportData GatherArchiveReport(ArchiveStore& store, const ArchivedMachine& machine,
                                      const QString& farm, QDate from, QDate to,
                                      const QDateTime& created, bool detail = false);

// The report's body as a rich-text document: head, chart, the table per day with month
// subtotals and the total, the read-outs, the newest link and the signature lines.
QString ArchiveReportHtml(const ArchiveReportData& data, const QLocale& locale);

// The report as an A4 PDF; every page carries the serial number, the period and "Seite x von
// y". Speaks the installed language; numbers and dates follow `locale`.
QByteArray ArchiveReportPdf(const ArchiveReportData& data, const QLocale& locale);

// Writes the PDF through a temporary file, so that a failed write leaves no half report; false
// and *error naming the file when it cannot be written.
bool WriteArchiveReportPdf(const QString& path, const ArchiveReportData& data,
                           const QLocale& locale, QString* error);

// Notes the written report as a handover of its period to its farm where DecideHandover says
// so: the next report to that farm starts the day after.
ArchiveOutcome RecordHandover(ArchiveStore& store, const ArchiveReportData& data);
// Why a written report is no handover: the archive did not take it.
QString HandoverNotNotedMessage(const QString& why);
// Why a written report is no handover: the machine's chain does not verify, or nothing lies in
// its period.
QString ChainBrokenReportMessage(const ArchiveReportData& data);
QString EmptyPeriodReportMessage(const ArchiveReportData& data, const QLocale& locale);

// "Summe: 5.146 Kastrationen an 120 Tagen (links 1.702, rechts 1.716, Mitte 1.728)", with the
// part from daily records named where there is one.
QString DayTotalsText(const DayTotals& totals, const QLocale& locale);

}  // namespace kv4100
