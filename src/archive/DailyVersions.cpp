/*
 * Ranks the versions of a day's record with one pairwise rule, used both to pick the standing
 * version and to check the one marked as current.
 */
#include "archive/DailyVersions.h"

namespace kv4100 {

bool StandsOver(const DailyVersionRank& a, const DailyVersionRank& b) {
    if (a.known != b.known) {
        return a.known;
    }
    const qint64 at = a.pcTime.isValid() ? a.pcTime.toMSecsSinceEpoch() : 0;
    const qint64 bt = b.pcTime.isValid() ? b.pcTime.toMSecsSinceEpoch() : 0;
    if (at != bt) {
        // Known counts of 10:00 and 12:00: the one of 12:00 stands. If both are unknown, the one
        // of 10:00 does.
        return a.known ? at > bt : at < bt;
    }
    if (a.readOut == b.readOut) {
        return false;
    }
    return a.known ? b.readOut < a.readOut : a.readOut < b.readOut;
}

size_t StandingVersion(const std::vector<DailyVersionRank>& versions) {
    size_t standing = 0;
    for (size_t i = 1; i < versions.size(); ++i) {
        if (StandsOver(versions[i], versions[standing])) {
            standing = i;
        }
    }
    return standing;
}

DayVersionsFinding CheckDayVersions(const StoredDayVersions& day) {
    if (day.current.empty()) {
        return DayVersionsFinding::NoCurrent;
    }
    if (day.current.size() > 1) {
        return DayVersionsFinding::SeveralCurrent;
    }
    for (const DailyVersionRank& other : day.replaced) {
        // A replaced version that ranks equal to the current one also ends here, since neither
        // stands over the other.
        if (!StandsOver(day.current.front(), other)) {
            return DayVersionsFinding::WrongCurrent;
        }
    }
    return DayVersionsFinding::Sound;
}

}  // namespace kv4100
