#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// What the archive commands print: tables of padded columns and JSON arrays of one object per
// line.
namespace kv4100::cli {

inline const QString IsoDate = QStringLiteral("yyyy-MM-dd");

// A text as a JSON string, with its quotes.
QByteArray JsonText(const QString& text);
// A date as "2024-03-07", null for none.
QByteArray JsonDate(QDate date);
QByteArray JsonNumber(std::optional<int64_t> value);
// One array, an object per line.
QByteArray JsonArray(const QList<QByteArray>& objects);

// A cell on one line: a line break or tab in a text from elsewhere (a farm's name) would break
// the table.
QString OneLine(QString text);
// Lines of columns padded to their widest cell; the columns in `right` are numbers.
QStringList Columns(QList<QStringList> rows, const QList<int>& right);

}  // namespace kv4100::cli
