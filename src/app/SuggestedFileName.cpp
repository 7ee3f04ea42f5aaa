/*
 * Builds file names from the parts that are present, separated by underscores, and formats the
 * dates used in them.
 */
#include "app/SuggestedFileName.h"

#include <QStringList>

namespace kv4100 {

QString SuggestedFileName(const QString& kind, const QString& serial, const QString& when,
                          const QString& suffix) {
    QString safeSerial;
    for (const QChar c : serial) {
        // Explicit ASCII ranges drop umlauts, blanks and path separators alike: "41/007 ä" becomes
        // "41007".
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
            c == u'-') {
            safeSerial += c;
        }
    }
    QStringList parts{kind};
    // Skipping an empty part avoids a doubled "_" in the name.
    if (!safeSerial.isEmpty()) {
        parts << safeSerial;
    }
    if (!when.isEmpty()) {
        parts << when;
    }
    return parts.join(u'_') + u'.' + suffix;
}

QString FileNameDay(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString FileNameMinute(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd_HHmm"));
}

}  // namespace kv4100
