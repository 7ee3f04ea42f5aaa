/*
 * Fills in where, when and by whom a read-out was made, and turns its fields into the stored texts
 * and back. Each text function and its FromText partner have to change together, since the link is
 * computed over the texts: one changed character would give another link for the same read-out.
 * ReadOutLogName stands apart, as its words are translated and meant for display.
 */
#include "archive/ReadOut.h"

#include <QCoreApplication>

#include "core/Version.h"

namespace kv4100 {

ReadOut ReadOutHere(const QDateTime& pcTime, ReadOutLog log) {
    ReadOut r;
    // Seconds are what the chain is computed over.
    const Provenance here = ProvenanceAt(pcTime.addMSecs(-pcTime.time().msec()));
    r.pcTime = here.pcTime;
    r.computer = here.computer;
    r.user = here.user;
    r.toolVersion = QString::fromLatin1(VersionNumber);
    r.log = log;
    return r;
}

QString ReadOutPcTimeText(const QDateTime& pcTime) {
    if (!pcTime.isValid()) {
        return QString();
    }
    // The offset is written out by hand because Qt::ISODate leaves it out for a local time. The
    // sign is split off first: -12600 seconds give 210 minutes, then 3 and 30, and so "-03:30".
    const int offset = pcTime.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return pcTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(QChar(offset < 0 ? u'-' : u'+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString ReadOutDeviceTimeText(const QDateTime& deviceTime) {
    return deviceTime.isValid() ? deviceTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                : QString();
}

QString ReadOutLogText(ReadOutLog log) {
    switch (log) {
        case ReadOutLog::Castrations:
            return QStringLiteral("castrations");
        case ReadOutLog::Daily:
            return QStringLiteral("daily");
        case ReadOutLog::Upgrade:
            return QStringLiteral("upgrade");
    }
    return QString();
}

QDateTime ReadOutPcTimeFromText(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODate);
}

QDateTime ReadOutDeviceTimeFromText(const QString& text) {
    const QDateTime read = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Relabels the parsed digits as UTC instead of converting them: fromString gives a local time,
    // and toUTC() would turn 09:05:29 into 08:05:29 on a PC at +01:00.
    return read.isValid() ? QDateTime(read.date(), read.time(), Qt::UTC) : QDateTime();
}

ReadOutLog ReadOutLogFromText(const QString& text) {
    if (text == u"daily") {
        return ReadOutLog::Daily;
    }
    if (text == u"upgrade") {
        return ReadOutLog::Upgrade;
    }
    // Any other text, the empty one too, reads as Castrations, so a new kind of log without a case
    // here would come back as the wrong log and not as an error.
    return ReadOutLog::Castrations;
}

QString ReadOutLogName(ReadOutLog log) {
    switch (log) {
        case ReadOutLog::Castrations:
            return QCoreApplication::translate("ReadOut", "Kastrationen");
        case ReadOutLog::Daily:
            return QCoreApplication::translate("ReadOut", "Tagesaufzeichnungen");
        case ReadOutLog::Upgrade:
            return QCoreApplication::translate("ReadOut", "übernommen aus dem älteren Archiv");
    }
    return QString();
}

}  // namespace kv4100
