/*
 * Translates the kinds of complication into fixed keys and readable names, and sums up a day's
 * counts in a line. The keys are constant, while the names go through the translator and may
 * change with the language. Both the lookup by key and the line for a day walk ComplicationKinds,
 * so that array decides which kinds are found and in what order they are written.
 */
#include "archive/DayComplications.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace kv4100 {

QString ComplicationKey(ComplicationKind kind) {
    switch (kind) {
        case ComplicationKind::Awake:
            return QStringLiteral("awake");
        case ComplicationKind::Breathing:
            return QStringLiteral("breathing");
        case ComplicationKind::Circulation:
            return QStringLiteral("circulation");
        case ComplicationKind::Allergic:
            return QStringLiteral("allergic");
        case ComplicationKind::Death:
            return QStringLiteral("death");
    }
    // Reached only by a value outside the enumeration; each named kind returns above.
    return QString();
}

std::optional<ComplicationKind> ComplicationKindFromKey(const QString& key) {
    for (const ComplicationKind kind : ComplicationKinds) {
        // Compares with the output of ComplicationKey, so the two directions cannot drift apart.
        // The match is exact: "death" is found, "Death" gives no value.
        if (ComplicationKey(kind) == key) {
            return kind;
        }
    }
    return std::nullopt;
}

QString ComplicationName(ComplicationKind kind) {
    switch (kind) {
        case ComplicationKind::Awake:
            return QCoreApplication::translate("DayComplications",
                                               "Wachzustand während der Narkose");
        case ComplicationKind::Breathing:
            return QCoreApplication::translate("DayComplications", "Störung der Atmung");
        case ComplicationKind::Circulation:
            return QCoreApplication::translate("DayComplications", "Herz-Kreislauf-Störung");
        case ComplicationKind::Allergic:
            return QCoreApplication::translate("DayComplications", "allergische Reaktion");
        case ComplicationKind::Death:
            return QCoreApplication::translate("DayComplications",
                                               "Tod während oder unmittelbar nach der Narkose");
    }
    return QString();
}

bool DayComplications::None() const {
    return std::all_of(counts.begin(), counts.end(), [](int c) { return c == 0; });
}

QString ComplicationsText(const DayComplications& day) {
    if (day.None()) {
        return QCoreApplication::translate("DayComplications", "keine Komplikationen");
    }
    QStringList parts;
    for (const ComplicationKind kind : ComplicationKinds) {
        // Kinds with a count of zero are left out, so counts of 0, 2, 0, 0, 1 give two parts.
        if (day.Count(kind) > 0) {
            parts << QStringLiteral("%1: %2").arg(ComplicationName(kind)).arg(day.Count(kind));
        }
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace kv4100
