#include "app/HintForwarder.h"

#include <QEvent>
#include <QWidget>

#include "app/StatusLine.h"

namespace kv4100 {

bool HintForwarder::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Enter) {
        bar_->ShowHint(widget->toolTip());
    } else if (event->type() == QEvent::Leave) {
        // Leaving a control puts the pointer over its parent, which gets no enter event.
        const QWidget* parent = widget->parentWidget();
        bar_->ShowHint(parent ? parent->toolTip() : QString());
    }
    return false;
}

}  // namespace kv4100
