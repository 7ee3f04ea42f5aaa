/*
 * Fits a one-line text to whatever width the layout grants: the size hints limit what is asked
 * for, and each paint cuts the text to the space it finds and brings the tooltip in line.
 */
#include "app/ElidedLabel.h"

#include <QPainter>

namespace kv4100 {

ElidedLabel::ElidedLabel(int widest, QWidget* parent) : QLabel(parent), widest_(widest) {}

QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // Elided() and paintEvent() take the same margins off again, so at this width the text is
    // drawn uncut.
    const int whole = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() +
                      2 * margin() + 2;
    return {std::min(whole, widest_), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3,
            QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::Elided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    const QString tip = Elided() ? text() : QString();
    // Compared first because setToolTip() sends a change event even for the same text.
    if (toolTip() != tip) {
        setToolTip(tip);
    }
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    painter.setPen(palette().windowText().color());
    painter.drawText(room, int(alignment()) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}

}  // namespace kv4100
