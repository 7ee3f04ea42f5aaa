/*
 * Keeps a list widget's items tied to ring slots through their user data, so that a line can be
 * found again whatever its row.
 */
#include "app/ListWidgetView.h"

#include <QListWidget>

namespace kv4100 {

void ListWidgetView::Clear() {
    list_->clear();
}

// Appends to what is there; `listedSlots` needs an entry for each line.
void ListWidgetView::Fill(const QStringList& lines, const std::vector<int>& listedSlots) {
    list_->setUpdatesEnabled(false);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto* item = new QListWidgetItem(lines[i]);
        item->setData(Qt::UserRole, listedSlots[size_t(i)]);
        list_->addItem(item);
    }
    list_->setUpdatesEnabled(true);
}

void ListWidgetView::ReplaceLine(int slot, const QString& text) {
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->data(Qt::UserRole).toInt() == slot) {
            list_->item(i)->setText(text);
        }
    }
}

}  // namespace kv4100
