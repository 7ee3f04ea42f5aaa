#pragma once

#include <vector>

#include "RecordLogLinks.h"

namespace kv4100 {

// Where a log's list lines go: a start empties the list, a finished download appends all its
// lines in one batch.
class RecordListView {
  public:
    virtual ~RecordListView() = default;
    virtual void ClearList() = 0;
    virtual void AppendList(std::vector<RecordListLine> lines) = 0;
    // A listed record's text changed: the line showing `line.slot` gets the new text.
    virtual void ReplaceLine(const RecordListLine& line) = 0;
};

}  // namespace kv4100
