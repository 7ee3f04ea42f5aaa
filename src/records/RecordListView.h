#pragma once

#include <QString>
#include <vector>

namespace kv4100 {

// One line of a record list: its text and the slot of the record it shows. The detail view and
// the CSV export find the record through the slot.
struct RecordListLine {
    QString text;
    int slot = 0;
};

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
