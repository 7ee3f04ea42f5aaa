#pragma once

#include <QDateTime>
#include <QString>

namespace kv4100 {

// When, on which computer and by which user the tool did something the archive keeps: a
// read-out, a parameter snapshot, a write.
struct Provenance {
    QDateTime pcTime;  // local time with its UTC offset
    QString computer;
    QString user;
    bool operator==(const Provenance&) const = default;
};

// This computer and its user at `pcTime`.
Provenance ProvenanceAt(const QDateTime& pcTime);
// The computer's host name and the user's login name.
QString ThisComputer();
QString ThisUser();

}  // namespace kv4100
