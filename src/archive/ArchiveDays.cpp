/*
 * Merges a machine's separate day lists into one list of days and adds them up for a report.
 * ArchiveDays fetches the lists of one period from the store, CombineDays walks them side by side,
 * and AttachComplications then fills in the complications. Both walks only move forward, so each
 * list has to come in ascending date order. SumDays totals a run of the result, while ReportStart
 * and ReportLatestDay give the bounds of a report's period.
 */
#include "archive/ArchiveDays.h"

#include <QCoreApplication>

#include "archive/ReportPeriod.h"

namespace kv4100 {

QString DaySourceName(DaySource source) {
    switch (source) {
        case DaySource::Records:
            return QCoreApplication::translate("ArchiveDays", "Einzelaufzeichnungen");
        case DaySource::Daily:
            return QCoreApplication::translate("ArchiveDays", "Tageszähler");
        case DaySource::Both:
            return QCoreApplication::translate("ArchiveDays", "beide, abweichend");
    }
    return QString();
}

std::vector<ArchivedDay> CombineDays(const std::vector<CastrationDay>& castrations,
                                     const std::vector<DailyCount>& daily,
                                     const std::vector<DayNote>& notes,
                                     const std::vector<ArchivedUnreadable>& unreadable) {
    std::vector<ArchivedDay> days;
    days.reserve(std::max(castrations.size(), daily.size()));
    auto c = castrations.begin();
    auto d = daily.begin();
    auto n = notes.begin();
    auto u = unreadable.begin();
    // Records without a valid day at the head of the list have no date to be listed under, so they
    // are passed over before the merge.
    while (u != unreadable.end() && !u->day.isValid()) {
        ++u;
    }
    while (c != castrations.end() || d != daily.end() || u != unreadable.end()) {
        ArchivedDay day;
        // The earliest day any of the three lists next.
        QDate next;
        // A list that is used up offers an invalid date, which is not chosen. With castrations
        // next on 5 May, a daily record on 3 May and no unreadable record left, `next` is 3 May
        // and the castrations wait for a later round.
        for (const QDate date :
             {c != castrations.end() ? c->date : QDate(), d != daily.end() ? d->date : QDate(),
              u != unreadable.end() ? u->day : QDate()}) {
            if (date.isValid() && (!next.isValid() || date < next)) {
                next = date;
            }
        }
        day.date = next;
        const bool takeRecords = c != castrations.end() && c->date == next;
        const bool takeDaily = d != daily.end() && d->date == next;
        while (u != unreadable.end() && u->day == next) {
            day.unreadable.push_back(*u);
            ++u;
        }
        if (takeRecords) {
            day.date = c->date;
            day.castrations = c->castrations;
            day.left = c->left;
            day.right = c->right;
            day.middle = c->middle;
            ++c;
        }
        if (takeDaily) {
            day.date = d->date;
            day.dailyRecord = true;
            day.daily = d->count;
            ++d;
        }
        // A daily record is the source even when its count is unknown. With 40 castration records
        // and a daily count of 42 the source is Both and Counted() gives 40; a day with nothing
        // but unreadable records falls through to Records.
        day.source = !day.castrations && day.dailyRecord ? DaySource::Daily
                     : day.castrations && day.daily && *day.daily != *day.castrations
                         ? DaySource::Both
                         : DaySource::Records;
        // Notes of days that none of the other lists hold are skipped here: a note by itself makes
        // no day.
        while (n != notes.end() && n->date < day.date) {
            ++n;
        }
        if (n != notes.end() && n->date == day.date) {
            day.note = *n;
        }
        days.push_back(day);
    }
    return days;
}

void AttachComplications(std::vector<ArchivedDay>& days,
                         const std::vector<DayComplications>& complications) {
    auto c = complications.begin();
    for (ArchivedDay& day : days) {
        // Entries for days that are not in `days` are passed over and add no day.
        while (c != complications.end() && c->date < day.date) {
            ++c;
        }
        if (c != complications.end() && c->date == day.date) {
            day.complications = *c;
        }
    }
}

std::vector<ArchivedDay> ArchiveDays(ArchiveStore& store, const QString& serial, QDate from,
                                     QDate to) {
    std::vector<ArchivedDay> days =
        CombineDays(store.CastrationDays(serial, from, to), store.DailyCounts(serial, from, to),
                    store.Notes(serial, from, to), store.Unreadable(serial, from, to));
    AttachComplications(days, store.Complications(serial, from, to));
    return days;
}

DayTotals SumDays(std::vector<ArchivedDay>::const_iterator begin,
                  std::vector<ArchivedDay>::const_iterator end) {
    DayTotals t;
    for (auto day = begin; day != end; ++day) {
        ++t.days;
        t.counted += day->Counted();
        t.unreadable += int64_t(day->unreadable.size());
        if (day->castrations) {
            t.fromRecords += *day->castrations;
            t.left += day->left;
            t.right += day->right;
            t.middle += day->middle;
            // Ten records with 4 left, 5 right and none middle leave 1 without a channel.
            t.withoutChannel += *day->castrations - day->left - day->right - day->middle;
        } else {
            t.fromDaily += day->Counted();
        }
    }
    return t;
}

DayTotals SumDays(const std::vector<ArchivedDay>& days) {
    return SumDays(days.begin(), days.end());
}

QDate ReportStart(ArchiveStore& store, const ArchivedMachine& machine, const QString& farm,
                  QDate latest) {
    // Stays unset for an empty farm or one without a handover, so that the start then rests on the
    // machine's first day.
    std::optional<QDate> handedOverTo;
    if (!farm.isEmpty()) {
        if (const auto last = store.LastHandover(machine.serial, farm)) {
            handedOverTo = last->to;
        }
    }
    return DefaultPeriodStart(handedOverTo, machine.first, latest);
}

QDate ReportLatestDay(ArchiveStore& store, const QString& serial, const QDateTime& pcNow) {
    return LatestPeriodDay(pcNow, MachineClockNow(pcNow, store.ReadOuts(serial)));
}

}  // namespace kv4100
