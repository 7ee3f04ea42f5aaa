/*
 * Finds the working days that still lack something, and picks the day for which complications
 * should be entered next. OpenDays compares each day with its complications entry and with the
 * dates of the read-outs. DayToOffer looks only at castration counts and the entries made so far.
 */
#include "archive/DayDuties.h"

#include <QCoreApplication>
#include <QSet>

namespace kv4100 {

QString MissingDutyKey(MissingDuty duty) {
    switch (duty) {
        case MissingDuty::Complications:
            return QStringLiteral("complications");
        case MissingDuty::ReadOut:
            return QStringLiteral("readout");
    }
    return QString();
}

QString MissingDutyName(MissingDuty duty) {
    switch (duty) {
        case MissingDuty::Complications:
            return QCoreApplication::translate("DayDuties", "Komplikationen");
        case MissingDuty::ReadOut:
            return QCoreApplication::translate("DayDuties", "Auslesung am Tag");
    }
    return QString();
}

std::vector<OpenDay> OpenDays(const std::vector<ArchivedDay>& days,
                              const std::vector<ArchivedReadOut>& readOuts) {
    // A read-out's day is the date the laptop's clock showed where it was made.
    QSet<QDate> readOutDays;
    for (const ArchivedReadOut& r : readOuts) {
        // Read-outs of the Upgrade log do not fulfil the day's duty, and one without a valid time
        // has no date to count for.
        if (r.readOut.log != ReadOutLog::Upgrade && r.readOut.pcTime.isValid()) {
            readOutDays.insert(r.readOut.pcTime.date());
        }
    }
    std::vector<OpenDay> open;
    for (const ArchivedDay& day : days) {
        // A day without counted castrations owes nothing.
        if (day.Counted() <= 0) {
            continue;
        }
        OpenDay o{day.date, day.Counted(), {}};
        if (!day.complications) {
            o.missing.push_back(MissingDuty::Complications);
        }
        if (!readOutDays.contains(day.date)) {
            o.missing.push_back(MissingDuty::ReadOut);
        }
        // A day can lack both duties and is still listed once; a day that lacks neither is left
        // out.
        if (!o.missing.empty()) {
            open.push_back(o);
        }
    }
    return open;
}

std::optional<DayToDocument> DayToOffer(const std::vector<CastrationDay>& days,
                                        const std::vector<DayComplications>& entered, QDate today) {
    QSet<QDate> documented;
    for (const DayComplications& e : entered) {
        documented.insert(e.date);
    }
    // Goes from the back, so with days in ascending order the latest fitting one is found first.
    for (auto day = days.rbegin(); day != days.rend(); ++day) {
        // Today is offered even when it already has an entry; an earlier day only while it has
        // none.
        if (day->castrations > 0 && (day->date == today || !documented.contains(day->date))) {
            return DayToDocument{day->date, day->castrations};
        }
    }
    return std::nullopt;
}

}  // namespace kv4100
