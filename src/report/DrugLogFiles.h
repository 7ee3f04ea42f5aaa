#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

#include "archive/DrugLog.h"

namespace kv4100 {

// The drug log of a machine's period as it is handed to the farm.
struct DrugLogDocument {
    QString serial;
    QDate from;
    QDate to;
    QDateTime created;
    std::vector<DrugLogLine> lines;
};

// The CSV file in the tool's CSV style: a title line, the column names, one line per day and
// medicine; semicolons, dates and numbers in the regional format, texts a person typed never
// taken for a formula.
QStringList BuildDrugLogCsv(const DrugLogDocument& log, const QLocale& locale);

// The same lines as an A4 PDF in the report's frame.
QByteArray DrugLogPdf(const DrugLogDocument& log, const QLocale& locale);

// Writes the PDF when the path ends in .pdf (any letter case), else the CSV, through a temporary
// file; false and *error naming the file when it cannot be written.
bool WriteDrugLog(const QString& path, const DrugLogDocument& log, const QLocale& locale,
                  QString* error);

}  // namespace kv4100
