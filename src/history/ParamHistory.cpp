/*
 * Rebuilds the changes of each setting from snapshots and writes. Both lists are sorted by PC time
 * and merged once per setting through a SettingTrail, which remembers the last known value and
 * appends each difference to one shared list. That list is then sorted by time across the
 * settings.
 */
#include "history/ParamHistory.h"

#include <algorithm>

#include "params/ParDefs.h"

namespace kv4100 {
namespace {

// Follows one setting through the snapshots and writes in time order.
class SettingTrail {
  public:
    SettingTrail(int index, std::vector<ParamChange>& out) : index_(index), out_(out) {}

    void Snapshot(const ParamSnapshot& s) {
        if (s.valid[size_t(index_)]) {
            Seen(s.raw[size_t(index_)], s.taken, ChangedBy::Machine);
        }
    }

    // The value read before the write goes first, so a change at the machine is not credited to
    // the tool. With 5 known, 7 read before and 9 read back, this gives 5 to 7 by the machine and
    // 7 to 9 by the tool.
    void Write(const ParamWrite& w) {
        if (w.before) {
            Seen(*w.before, w.written, ChangedBy::Machine);
        }
        Seen(w.readBack.value_or(w.value), w.written, ChangedBy::Tool);
    }

  private:
    void Seen(int32_t value, const Provenance& when, ChangedBy by) {
        // The first value known of a setting is where its trail begins, unless we wrote it.
        if ((current_ || by == ChangedBy::Tool) && current_ != value) {
            out_.push_back({when, index_, current_, value, by});
        }
        current_ = value;
    }

    int index_;
    std::vector<ParamChange>& out_;
    std::optional<int32_t> current_;
};

}  // namespace

std::vector<ParamChange> ParamHistory(std::vector<ParamSnapshot> snapshots,
                                      std::vector<ParamWrite> writes) {
    const auto earlier = [](const auto& a, const auto& b) {
        return a.taken.pcTime < b.taken.pcTime;
    };
    std::stable_sort(snapshots.begin(), snapshots.end(), earlier);
    std::stable_sort(writes.begin(), writes.end(), [](const ParamWrite& a, const ParamWrite& b) {
        return a.written.pcTime < b.written.pcTime;
    });
    std::vector<ParamChange> changes;
    for (int index = 0; index < ParamCount; ++index) {
        if (!IsSetting(index)) {
            continue;
        }
        SettingTrail trail(index, changes);
        auto w = writes.cbegin();
        for (const ParamSnapshot& s : snapshots) {
            // A write must come before a snapshot of the same time, or the snapshot would show the
            // new value as a change by the machine.
            for (; w != writes.cend() && w->written.pcTime <= s.taken.pcTime; ++w) {
                if (w->index == index) {
                    trail.Write(*w);
                }
            }
            trail.Snapshot(s);
        }
        // Writes later than the last snapshot.
        for (; w != writes.cend(); ++w) {
            if (w->index == index) {
                trail.Write(*w);
            }
        }
    }
    // Stable, so one write's machine change stays ahead of its tool change, which has the same
    // time.
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const ParamChange& a, const ParamChange& b) { return a.seen.pcTime < b.seen.pcTime; });
    return changes;
}

}  // namespace kv4100
