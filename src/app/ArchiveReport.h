#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <vector>

#include "archive/ArchiveStore.h"

namespace kv4100 {

// What the documentation report of one machine and period shows.
struct ArchiveReportData {
    QString serial;
    QDate from;
    QDate to;
    QDate created;
    QDate firstRecord;  // the machine's first and last archived castration
    QDate lastRecord;
    std::vector<ArchivedDay> days;
};

// The report as a rich-text document: head, the table per day and the period's total.
QString ArchiveReportHtml(const ArchiveReportData& data, const QLocale& locale);

// Writes the report as an A4 PDF with page numbers; false when the file cannot be written.
bool WriteArchiveReportPdf(const QString& path, const ArchiveReportData& data,
                           const QLocale& locale);

}  // namespace kv4100
