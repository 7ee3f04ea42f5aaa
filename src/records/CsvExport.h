#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

#include "records/CastrationRecord.h"
#include "records/DailyRecord.h"

namespace kv4100 {

// The CSV files of the two logs, line by line without line ends: a title line with the export
// date and the serial number, the column names, then one line per record in the order given (a
// finished download's ring order, or the archive's time order). The writer ends every line with
// CR LF and stores UTF-8 without a byte-order mark.
// The daily file has no regional fields; the locale is taken only to match the castration file.
QStringList BuildDailyCsv(const std::vector<DailyRecord>& records, QDate today,
                          const QString& serial, const QLocale& locale = QLocale::system());

// Six columns; in service mode five more with the gas sensor snapshot.
QStringList BuildCastrationCsv(const std::vector<CastrationRecord>& records, QDate today,
                               const QString& serial, bool serviceMode,
                               const QLocale& locale = QLocale::system());

// A field as a spreadsheet reads it back: quoted when it holds a double quote, a semicolon or
// a character up to the space, with inner quotes doubled.
QString CsvField(const QString& text);

// A text a person typed or another program sent (a farm, a note, a person's name), as a field
// that no spreadsheet takes for a formula: one that starts with =, +, -, @, a tab or a carriage
// return is quoted behind a leading apostrophe, which spreadsheets show as text.
QString CsvTextField(const QString& text);

}  // namespace kv4100
