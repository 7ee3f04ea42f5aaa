#pragma once

#include <QLocale>
#include <QString>

namespace kv4100 {

// The user's regional formats, read from a QLocale and never changed.

// The separator between hours and minutes in the locale's time format.
QString TimeSeparator(const QLocale& locale);

// "hh:nn:ss" with the locale's time separator: two-digit 24-hour clock.
QString FixedTimeText(const QTime& time, const QLocale& locale);

// The general number format: shortest form up to 15 significant digits, no grouping, the
// locale's decimal separator (25.3, 25, 0).
QString GeneralNumberText(double value, const QLocale& locale);

// Pattern "0.0": one decimal, at least one integer digit, no grouping.
QString OneDecimalText(double value, const QLocale& locale);

}  // namespace kv4100
