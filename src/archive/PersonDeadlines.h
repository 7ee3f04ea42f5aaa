#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "archive/DayComplications.h"
#include "archive/FarmDuties.h"

namespace kv4100 {

// The practical check by a vet and the refresher course are each due three years after the
// first certificate, then five years after the last one done.
QDate NextDue(QDate certified, const std::vector<QDate>& done);

// How near a date that is due is: passed (red), within 90 days (yellow), later.
enum class DueState { Later, Soon, Passed };
DueState DueStateOf(QDate due, QDate today);

// A trained person with what the entries say of them: the standing certificate (the last
// certificate entry taken), the checks and courses done (by date, each date once), and when the
// next of each is due (invalid without a certificate).
struct PersonDeadlines {
    QString name;
    QString certificate;
    QDate certified;
    std::vector<QDate> checks;
    std::vector<QDate> courses;
    QDate nextCheck;
    QDate nextCourse;

    // The earlier of the two, invalid when neither is known.
    QDate NextDue() const;
};

// Every person the entries name, by name; `events` in the order the store took them.
std::vector<PersonDeadlines> PersonsDeadlines(const std::vector<PersonEvent>& events);

// The persons a day's entry picks from: those entered with their certificate, and those the
// days' entries named before (`named`, with the certificate they gave) that are not; by name.
std::vector<TrainedPerson> PersonsToChoose(const std::vector<PersonDeadlines>& entered,
                                           const std::vector<TrainedPerson>& named);

// The farm's review of the complications log with the herd vet is due every six months: whether
// a farm whose last review was on `last` (invalid: none) is behind on `today`.
bool ReviewOverdue(QDate last, QDate today);

}  // namespace kv4100
