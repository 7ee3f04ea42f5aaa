/*
 * Turns dates, times and numbers into text from a locale copied at construction. The long time
 * pattern is first stripped of its time zone, and the separator is then taken from the stripped
 * pattern, so these two members must stay declared in that order. List lines follow the locale's
 * own patterns, while the fixed forms keep their layout and borrow at most a separator.
 */
#include "core/RegionalFormats.h"

namespace kv4100 {

QString WithoutTimeZone(const QString& timeFormat) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < timeFormat.size(); ++i) {
        const QChar c = timeFormat[i];
        if (c == u'\'') {
            // A doubled quote toggles twice and so leaves the state as it was.
            quoted = !quoted;
        }
        if (quoted || c != u't') {
            result += c;
            continue;
        }
        while (i + 1 < timeFormat.size() && timeFormat[i + 1] == u't') {
            ++i;
        }
        // One neighbouring blank goes with the run: "HH:mm t" loses the one before it, "t HH:mm"
        // the one after.
        if (result.endsWith(u' ')) {
            result.chop(1);
        } else if (i + 1 < timeFormat.size() && timeFormat[i + 1] == u' ') {
            ++i;
        }
    }
    return result.trimmed();
}

QString TimeSeparatorOf(const QString& timeFormat) {
    const qsizetype hours = timeFormat.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (hours < 0) {
        return QStringLiteral(":");
    }
    qsizetype i = hours;
    while (i < timeFormat.size() && (timeFormat[i] == u'h' || timeFormat[i] == u'H')) {
        ++i;
    }
    qsizetype end = i;
    // Stops at the minutes or any other letter: "H.mm" has i = 1 and end = 2, which gives ".".
    while (end < timeFormat.size() && timeFormat[end] != u'm' && !timeFormat[end].isLetter()) {
        ++end;
    }
    QString separator = timeFormat.mid(i, end - i);
    separator.remove(u'\'');
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

RegionalFormats::RegionalFormats(const QLocale& locale)
    : locale_(locale),
      longTimeFormat_(WithoutTimeZone(locale.timeFormat(QLocale::LongFormat))),
      timeSeparator_(TimeSeparatorOf(longTimeFormat_)),
      decimalPoint_(locale.decimalPoint()) {}

QString RegionalFormats::ShortDate(QDate date) const {
    return locale_.toString(date, QLocale::ShortFormat);
}

QString RegionalFormats::LongTime(QTime time) const {
    return locale_.toString(time, longTimeFormat_);
}

QString RegionalFormats::FixedDate(QDate date) {
    return date.toString(u"dd.MM.yy");
}

QString RegionalFormats::FixedTime(QTime time) const {
    if (!time.isValid()) {
        // An invalid time would report -1 for its parts.
        time = QTime(0, 0);  // the time of the zero date
    }
    const auto twoDigits = [](int v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    return twoDigits(time.hour()) + timeSeparator_ + twoDigits(time.minute()) + timeSeparator_ +
           twoDigits(time.second());
}

QString RegionalFormats::Tenths(int64_t tenths) const {
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    // Negated as unsigned because the smallest int64_t has no positive counterpart. The sign is
    // kept apart, so -5 gives "-0.5" although 5 / 10 is 0.
    const uint64_t magnitude = tenths < 0 ? uint64_t(0) - uint64_t(tenths) : uint64_t(tenths);
    return sign + QString::number(magnitude / 10) + decimalPoint_ + QString::number(magnitude % 10);
}

QString RegionalFormats::GeneralNumber(double value) const {
    // The option is set on a copy, as locale_ must stay unchanged.
    QLocale ungrouped = locale_;
    ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
    return ungrouped.toString(value, 'g', 15);
}

}  // namespace kv4100
