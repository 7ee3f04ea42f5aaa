#pragma once

#include <QDateTime>
#include <cstddef>
#include <vector>

#include "archive/ReadOut.h"

namespace kv4100 {

// A version of a day's daily record as the stores weigh it against another: whether its count
// is known and which read-out stored it, when.
struct DailyVersionRank {
    bool known = false;
    QDateTime pcTime;  // the read-out's PC time; invalid counts as earliest
    ReadOutRef readOut;
};

// Whether version `a` stands rather than `b`. A known count stands over an unknown one; of two
// known counts the one read out later (a later download corrects the running day's count); of
// two unknown ones the one stored first, since an unknown count never replaces another. Equal
// times go by chain and number. So every store that holds the same versions lets the same one
// stand, in whatever order they arrived.
bool StandsOver(const DailyVersionRank& a, const DailyVersionRank& b);

// The version of a day that stands among `versions`: the one that stands over every other.
// Versions must not be empty.
size_t StandingVersion(const std::vector<DailyVersionRank>& versions);

// A day's versions as a store keeps them: the current one, which the pages count, and those it
// replaced or that were kept beside it.
struct StoredDayVersions {
    std::vector<DailyVersionRank> current;  // exactly one where the store is sound
    std::vector<DailyVersionRank> replaced;
};

// What the check finds of a day's versions. Moving a version from current to replaced (or back)
// leaves every link intact, so the places themselves are checked: a day has exactly one current
// version, and it is the one the rule lets stand; otherwise the day's count is not the one the
// device's records give.
enum class DayVersionsFinding { Sound, NoCurrent, SeveralCurrent, WrongCurrent };
DayVersionsFinding CheckDayVersions(const StoredDayVersions& day);

}  // namespace kv4100
