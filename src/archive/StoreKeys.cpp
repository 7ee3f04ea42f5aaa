/*
 * Turns times, dates and record numbers into the texts the stores use as keys and column values,
 * and some of them back. Invalid times and dates become an empty text that is not null. Keys have
 * fixed widths, so comparing them as text compares them in time.
 */
#include "archive/StoreKeys.h"

#include <QStringList>
#include <cstdio>

#include "archive/ReadOut.h"

namespace kv4100::store {

// Writes the clock time as it stands, without converting the zone.
QString DateTimeKey(const QDateTime& dateTime) {
    if (!dateTime.isValid()) {
        return QStringLiteral("");
    }
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second());
    return QString::fromLatin1(text);
}

QString RecordKey(const QString& dateTimeKey, int64_t nummer, int64_t kanal) {
    return dateTimeKey + u'|' + QString::number(nummer) + u'|' + QString::number(kanal);
}

QString DateKey(QDate date) {
    return date.isValid() ? date.toString(DateFormat) : QString(QStringLiteral(""));
}

// The day after the last one: for 31 March it gives 1 April, so a less-than comparison takes in
// all of the last day.
QString PeriodEndKey(QDate to) {
    return to.addDays(1).toString(DateFormat);
}

// Two rows of three columns give (?,?,?),(?,?,?).
QString ValueRows(int rows, int columns) {
    QString one = QStringLiteral("(");
    for (int c = 0; c < columns; ++c) {
        one += c == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    }
    one += u')';
    QStringList all;
    all.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        all.append(one);
    }
    return all.join(u',');
}

void Widen(QString& first, QString& last, const QString& key) {
    if (key.isEmpty()) {
        return;
    }
    // The first ten characters are the day, so keys with a time work too.
    const QString day = key.left(10);
    if (first.isEmpty() || day < first) {
        first = day;
    }
    if (last.isEmpty() || day > last) {
        last = day;
    }
}

QString UtcText(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))
                          : QStringLiteral("");
}

QDateTime FromUtcText(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODate);
}

QByteArray BodyBytes(const uint8_t* body, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(body), qsizetype(size));
}

// The milliseconds go in after the 19 characters of date and time, before any offset: 45 ms
// becomes .045.
QString HistoryTimeText(const QDateTime& time) {
    const QString seconds = ReadOutPcTimeText(time);
    return seconds.isEmpty()
               ? seconds
               : seconds.left(19) +
                     QStringLiteral(".%1").arg(time.time().msec(), 3, 10, QLatin1Char('0')) +
                     seconds.mid(19);
}

QDateTime HistoryTimeFromText(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

}  // namespace kv4100::store
