#include "app/ListWidgetView.h"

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

void ListWidgetView::ReplaceLine(const RecordListLine& line) {
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->data(Qt::UserRole).toInt() == line.slot) {
            list_->item(i)->setText(line.text);
        }
    }
}

}  // namespace kv4100
