/*
 * Collects texts per field, the latest replacing an earlier one, until Apply() writes them out;
 * the raw pointers must stay valid until then.
 */
#include "app/DeferredTexts.h"

#include <QLabel>
#include <QLineEdit>

namespace kv4100 {

void DeferredTexts::Put(QLineEdit* edit, QLabel* label, QString text) {
    for (Entry& entry : pending_) {
        if (entry.edit == edit && entry.label == label) {
            entry.text = std::move(text);
            return;
        }
    }
    pending_.push_back({edit, label, std::move(text)});
}

void DeferredTexts::Apply() {
    for (const Entry& entry : pending_) {
        // One of the two pointers is null in each entry, so an edit already showing its text falls
        // through harmlessly.
        if (entry.edit && entry.edit->text() != entry.text) {
            entry.edit->setText(entry.text);
        } else if (entry.label && entry.label->text() != entry.text) {
            entry.label->setText(entry.text);
        }
    }
    pending_.clear();
}

}  // namespace kv4100
