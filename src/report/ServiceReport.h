#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "archive/ArchiveDays.h"
#include "archive/ArchiveStore.h"
#include "can/CanLink.h"
#include "history/DueMachines.h"
#include "history/ParamHistory.h"

namespace kv4100 {

// What the service report of one visit shows ("Servicebericht").
struct ServiceReportData {
    QString serial;
    QDateTime created;  // the visit
    QString technician;
    QString computer;
    // The four boards as the tool hears them, and the live values at that moment.
    std::array<NodeState, NodeCount> boards{};
    std::optional<HeaterStatus> heater;
    std::optional<GasSensorStatus> gasSensor;
    // The parameters as the machine holds them now: as this visit's read-all found them, and
    // for each parameter written since, the value the device read back. With the service date
    // and remaining count.
    ParamSnapshot params;
    // The read-all those values come from, and the writes after it, in the order they were sent.
    Provenance readAll;
    std::vector<ParamWrite> writesSince;
    DueMachine service;
    // The newest snapshot of an earlier day; nothing on a machine's first visit.
    std::optional<Provenance> previousVisit;
    std::vector<ParamChange> changes;  // of the settings since the previous visit
    // The castrations from the day of the previous visit (without one: of the last
    // FirstVisitDays) to today, from both logs.
    QDate daysFrom;
    QDate daysTo;
    std::vector<ArchivedDay> days;
    // Whether this visit downloaded the machine's castrations into the archive; without, the days
    // end with the last download of an earlier visit, and the report says so.
    bool castrationsDownloaded = false;
};

inline constexpr int FirstVisitDays = 90;

// The report's contents from this visit's snapshot, the writes made since it (their read-backs
// replace the values read) and what the archive holds of the machine; the caller adds the
// boards, the live values, the technician and whether the castrations were downloaded.
ServiceReportData GatherServiceReport(ArchiveStore& store, const ParamSnapshot& visit,
                                      const QDateTime& created,
                                      const std::vector<ParamWrite>& writesSince = {});

// The report's body as a rich-text document.
QString ServiceReportHtml(const ServiceReportData& data, const QLocale& locale);
// The report as an A4 PDF in the frame of every report: "Servicebericht, Gerät 41007, date" and
// "Seite x von y" at the top of every page.
QByteArray ServiceReportPdf(const ServiceReportData& data, const QLocale& locale);
// Writes it through a temporary file; false and *error naming the file when it cannot be written.
bool WriteServiceReportPdf(const QString& path, const ServiceReportData& data,
                           const QLocale& locale, QString* error);

}  // namespace kv4100
