#include "archive/DailyVersions.h"

namespace kv4100 {

bool StandsOver(const DailyVersionRank& a, const DailyVersionRank& b) {
    if (a.known != b.known) {
        return a.known;
    }
    const qint64 at = a.pcTime.isValid() ? a.pcTime.toMSecsSinceEpoch() : 0;
    const qint64 bt = b.pcTime.isValid() ? b.pcTime.toMSecsSinceEpoch() : 0;
    if (at != bt) {
        return a.known ? at > bt : at < bt;
    }
    if (a.readOut == b.readOut) {
        return false;
    }
    return a.known ? b.readOut < a.readOut : a.readOut < b.readOut;
}

}  // namespace kv4100
