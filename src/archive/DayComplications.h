#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

namespace kv4100 {

// The complications of the anaesthesia the trained person records for each working day, in the
// order the German ordinance lists them.
enum class ComplicationKind { Awake, Breathing, Circulation, Allergic, Death };
inline constexpr std::array<ComplicationKind, 5> ComplicationKinds = {
    ComplicationKind::Awake, ComplicationKind::Breathing, ComplicationKind::Circulation,
    ComplicationKind::Allergic, ComplicationKind::Death};

// The kind as the command line and the JSON name it: "awake", "breathing", "circulation",
// "allergic", "death".
QString ComplicationKey(ComplicationKind kind);
std::optional<ComplicationKind> ComplicationKindFromKey(const QString& key);
// The kind as a person reads it ("Wachzustand während der Narkose" …).
QString ComplicationName(ComplicationKind kind);

// A machine's day as the trained person documented it: the number of piglets with each kind of
// complication (all zero: "keine Komplikationen"), who did the day's work and the number of that
// person's certificate, and who entered it on which computer and when. A later entry of the day
// stands over the earlier ones, which stay.
struct DayComplications {
    QDate date;
    std::array<int, ComplicationKinds.size()> counts{};
    QString person;
    QString certificate;
    QString user;
    QString computer;
    QDateTime written;

    int Count(ComplicationKind kind) const { return counts[size_t(kind)]; }
    void SetCount(ComplicationKind kind, int count) { counts[size_t(kind)] = count; }
    bool None() const;
};

// A trained person as the day's entries name them: the name and the number of the certificate.
struct TrainedPerson {
    QString name;
    QString certificate;

    friend bool operator==(const TrainedPerson&, const TrainedPerson&) = default;
};

// The day's complications in a line: "keine Komplikationen", or "Störung der Atmung: 2,
// Tod während oder unmittelbar nach der Narkose: 1".
QString ComplicationsText(const DayComplications& day);

}  // namespace kv4100
