#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <cstdint>

namespace kv4100 {

// The user's regional formats, read once from a locale and never changed: the short date and
// long time for list lines, the time separator and decimal separator inside the fixed patterns.
class RegionalFormats {
  public:
    explicit RegionalFormats(const QLocale& locale = QLocale::system());

    QString ShortDate(QDate date) const;
    // The long time format without a time-zone name (German: HH:mm:ss).
    QString LongTime(QTime time) const;
    // "dd.mm.yy": two-digit day, month and year with full stops whatever the locale.
    static QString FixedDate(QDate date);
    // "hh:nn:ss": two-digit 24-hour time with the user's time separator.
    QString FixedTime(QTime time) const;
    // "0.0" of a value in tenths: one decimal with the user's decimal separator, no grouping.
    QString Tenths(int64_t tenths) const;
    // The general number format: shortest form up to 15 significant digits, no grouping, the
    // user's decimal separator (25.3, 25, 0).
    QString GeneralNumber(double value) const;

    QString TimeSeparator() const { return timeSeparator_; }

  private:
    QLocale locale_;
    QString longTimeFormat_;
    QString timeSeparator_;
    QString decimalPoint_;
};

// A time format without its time-zone fields ("t" runs outside quoted text) and the space
// that set them apart.
QString WithoutTimeZone(const QString& timeFormat);

// The separator between hours and minutes of a time format; ":" when it has none.
QString TimeSeparatorOf(const QString& timeFormat);

}  // namespace kv4100
