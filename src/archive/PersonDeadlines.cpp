/*
 * Turns the logged events of trained persons into the dates their next check and course are due,
 * and rates how near such a date is. PersonsDeadlines gathers the events per person and then
 * applies the free NextDue to the checks and the courses separately. PersonsToChoose builds on its
 * result for the choice of persons. An invalid date stands for "not known" throughout, and the
 * comparisons rely on it sorting before valid dates or test for it first.
 */
#include "archive/PersonDeadlines.h"

#include <algorithm>
#include <map>

namespace kv4100 {

QString PersonEventKey(PersonEventKind kind) {
    switch (kind) {
        case PersonEventKind::Certified:
            return QStringLiteral("certified");
        case PersonEventKind::Check:
            return QStringLiteral("check");
        case PersonEventKind::Course:
            return QStringLiteral("course");
    }
    return QString();
}

// Goes through PersonEventKey, so the key texts stand in one place. A new kind must also join this
// list, or its key would not be recognised.
std::optional<PersonEventKind> PersonEventKindFromKey(const QString& key) {
    for (const PersonEventKind kind :
         {PersonEventKind::Certified, PersonEventKind::Check, PersonEventKind::Course}) {
        if (PersonEventKey(kind) == key) {
            return kind;
        }
    }
    return std::nullopt;
}

// `done` may be in any order, and a date equal to `certified` counts. Certified on 2020-05-10 with
// nothing done gives 2023-05-10; a check on 2022-03-01 moves that to 2027-03-01.
QDate NextDue(QDate certified, const std::vector<QDate>& done) {
    if (!certified.isValid()) {
        return QDate();
    }
    // What was done before the certificate it follows counts for nothing.
    QDate last;
    for (const QDate& d : done) {
        if (d >= certified && (!last.isValid() || d > last)) {
            last = d;
        }
    }
    // A year from 29 February ends on 28 February, as a period in years does.
    return last.isValid() ? last.addYears(5) : certified.addYears(3);
}

// Both ends belong to Soon: on 2024-01-01 a date due that day or on 2024-03-31 is Soon, 2024-04-01
// is Later and 2023-12-31 is Passed.
DueState DueStateOf(QDate due, QDate today) {
    if (!due.isValid() || due > today.addDays(90)) {
        return DueState::Later;
    }
    return due < today ? DueState::Passed : DueState::Soon;
}

QDate PersonDeadlines::NextDue() const {
    // An invalid date sorts before valid ones, so std::min alone would return it in place of the
    // known date.
    if (!nextCheck.isValid() || !nextCourse.isValid()) {
        return nextCheck.isValid() ? nextCheck : nextCourse;
    }
    return std::min(nextCheck, nextCourse);
}

std::vector<PersonDeadlines> PersonsDeadlines(const std::vector<PersonEvent>& events) {
    std::map<QString, PersonDeadlines> persons;
    for (const PersonEvent& e : events) {
        PersonDeadlines& p = persons[e.person];
        p.name = e.person;
        switch (e.kind) {
            case PersonEventKind::Certified:
                // Overwritten by each further certificate entry, so the order of `events` decides
                // and not the dates in them.
                p.certified = e.date;
                p.certificate = e.certificate;
                break;
            case PersonEventKind::Check:
                p.checks.push_back(e.date);
                break;
            case PersonEventKind::Course:
                p.courses.push_back(e.date);
                break;
        }
    }
    std::vector<PersonDeadlines> result;
    for (auto& entry : persons) {
        PersonDeadlines& p = entry.second;
        for (std::vector<QDate>* dates : {&p.checks, &p.courses}) {
            // std::unique removes only neighbours that are equal, so the sort has to come first.
            std::sort(dates->begin(), dates->end());
            dates->erase(std::unique(dates->begin(), dates->end()), dates->end());
        }
        // Only possible after all events are read, since a certificate may be entered after the
        // checks that count from it.
        p.nextCheck = kv4100::NextDue(p.certified, p.checks);
        p.nextCourse = kv4100::NextDue(p.certified, p.courses);
        result.push_back(std::move(p));
    }
    return result;
}

std::vector<TrainedPerson> PersonsToChoose(const std::vector<PersonDeadlines>& entered,
                                           const std::vector<TrainedPerson>& named) {
    std::map<QString, QString> certificates;
    for (const TrainedPerson& p : named) {
        certificates[p.name] = p.certificate;
    }
    for (const PersonDeadlines& p : entered) {
        // Adds the person if no day named them. An empty entered certificate does not wipe out the
        // one a day's entry gave.
        QString& certificate = certificates[p.name];
        if (!p.certificate.isEmpty()) {
            certificate = p.certificate;
        }
    }
    std::vector<TrainedPerson> persons;
    for (const auto& entry : certificates) {
        persons.push_back({entry.first, entry.second});
    }
    return persons;
}

// The day the six months end is still in time: after a review on 2024-01-15 a farm is behind from
// 2024-07-16 on.
bool ReviewOverdue(QDate last, QDate today) {
    return !last.isValid() || last.addMonths(6) < today;
}

}  // namespace kv4100
