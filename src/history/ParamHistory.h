#pragma once

#include <optional>
#include <vector>

#include "history/ServiceRecords.h"

namespace kv4100 {

// Who changed a setting: this tool (a write of ours) or someone at the machine itself.
enum class ChangedBy { Tool, Machine };

// One change of a setting, old → new.
struct ParamChange {
    // A change by the tool: when, where and by whom it was written. A change on the machine: when,
    // where and by whom the tool first read the new value; it happened at the machine before.
    Provenance seen;
    int index = 0;
    std::optional<int32_t> old;  // nothing: no earlier value known
    int32_t value = 0;
    ChangedBy by = ChangedBy::Machine;
    bool operator==(const ParamChange&) const = default;
};

// The changes of a machine's settings (IsSetting) told by its snapshots and the tool's writes, in
// time order. Per setting the values are followed through time: a snapshot that finds another
// value than the one before it, or a write that read another value before it wrote, shows a
// change on the machine; a write whose read-back (without one, its written value) differs from
// the value before it shows a change by the tool. A write the device did not take is no change;
// a write that the device took otherwise than written counts with what it took. A write and a
// snapshot of the same second are taken in that order.
std::vector<ParamChange> ParamHistory(std::vector<ParamSnapshot> snapshots,
                                      std::vector<ParamWrite> writes);

}  // namespace kv4100
