#pragma once

#include "records/RecordListView.h"

class QListWidget;

namespace kv4100 {

// A record list on screen: each line's text, with its record's slot as the item's user data.
class ListWidgetView final : public RecordListView {
  public:
    void SetList(QListWidget* list) { list_ = list; }
    void ClearList() override;
    void AppendList(std::vector<RecordListLine> lines) override;
    void ReplaceLine(const RecordListLine& line) override;

  private:
    QListWidget* list_ = nullptr;
};

}  // namespace kv4100
