#pragma once

#include <QDateTime>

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

}  // namespace kv4100
