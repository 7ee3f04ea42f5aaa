/*
 * Turns times and numbers into text in a given locale's style, with the time separator taken from
 * its short time pattern and digit grouping switched off.
 */
#include "Regional.h"

#include <QTime>

namespace kv4100 {

// Quoted literals are skipped, so an h inside them is not taken for the hour field; "HH.mm" yields
// ".".
QString TimeSeparator(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    bool inQuote = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && (c == u'h' || c == u'H')) {
            int j = i;
            while (j < format.size() && (format[j] == u'h' || format[j] == u'H')) {
                ++j;
            }
            if (j < format.size() && !format[j].isLetter()) {
                return QString(format[j]);
            }
            // Only the first hour field counts; if a letter or nothing follows it, the colon is
            // used.
            break;
        }
    }
    return QStringLiteral(":");
}

QString FixedTimeText(const QTime& time, const QLocale& locale) {
    const QString sep = TimeSeparator(locale);
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(time.hour()) + sep + two(time.minute()) + sep + two(time.second());
}

static QLocale Ungrouped(const QLocale& locale) {
    QLocale l = locale;
    // Set on a copy, leaving the caller's locale unchanged: 1234.5 gives "1234,5" in German, not
    // "1.234,5".
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString GeneralNumberText(double value, const QLocale& locale) {
    return Ungrouped(locale).toString(value, 'g', 15);
}

QString OneDecimalText(double value, const QLocale& locale) {
    return Ungrouped(locale).toString(value, 'f', 1);
}

}  // namespace kv4100
