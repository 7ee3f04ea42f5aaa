#include "app/HintForwarder.h"

#include <QEvent>
#include <QStatusBar>
#include <QWidget>

namespace kv4100 {

bool HintForwarder::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Enter) {
        Show(widget->toolTip());
    } else if (event->type() == QEvent::Leave) {
        // Leaving a control puts the pointer over its parent, which gets no enter event.
        const QWidget* parent = widget->parentWidget();
        Show(parent ? parent->toolTip() : QString());
    }
    return false;
}

void HintForwarder::Show(const QString& hint) {
    if (bar_->currentMessage() != hint) {
        bar_->showMessage(hint);
    }
}

}  // namespace kv4100
