/*
 * Draws a status bar whose message is shortened with an ellipsis, and offers the full text as a
 * tooltip. The standing text lives in status_, while QStatusBar's current message holds what is
 * shown, either that text or a hint. Painting and Elided both measure against MessageRect, so the
 * tooltip follows what is drawn.
 */
#include "app/StatusLine.h"

#include <QPainter>
#include <QSizeGrip>
#include <QStyleOption>

namespace kv4100 {

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
    // One connection covers ShowStatus and ShowHint, since both change the message through
    // QStatusBar.
    connect(this, &QStatusBar::messageChanged, this, &StatusLine::UpdateToolTip);
}

void StatusLine::ShowStatus(const QString& text) {
    status_ = text;
    if (text.isEmpty()) {
        clearMessage();
    } else {
        showMessage(text);
    }
}

void StatusLine::ShowHint(const QString& hint) {
    // status_ is not touched by a hint, which is what lets an empty hint bring the standing text
    // back.
    const QString shown = hint.isEmpty() ? status_ : hint;
    if (currentMessage() != shown) {
        showMessage(shown);
    }
}

QRect StatusLine::MessageRect() const {
    int left = 6;
    int right = width() - 12;
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible()) {
            continue;
        }
        if (layoutDirection() == Qt::RightToLeft) {
            left = std::max(left, child->geometry().right() + 3);
        } else {
            right = std::min(right, child->x() - 2);
        }
    }
    // Children may take up the whole line; the width then stops at 0 instead of turning negative.
    return QRect(left, 0, std::max(0, right - left), height());
}

bool StatusLine::Elided() const {
    const QString message = currentMessage();
    return !message.isEmpty() && fontMetrics().horizontalAdvance(message) > MessageRect().width();
}

void StatusLine::UpdateToolTip() {
    const QString tip = Elided() ? currentMessage() : QString();
    if (toolTip() != tip) {
        setToolTip(tip);
    }
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // A resize changes the room for the text but not the message, so messageChanged does not cover
    // it.
    UpdateToolTip();
}

// QStatusBar draws its message whole, cut off at the first kept widget; here it ends in "…".
void StatusLine::paintEvent(QPaintEvent* event) {
    const QString message = currentMessage();
    if (message.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOption panel;
    panel.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &panel, &painter, this);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The size grip gets no item frame, and hidden children would leave empty frames behind
        // the text.
        if (!child->isVisible() || qobject_cast<QSizeGrip*>(child)) {
            continue;
        }
        QStyleOption frame;
        frame.rect = child->geometry().adjusted(-2, -1, 2, 1);
        frame.palette = palette();
        frame.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, child);
    }
    const QRect rect = MessageRect();
    painter.setPen(palette().windowText().color());
    painter.drawText(rect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(message, Qt::ElideRight, rect.width()));
}

}  // namespace kv4100
