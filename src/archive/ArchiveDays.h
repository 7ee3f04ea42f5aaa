#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/ArchiveStore.h"

namespace kv4100 {

// Where a day's count comes from: its castration records, its daily record, or both where they
// disagree (the count is then the records').
enum class DaySource { Records, Daily, Both };

// One day of a machine from both logs.
struct ArchivedDay {
    QDate date;
    std::optional<int> castrations;  // the day's castration records; none held: nothing
    int left = 0;
    int right = 0;
    int middle = 0;
    bool dailyRecord = false;  // the archive holds the day's daily record
    std::optional<int> daily;  // its count, when known
    DaySource source = DaySource::Records;
    std::optional<DayNote> note;
    // The trained person's standing entry of the day's complications; nothing: none entered.
    std::optional<DayComplications> complications;
    // The records of the day that the device held but that could not be read (their day is
    // that of the readable record before them); not among the counts above.
    std::vector<ArchivedUnreadable> unreadable;

    // The day's castrations: from its records where the archive holds them, from its daily
    // record otherwise (0 while that count is unknown).
    int Counted() const { return castrations ? *castrations : daily.value_or(0); }
};

// Where a day's count comes from, as a person reads it in the installed language.
QString DaySourceName(DaySource source);

// The days of a period that have a record of either log, in date order, with their notes and
// the records that could not be read (a day that has only those is a day too).
std::vector<ArchivedDay> CombineDays(const std::vector<CastrationDay>& castrations,
                                     const std::vector<DailyCount>& daily,
                                     const std::vector<DayNote>& notes,
                                     const std::vector<ArchivedUnreadable>& unreadable = {});
// Gives each day its standing complications entry (`complications` in date order).
void AttachComplications(std::vector<ArchivedDay>& days,
                         const std::vector<DayComplications>& complications);
std::vector<ArchivedDay> ArchiveDays(ArchiveStore& store, const QString& serial, QDate from,
                                     QDate to);

// The sums of a run of days. counted = fromRecords + fromDaily; fromRecords = left + right +
// middle + withoutChannel.
struct DayTotals {
    int64_t counted = 0;
    int64_t fromRecords = 0;
    int64_t fromDaily = 0;
    int64_t left = 0;
    int64_t right = 0;
    int64_t middle = 0;
    int64_t withoutChannel = 0;
    int days = 0;
    int64_t unreadable = 0;  // records that could not be read, beside the counts above
};
DayTotals SumDays(const std::vector<ArchivedDay>& days);
DayTotals SumDays(std::vector<ArchivedDay>::const_iterator begin,
                  std::vector<ArchivedDay>::const_iterator end);

// The first day of the default period of a machine's report to a farm (DefaultPeriodStart): the
// day after the last handover to that farm but not after `latest`, otherwise the machine's first
// day.
QDate ReportStart(ArchiveStore& store, const ArchivedMachine& machine, const QString& farm,
                  QDate latest);
// The last day a report of the machine may end on, now (LatestPeriodDay).
QDate ReportLatestDay(ArchiveStore& store, const QString& serial, const QDateTime& pcNow);

}  // namespace kv4100
