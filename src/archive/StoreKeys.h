#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>

// The texts every store keys its rows by, and the pieces of SQL both stores build their
// statements from. Records keep the device's own digits as text, so that a chain computed in one
// store computes the same in another.
namespace kv4100::store {

// Rows per INSERT: one statement per few hundred records keeps a merge of a full ring that is
// already held far below the time of one statement per record.
constexpr int RowsPerStatement = 400;

inline const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// A castration's date-time as stored: "2024-03-07 08:00:00", "" for none. The same text as
// toString("yyyy-MM-dd HH:mm:ss"), several times faster: a merge makes one per record.
QString DateTimeKey(const QDateTime& dateTime);
// A castration's identity: date-time, number and channel.
QString RecordKey(const QString& dateTimeKey, int64_t nummer, int64_t kanal);
// A day as stored: "2024-03-07", "" for none.
QString DateKey(QDate date);
// The first instant after the period, as a key: every key of the period sorts below it.
QString PeriodEndKey(QDate to);
// "(?,?,?),(?,?,?)": `rows` rows of `columns` placeholders for one multi-row INSERT.
QString ValueRows(int rows, int columns);
// Widens the first and last day a set of date or date-time keys covers ("" for none).
void Widen(QString& first, QString& last, const QString& key);
// An instant as the stores keep the time a farm was entered: UTC, so that the texts sort.
QString UtcText(const QDateTime& time);
QDateTime FromUtcText(const QString& text);
// When a parameter snapshot was taken or a write sent, with milliseconds: a write and the
// read-all just before it may fall into one second. "2024-03-07T09:05:30.125+01:00".
QString HistoryTimeText(const QDateTime& time);
QDateTime HistoryTimeFromText(const QString& text);
// A record's body as stored.
QByteArray BodyBytes(const uint8_t* body, size_t size);

}  // namespace kv4100::store
