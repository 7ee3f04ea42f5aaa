#include "ListWidgetView.h"

#include <QListWidget>

namespace kv4100 {

void ListWidgetView::ClearList() {
    list_->clear();
}

void ListWidgetView::AppendList(std::vector<RecordListLine> lines) {
    list_->setUpdatesEnabled(false);
    for (const RecordListLine& line : lines) {
        auto* item = new QListWidgetItem(line.text);
        item->setData(Qt::UserRole, line.slot);
        list_->addItem(item);
    }
    list_->setUpdatesEnabled(true);
}

}  // namespace kv4100
