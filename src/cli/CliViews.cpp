/*
 * Lists the slot numbers of the list's lines in their order, duplicates included.
 */
#include "cli/CliViews.h"

namespace kv4100 {

std::vector<int> CliList::Slots() const {
    std::vector<int> listed;
    listed.reserve(lines_.size());
    for (const RecordListLine& line : lines_) {
        listed.push_back(line.slot);
    }
    return listed;
}

}  // namespace kv4100
